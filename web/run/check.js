// An exercise's Check: the learner's program, built once plain and once traced, runs
// each case twice, first as the plain module (its output and status compared with
// what the reference wrote) and then traced with the memory checks on (any memory
// error or leak fails the case, named with its line). Each run is a worker of its own
// (check_worker.js), ended at the case's time limit, so that a loop that never ends
// fails its case and the other cases still run. Plain JavaScript without the DOM: the
// page's panel (ui/exercises.js) draws what comes back.
import { Text } from "../i18n/text.js";

// The most a case may write: a program that prints in a loop would otherwise fill memory.
export const OUTPUT_LIMIT = 4 * 2 ** 20;
export const DEFAULT_LIMIT = 2; // seconds a case may take when it does not say

/** @typedef {import("../trace/types.js").TraceMap} TraceMap */
/** @typedef {import("../i18n/text.js").TextLike} TextLike */
/**
 * A case of an exercise, as exercises.json holds it.
 * @typedef {{ input: string, expected: string, hidden?: boolean, limit?: number, status?: number }} Case
 */
/**
 * A memory error or a leak that a traced run met: its kind, the line of its statement,
 * and the checks' sentence (which names the file and line itself).
 * @typedef {{ kind: string, line: number | null, sentence: TextLike }} Problem
 */
/**
 * What one run of a case came to: its output, its exit status (null if it did not
 * exit), the memory errors and leaks heard, and what ended it if it failed.
 * @typedef {{ output: string, status: number | null, faults: Problem[], leaks: Problem[], failure: TextLike | null }} CaseRun
 */
/**
 * A case's verdict: `passed`, and else why not, a Text; the output it wrote (the plain
 * run's) and the first character where it differs from what was expected, or -1.
 * @typedef {{ passed: boolean, why: TextLike | null, output: string, status: number | null,
 *             difference: number, problems: Problem[] }} Verdict
 */
/**
 * The page to a case's worker, and the worker's answer.
 * @typedef {{ type: "run", module: WebAssembly.Module, map: TraceMap | null, input: string }} ToCheck
 * @typedef {{ type: "ran", result: CaseRun }} FromCheck
 */
export const toCheck = {
    /** @param {WebAssembly.Module} module @param {TraceMap | null} map @param {string} input @returns {ToCheck} */
    run: (module, map, input) => ({ type: "run", module, map, input }),
};
export const fromCheck = {
    /** @param {CaseRun} result @returns {FromCheck} */
    ran: (result) => ({ type: "ran", result }),
};

// The first index at which `actual` and `expected` differ, or -1 if they are the same.
/**
 * @param {string} actual
 * @param {string} expected
 * @returns {number}
 */
export function firstDifference(actual, expected) {
    const length = Math.min(actual.length, expected.length);
    for (let i = 0; i < length; i++) if (actual[i] !== expected[i]) return i;
    return actual.length === expected.length ? -1 : length;
}

// The line (from 1) and column (from 1) of index `at` of `text`.
/**
 * @param {string} text
 * @param {number} at
 * @returns {{ line: number, column: number }}
 */
export function placeOf(text, at) {
    const before = text.slice(0, at);
    const start = before.lastIndexOf("\n") + 1;
    return { line: before.split("\n").length, column: at - start + 1 };
}

/**
 * Something that runs a module in a worker that can be ended: the page's Worker, or
 * a test's stand-in.
 * @typedef {{ postMessage(message: unknown): void, terminate(): void,
 *             addEventListener(type: "message" | "error", listener: (event: any) => void): void }} CaseWorker
 */

// Runs `module` (traced with `map`, if given) on `input` in a fresh worker from
// `spawn()`, for at most `limit` seconds: the run's result, or null if the time ran out.
/**
 * @param {() => CaseWorker} spawn
 * @param {WebAssembly.Module} module
 * @param {TraceMap | null} map
 * @param {string} input
 * @param {number} limit
 * @returns {Promise<CaseRun | null>}
 */
