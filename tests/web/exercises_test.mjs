// The exercises (exercises/, FORMAT.md) under Node: every exercise.json is of the
// format, in both languages, and the site's exercises.json holds them all; each
// reference, built by the page's own compiler (harness.mjs's pageCompiler, as the page
// builds an edit), compiles without a warning and passes every case: the plain module,
// run as tests/wasi_run.mjs runs one, writes the same bytes and ends with the same
// status, and the page's Check (run/check.js) finds the case passed, its traced run
// with the memory checks included. The program as it
// ships (the site's own module) fails at least one case of each exercise, so that none
// is passed by changing nothing. The builds run side by side in worker threads, a few
// at a time.
// Usage: node exercises_test.mjs --site SITE --out DIR [--only TEXT]
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { availableParallelism } from "node:os";
import path from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { parseArgs } from "node:util";
import { Worker, isMainThread, parentPort, workerData } from "node:worker_threads";
import { ROOT, catalogue, formatFaults, readExercises, runCase, sideBySide } from "../../exercises/cases.mjs";
import { pageCompiler } from "./harness.mjs";

// The page's Check runs each case in a worker of its own (run/check_worker.js); here a
// worker thread, given the few globals of a browser's worker that it uses.
const CHECK_WORKER = `
const { parentPort, workerData } = require("node:worker_threads");
globalThis.postMessage = (message) => parentPort.postMessage(message);
globalThis.addEventListener = (type, listener) => parentPort.on(type, (data) => listener({ data }));
import(workerData.module);
`;

// A case's run ends here at the latest: ten times its limit, against a hang on a busy
// machine. Whether a run is in time is the page's to judge, not this test's.
const GUARD = 10;

if (!isMainThread) {
    // A builder: takes { id, program, folder, files } and answers with the page's build.
    const { build } = await pageCompiler(workerData.site);
    parentPort?.on("message", async ({ id, program, folder, files }) => {
        try {
            const result = await build({ id, name: program, folder, files, asyncify: false });
            parentPort?.postMessage({
                id,
                ok: result.ok,
                diagnostics: result.diagnostics,
                plain: result.plain,
                trace: result.trace,
                map: result.map,
            });
        } catch (error) {
            parentPort?.postMessage({ id, ok: false, diagnostics: String(error?.stack ?? error) });
        }
    });
} else {
    await main();
}

