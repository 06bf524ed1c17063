// What the site's build, the exercises' test and make_link.mjs share: reading the
// exercise folders and checking them against the format (FORMAT.md), and running a
// module, or a native program, with a case's input and a limit.
import { Buffer } from "node:buffer";
import { spawn } from "node:child_process";
import { readdirSync, readFileSync } from "node:fs";
import path from "node:path";
import process from "node:process";
import { fileURLToPath } from "node:url";

export const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
const WASI_RUN = path.join(ROOT, "tests/wasi_run.mjs");

// What the page shows of a case's output at most: an exercise's output is a few lines.
export const OUTPUT_LIMIT = 64 * 1024;
const LANGUAGES = ["ko", "en"];

/** @typedef {{ ko: string, en: string }} Texts */
/** @typedef {{ input: string, hidden: boolean, limit: number, expected?: string, status?: number }} Case */
/**
 * @typedef {{ id: string, program: string, file: string, title: Texts, task: Texts, level: number,
 *             cases: Case[], folder: string }} Exercise
 *   `folder` is the exercise's own folder in the sources, for the tools; the site leaves it out
 */
/** @typedef {{ name: string, folder: string, headers?: string[] }} Program */

// The programs of the page's catalogue, in its order.
/** @returns {Program[]} */
export function catalogue() {
    const json = JSON.parse(readFileSync(path.join(ROOT, "web/programs.json"), "utf8"));
    return json.subsystems.flatMap((/** @type {{ programs: Program[] }} */ s) => s.programs);
}

// The faults of one exercise.json's object against the format, each a sentence.
/**
 * @param {any} json
 * @returns {string[]}
 */
export function formatFaults(json) {
    const faults = [];
    const texts = (/** @type {string} */ key) => {
        const value = json?.[key];
        for (const language of LANGUAGES)
            if (typeof value?.[language] !== "string" || !value[language].trim())
                faults.push(`${key}.${language} is not a text`);
        if (value && typeof value === "object")
            for (const other of Object.keys(value).filter((k) => !LANGUAGES.includes(k)))
                faults.push(`${key} has a language of no page: ${other}`);
    };
    if (!json || typeof json !== "object" || Array.isArray(json))
        return ["not an object"];
    for (const key of Object.keys(json).filter((k) => !["title", "task", "level", "cases"].includes(k)))
        faults.push(`unknown field ${key}`);
    texts("title");
    texts("task");
    if (![1, 2, 3].includes(json.level))
        faults.push("level is not 1, 2 or 3");
    if (!Array.isArray(json.cases) || !json.cases.length)
        return [...faults, "no cases"];
    json.cases.forEach((/** @type {any} */ c, /** @type {number} */ i) => {
        if (!c || typeof c !== "object" || typeof c.input !== "string")
            faults.push(`case ${i} has no input text`);
        for (const key of Object.keys(c ?? {}).filter((k) => !["input", "hidden", "limit"].includes(k)))
            faults.push(`case ${i} has an unknown field ${key}`);
        if (c?.hidden !== undefined && typeof c.hidden !== "boolean")
            faults.push(`case ${i}: hidden is not true or false`);
        if (c?.limit !== undefined && !(typeof c.limit === "number" && c.limit > 0 && c.limit <= 60))
            faults.push(`case ${i}: limit is not a number of seconds from above 0 to 60`);
    });
    if (json.cases.every((/** @type {any} */ c) => c?.hidden))
        faults.push("every case is hidden: a learner would see none");
    return faults;
}