export function runCase(spawn, module, map, input, limit) {
    const worker = spawn();
    return new Promise((resolve) => {
        const timer = setTimeout(() => {
            worker.terminate();
            resolve(null);
        }, limit * 1000);
        /** @param {CaseRun | null} result */
        const end = (result) => {
            clearTimeout(timer);
            worker.terminate();
            resolve(result);
        };
        worker.addEventListener("message", ({ data }) => {
            if (data?.type === "ran") end(data.result);
        });
        worker.addEventListener("error", (event) => {
            event.preventDefault?.();
            end({
                output: "",
                status: null,
                faults: [],
                leaks: [],
                failure: new Text("exercise.workerFailed", { reason: String(event.message ?? "") }),
            });
        });
        worker.postMessage(toCheck.run(module, map, input));
    });
}

// The verdict of case `number` (from 1) of `test`, from its plain run and its traced
// run (either null if it ran out of time; the traced null too if it was not run).
/**
 * @param {Case} test
 * @param {number} number
 * @param {CaseRun | null} plain
 * @param {CaseRun | null} traced
 * @returns {Verdict}
 */
export function verdict(test, number, plain, traced) {
    const limit = test.limit ?? DEFAULT_LIMIT;
    const expectedStatus = test.status ?? 0;
    const output = plain?.output ?? traced?.output ?? "";
    const difference = plain ? firstDifference(plain.output, test.expected) : -1;
    const problems = traced ? [...traced.faults, ...traced.leaks] : [];
    /** @param {TextLike | null} why */
    const made = (why) => ({ passed: why === null, why, output, status: plain?.status ?? null, difference, problems });
    if (
        !plain ||
        (plain.status === null && !plain.failure) ||
        (traced === null && plain.status === expectedStatus && difference < 0)
    )
        return made(new Text("exercise.timeout", { number, limit }));
    if (plain.failure) return made(new Text("exercise.crashed", { number, reason: plain.failure }));
    if (difference >= 0)
        return made(new Text("exercise.wrongOutput", { number, ...placeOf(test.expected, difference) }));
    if (plain.status !== expectedStatus)
        return made(new Text("exercise.wrongStatus", { number, status: plain.status ?? "", expected: expectedStatus }));
    if (traced?.faults.length)
        return made(new Text("exercise.memoryError", { number, fault: traced.faults[0].sentence }));
    if (traced?.failure) return made(new Text("exercise.crashed", { number, reason: traced.failure }));
    if (traced?.leaks.length) return made(new Text("exercise.leaked", { number, leak: traced.leaks[0].sentence }));
    return made(null);
}

// Runs every case of `cases` against the built program, `plain` and `traced` modules
// (the traced with its `map`), in order, telling `each(index, verdict)` as each ends;
// the traced run of a case waits for its plain run, and is skipped if that ran out of
// time. Resolves to the verdicts.
/**
 * @param {{ plain: WebAssembly.Module, traced: WebAssembly.Module, map: TraceMap }} built
 * @param {Case[]} cases
 * @param {() => CaseWorker} spawn
 * @param {(index: number, verdict: Verdict) => void} [each]
 * @param {() => boolean} [stopped]  true once the Check is no longer wanted
 * @returns {Promise<Verdict[]>}
 */
export async function checkCases(built, cases, spawn, each = () => {}, stopped = () => false) {
    /** @type {Verdict[]} */
    const verdicts = [];
    for (const [index, test] of cases.entries()) {
        if (stopped()) break;
        const limit = test.limit ?? DEFAULT_LIMIT;
        const plain = await runCase(spawn, built.plain, null, test.input, limit);
        // The traced build runs many times slower: its own limit is ten times the case's.
        const traced =
            plain && plain.status !== null && !stopped()
                ? await runCase(spawn, built.traced, built.map, test.input, limit * 10)
                : null;
        const result = verdict(test, index + 1, plain, plain && plain.status !== null ? traced : null);
        verdicts.push(result);
        each(index, result);
    }
    return verdicts;
}
