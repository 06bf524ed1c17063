// An exercise as the page holds it, a learner's progress of it kept on the device, and a link's exercise.
// A link's fragment `#exercise=` holds an exercise whole, deflated as an edit's link is.
import { SHARE_BYTES, SHARE_FILE_BYTES, LinkError, fromBase64Url, inflate } from "./edits.js";

const STORE = "fixed-data-console:exercise:"; // + exercise id -> { passed, files }
const LINK = "#exercise=";

/** @typedef {import("../run/site.js").Program} Program */
/** @typedef {import("../run/check.js").Case} Case */
/** @typedef {import("./edits.js").Edits} Edits */
/**
 * An exercise, as exercises.json holds it, or as a link brings it.
 * @typedef {{ id: string, program: string, file: string, title: Record<string, string>,
 *             task: Record<string, string>, level: number, origin: "site" | "link", cases: Case[] }} Exercise
 */
/** @typedef {{ passed: boolean, files: Edits }} Progress */

/**
 * @param {string} id
 * @returns {Progress}
 */
export function loadProgress(id) {
    try {
        const saved = JSON.parse(localStorage.getItem(STORE + id) ?? "null");
        return {
            passed: saved?.passed === true,
            files: saved?.files && typeof saved.files === "object" ? saved.files : {},
        };
    } catch {
        return { passed: false, files: {} };
    }
}

/**
 * @param {string} id
 * @param {Progress} progress
 * @returns {boolean} false if the browser's storage could not hold it
 */
export function saveProgress(id, progress) {
    try {
        if (progress.passed || Object.keys(progress.files).length)
            localStorage.setItem(STORE + id, JSON.stringify(progress));
        else localStorage.removeItem(STORE + id);
        return true;
    } catch {
        return false;
    }
}

// The exercise that a link's fragment holds, checked as far as the page relies on it,
// or null if the fragment holds none. One that cannot be read, or is too large, or is
// of no program in `known`, throws a LinkError.
/**
 * @param {string} hash
 * @param {(name: string) => Program | undefined} known
 * @returns {Promise<Exercise | null>}
 */
export async function readExerciseLink(hash, known) {
    if (!hash.startsWith(LINK)) return null;
    const json = await inflate(fromBase64Url(hash.slice(LINK.length)), SHARE_BYTES);
    let shared;
    try {
        shared = JSON.parse(new TextDecoder("utf-8", { fatal: true }).decode(json));
    } catch {
        throw new LinkError("link.notOurs");
    }
    const text = (/** @type {unknown} */ value) => typeof value === "string" && value.length <= SHARE_FILE_BYTES;
    const texts = (/** @type {any} */ value) => value && typeof value === "object" && Object.values(value).every(text);
    if (typeof shared?.program !== "string" || !known(shared.program)) throw new LinkError("link.notProgram");
    if (
        !texts(shared.title) ||
        !texts(shared.task) ||
        !Array.isArray(shared.cases) ||
        !shared.cases.length ||
        !shared.cases.every((/** @type {any} */ c) => text(c?.input) && text(c?.expected))
    )
        throw new LinkError("exercise.notExercise");
    return {
        id: `link/${typeof shared.id === "string" ? shared.id.slice(0, 200) : shared.program}`,
        program: shared.program,
        file: String(shared.file ?? ""),
        title: shared.title,
        task: shared.task,
        level: [1, 2, 3].includes(shared.level) ? shared.level : 1,
        origin: "link",
        cases: shared.cases.map((/** @type {any} */ c) => ({
            input: c.input,
            expected: c.expected,
            hidden: c.hidden === true,
            limit: typeof c.limit === "number" && c.limit > 0 && c.limit <= 60 ? c.limit : undefined,
            status: Number.isInteger(c.status) ? c.status : undefined,
        })),
    };
}