// Every exercise under exercises/, in the catalogue's program order and then by its
// number; throws on a folder or an exercise.json that is not of the format.
/** @returns {Exercise[]} */
export function readExercises() {
    const programs = catalogue();
    const names = new Set(programs.map((p) => p.name));
    const root = path.join(ROOT, "exercises");
    const faults = [];
    for (const entry of readdirSync(root, { withFileTypes: true }))
        if (entry.isDirectory() && !names.has(entry.name))
            faults.push(`exercises/${entry.name}: no program of that name`);
    /** @type {Exercise[]} */
    const exercises = [];
    for (const program of programs) {
        let folders;
        try {
            folders = readdirSync(path.join(root, program.name), { withFileTypes: true });
        } catch {
            continue;
        }
        for (const folder of folders.filter((f) => f.isDirectory()).map((f) => f.name).sort()) {
            const id = `${program.name}/${folder}`;
            if (!/^[0-9]{2}-[a-z0-9]+(-[a-z0-9]+)*$/.test(folder)) {
                faults.push(`exercises/${id}: not a name NN-words`);
                continue;
            }
            let json;
            try {
                json = JSON.parse(readFileSync(path.join(root, id, "exercise.json"), "utf8"));
            } catch (error) {
                faults.push(`exercises/${id}/exercise.json: ${error.message}`);
                continue;
            }
            const own = formatFaults(json);
            faults.push(...own.map((fault) => `exercises/${id}/exercise.json: ${fault}`));
            if (own.length)
                continue;
            exercises.push({
                id, program: program.name, file: `${program.folder}/${program.name}.cpp`,
                title: json.title, task: json.task, level: json.level,
                cases: json.cases.map((/** @type {Case} */ c) => ({ input: c.input, hidden: c.hidden ?? false,
                                                                    limit: c.limit ?? 2 })),
                folder: path.join(root, id),
            });
        }
    }
    if (faults.length)
        throw new Error(faults.join("\n"));
    return exercises;
}

/** @typedef {{ stdout: Buffer, status: number | null, timedOut: boolean, tooLong: boolean }} Outcome */

// Runs `program` (a .wasm module under Node's WASI, as tests/wasi_run.mjs runs one, or
// a native program) with `input` on its standard input, for at most `limit` seconds and
// OUTPUT_LIMIT bytes of output; what it wrote and its exit status (null if it was ended).
/**
 * @param {string} program
 * @param {string} input
 * @param {number} limit
 * @returns {Promise<Outcome>}
 */
export function runCase(program, input, limit) {
    const [command, args] = program.endsWith(".wasm")
        ? [process.execPath, ["--no-warnings", WASI_RUN, program]] : [program, []];
    return new Promise((resolve, reject) => {
        const child = spawn(command, args, { stdio: ["pipe", "pipe", "ignore"] });
        /** @type {Buffer[]} */
        const parts = [];
        let length = 0;
        let timedOut = false;
        let tooLong = false;
        const timer = setTimeout(() => {
            timedOut = true;
            child.kill("SIGKILL");
        }, limit * 1000);
        child.stdout.on("data", (/** @type {Buffer} */ part) => {
            length += part.length;
            if (length > OUTPUT_LIMIT) {
                tooLong = true;
                child.kill("SIGKILL");
            } else {
                parts.push(part);
            }
        });
        child.stdin.on("error", () => {});  // a program that reads nothing may end before its input is written
        child.stdin.end(input);
        child.on("error", (error) => {
            clearTimeout(timer);
            reject(error);
        });
        child.on("close", (status) => {
            clearTimeout(timer);
            resolve({ stdout: Buffer.concat(parts), status, timedOut, tooLong });
        });
    });
}

// Runs `jobs` (functions that each start one piece of work), `width` at a time; the
// results in the jobs' order.
/**
 * @template T
 * @param {(() => Promise<T>)[]} jobs
 * @param {number} width
 * @returns {Promise<T[]>}
 */
export async function sideBySide(jobs, width) {
    /** @type {T[]} */
    const results = new Array(jobs.length);
    let next = 0;
    const lane = async () => {
        while (next < jobs.length) {
            const at = next++;
            results[at] = await jobs[at]();
        }
    };
    await Promise.all(Array.from({ length: Math.max(1, Math.min(width, jobs.length)) }, lane));
    return results;
}