async function main() {
    const { values } = parseArgs({
        options: { site: { type: "string" }, out: { type: "string" }, only: { type: "string" } },
    });
    if (!values.site || !values.out)
        throw new Error("usage: node exercises_test.mjs --site SITE --out DIR [--only TEXT]");
    const site = values.site;
    const out = values.out;
    let failed = 0;
    /** @param {boolean} ok @param {string} what */
    const check = (ok, what) => {
        failed += ok ? 0 : 1;
        console.log(`${ok ? "ok  " : "FAIL"} ${what}`);
    };

    // The format's checks catch what a teacher may get wrong.
    const good = {
        title: { ko: "제목", en: "Title" },
        task: { ko: "과제", en: "Task" },
        level: 1,
        cases: [{ input: "1\n" }, { input: "", hidden: true, limit: 5 }],
    };
    for (const [what, json, fault] of /** @type {[string, any, string | null][]} */ ([
        ["a whole exercise", good, null],
        ["a task without its English", { ...good, task: { ko: "과제" } }, "task.en is not a text"],
        ["an empty Korean title", { ...good, title: { ko: " ", en: "T" } }, "title.ko is not a text"],
        ["a level of 4", { ...good, level: 4 }, "level is not 1, 2 or 3"],
        ["no cases", { ...good, cases: [] }, "no cases"],
        ["a case without input", { ...good, cases: [{ hidden: false }] }, "case 0 has no input text"],
        ["hidden as a word", { ...good, cases: [{ input: "", hidden: "yes" }] }, "case 0: hidden is not true or false"],
        [
            "a limit of 0",
            { ...good, cases: [{ input: "", limit: 0 }] },
            "case 0: limit is not a number of seconds from above 0 to 60",
        ],
        [
            "every case hidden",
            { ...good, cases: [{ input: "", hidden: true }] },
            "every case is hidden: a learner would see none",
        ],
        [
            "an expected output typed by hand",
            { ...good, cases: [{ input: "", expected: "x" }] },
            "case 0 has an unknown field expected",
        ],
    ])) {
        const faults = formatFaults(json);
        check(
            fault === null ? faults.length === 0 : faults.includes(fault),
            `the format's check of ${what}: ${JSON.stringify(faults)}`,
        );
    }

    let exercises;
    try {
        exercises = readExercises();
        check(exercises.length > 0, `the exercise folders are of the format (${exercises.length} exercises)`);
    } catch (error) {
        check(false, `the exercise folders are of the format:\n${error.message}`);
        process.exitCode = 1;
        return;
    }

    // The site's list: the same exercises in the same order, each case with what its
    // reference writes.
    const listed = JSON.parse(readFileSync(path.join(site, "exercises.json"), "utf8")).exercises;
    check(
        JSON.stringify(listed.map((/** @type {{ id: string }} */ e) => e.id)) ===
            JSON.stringify(exercises.map((e) => e.id)),
        "the site's exercises.json lists every exercise, in order",
    );
    /** @type {Map<string, any>} */
    const byId = new Map(listed.map((/** @type {{ id: string }} */ e) => [e.id, e]));
    for (const exercise of exercises) {
        const entry = byId.get(exercise.id);
        const cases = entry?.cases ?? [];
        const whole =
            entry?.program === exercise.program &&
            entry.file === exercise.file &&
            entry.origin === "site" &&
            JSON.stringify([entry.title, entry.task, entry.level]) ===
                JSON.stringify([exercise.title, exercise.task, exercise.level]) &&
            cases.length === exercise.cases.length &&
            cases.every(
                (/** @type {any} */ c, /** @type {number} */ i) =>
                    c.input === exercise.cases[i].input &&
                    typeof c.expected === "string" &&
                    c.hidden === exercise.cases[i].hidden &&
                    c.limit === exercise.cases[i].limit &&
                    (c.status === undefined || Number.isInteger(c.status)),
            );
        if (!whole)
            check(false, `${exercise.id} in the site's exercises.json: ${JSON.stringify(entry)?.slice(0, 400)}`);
    }

    const { runCase: runChecked, verdict } = await import(pathToFileURL(path.join(site, "run/check.js")).href);
    const checkWorker = pathToFileURL(path.join(site, "run/check_worker.js")).href;
    const spawnCheck = () => {
        const worker = new Worker(CHECK_WORKER, { eval: true, workerData: { module: checkWorker } });
        return {
            postMessage: (/** @type {unknown} */ message) => worker.postMessage(message),
            terminate: () => void worker.terminate(),
            addEventListener: (/** @type {string} */ type, /** @type {(event: any) => void} */ listener) =>
                worker.on(
                    type,
                    type === "message"
                        ? (data) => listener({ data })
                        : (error) => listener({ message: error?.message }),
                ),
        };
    };
    const programs = new Map(catalogue().map((p) => [p.name, p]));
    const chosen = exercises.filter((e) => !values.only || e.id.includes(values.only));
    if (!chosen.length) throw new Error(`no exercise's name holds ${values.only}`);
    mkdirSync(out, { recursive: true });

    // The page's builds, a few at a time: each builder holds a compiler of its own.
    const width = Math.max(2, Math.min(4, availableParallelism()));
    const builders = Array.from(
        { length: Math.min(width, chosen.length) },
        () => new Worker(fileURLToPath(import.meta.url), { workerData: { site } }),
    );
    const started = performance.now();
    try {
        const free = [...builders];
        /** @type {(() => void)[]} */
        const waiting = [];
        /** @returns {Promise<Worker>} */
        const take = async () => free.pop() ?? new Promise((resolve) => waiting.push(() => resolve(must(free.pop()))));
        /** @param {Worker} worker */
        const give = (worker) => {
            free.push(worker);
            waiting.shift()?.();
        };
        /**
         * @param {Worker} worker
         * @param {object} request
         * @returns {Promise<{ ok: boolean, diagnostics: string, plain?: Uint8Array, trace?: Uint8Array, map?: object }>}
         */
        const ask = (worker, request) =>
            new Promise((resolve, reject) => {
                /** @param {Error} error */
                const crashed = (error) => reject(error);
                worker.once("error", crashed);
                worker.once("message", (answer) => {
                    worker.off("error", crashed);
                    resolve(answer);
                });
                worker.postMessage(request);
            });

        await sideBySide(
            chosen.map((exercise) => async () => {
                const program = must(programs.get(exercise.program));
                /** @type {Record<string, string>} */
                const files = {
                    [exercise.file]: readFileSync(path.join(exercise.folder, "reference.cpp"), "utf8"),
                    "common/console_io.hpp": readFileSync(path.join(ROOT, "common/console_io.hpp"), "utf8"),
                };
                for (const header of program.headers ?? [])
                    files[header] = readFileSync(path.join(ROOT, header), "utf8");
                const worker = await take();
                const asked = performance.now();
                let built;
                try {
                    built = await ask(worker, {
                        id: exercise.id,
                        program: program.name,
                        folder: program.folder,
                        files,
                    });
                } finally {
                    give(worker);
                }
                if (!built.ok || built.diagnostics.trim() || !built.plain || !built.trace || !built.map) {
                    check(
                        false,
                        `${exercise.id}: the reference does not build cleanly with the page's compiler\n` +
                            built.diagnostics,
                    );
                    return;
                }
                const took = ((performance.now() - asked) / 1000).toFixed(1);
                const module = path.join(out, `${exercise.id.replace("/", ".")}.wasm`);
                writeFileSync(module, built.plain);
                const traced = await WebAssembly.compile(built.trace);
                const entry = byId.get(exercise.id);
                // Each case's plain run here; its traced run and the verdict on both the page's,
                // with the case's limit widened against a hang.
                const wrong = (
                    await sideBySide(
                        entry.cases.map((/** @type {any} */ c, /** @type {number} */ i) => async () => {
                            const fault = await passes(module, c);
                            if (fault) return `case ${i}: ${fault}`;
                            const test = { ...c, limit: c.limit * GUARD };
                            const plain = {
                                output: c.expected,
                                status: c.status ?? 0,
                                faults: [],
                                leaks: [],
                                failure: null,
                            };
                            const judged = verdict(
                                test,
                                i + 1,
                                plain,
                                await runChecked(spawnCheck, traced, built.map, c.input, test.limit),
                            );
                            return judged.passed ? null : `case ${i}, traced: ${JSON.stringify(judged.why)}`;
                        }),
                        2,
                    )
                ).filter(Boolean);
                const shipped = await sideBySide(
                    entry.cases.map(
                        (/** @type {any} */ c) => () =>
                            passes(path.join(site, "programs", `${exercise.program}.wasm`), c),
                    ),
                    2,
                );
                check(
                    !wrong.length,
                    `${exercise.id}: the reference built by the page (in ${took} s) passes its ` +
                        `${entry.cases.length} cases, memory checks included` +
                        (wrong.length ? `\n  ${wrong.join("\n  ")}` : ""),
                );
                check(shipped.some(Boolean), `${exercise.id}: ${exercise.program} as it ships fails a case`);
            }),
            width * 2,
        );
    } finally {
        await Promise.all(builders.map((worker) => worker.terminate()));
    }
    console.log(
        `${chosen.length} exercises built and run in ${((performance.now() - started) / 1000).toFixed(1)} s, ` +
            `${builders.length} builds at a time`,
    );
    process.exitCode = failed ? 1 : 0;
}

// Null if `module` passes case `c` (the same bytes as it expects, and its status), or
// what went wrong.
/**
 * @param {string} module
 * @param {{ input: string, expected: string, status?: number, limit: number }} c
 * @returns {Promise<string | null>}
 */
async function passes(module, c) {
    const ran = await runCase(module, c.input, c.limit * GUARD);
    if (ran.timedOut) return `no end within ${c.limit * GUARD} s`;
    if (ran.tooLong) return "far more output than expected";
    const status = c.status ?? 0;
    if (ran.status !== status) return `status ${ran.status}, not ${status}`;
    if (!ran.stdout.equals(Buffer.from(c.expected, "utf8")))
        return (
            `wrote ${JSON.stringify(ran.stdout.toString("utf8").slice(-200))}, ` +
            `not ${JSON.stringify(c.expected.slice(-200))}`
        );
    return null;
}

/**
 * @template T
 * @param {T | undefined | null} value
 * @returns {T}
 */
function must(value) {
    if (value === undefined || value === null) throw new Error("a value the test needs is missing");
    return value;
}
