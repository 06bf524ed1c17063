// An exercise's Check under Node (web/run/check.js): where two outputs first differ,
// the verdict of a case from its plain and traced runs, and a case's worker ended at
// its limit while the next case still runs.
//
// Usage: node check_test.mjs
import assert from "node:assert/strict";
import { checkCases, firstDifference, placeOf, runCase, verdict } from "../../../web/run/check.js";
import { check, finish } from "./check.mjs";

/** @param {Partial<import("../../../web/run/check.js").CaseRun>} run */
const ran = (run) => ({ output: "ok\n", status: 0, faults: [], leaks: [], failure: null, ...run });
const fault = { kind: "bounds", line: 14, sentence: { key: "check.fault", params: {} } };

check("firstDifference: the first index that differs, the shorter's end, or -1", () => {
    /** @type {[string, string, number][]} */
    const pairs = [
        ["abc", "abc", -1],
        ["abc", "abd", 2],
        ["ab", "abc", 2],
        ["abc\n", "abc", 3],
        ["", "", -1],
    ];
    for (const [actual, expected, at] of pairs)
        assert.equal(
            firstDifference(actual, expected),
            at,
            `${JSON.stringify(actual)} against ${JSON.stringify(expected)}`,
        );
    assert.deepEqual(placeOf("one\ntwo\n", 5), { line: 2, column: 2 });
});

check("verdict: each way a case fails is told, the first that applies", () => {
    const test = { input: "", expected: "ok\n" };
    /** @type {[string, ReturnType<typeof ran> | null, ReturnType<typeof ran> | null, string | null][]} */
    const cases = [
        ["passed", ran({}), ran({}), null],
        ["the plain run out of time", null, null, "exercise.timeout"],
        ["the traced run out of time", ran({}), null, "exercise.timeout"],
        ["a crash", ran({ status: null, failure: { key: "fault.abort" } }), null, "exercise.crashed"],
        [
            "a wrong output comes before a memory error",
            ran({ output: "no\n" }),
            ran({ faults: [fault] }),
            "exercise.wrongOutput",
        ],
        ["a wrong status", ran({ status: 3 }), ran({ status: 3 }), "exercise.wrongStatus"],
        ["the right output with a memory error", ran({}), ran({ faults: [fault] }), "exercise.memoryError"],
        ["the right output with a leak", ran({}), ran({ leaks: [{ ...fault, kind: "leak" }] }), "exercise.leaked"],
    ];
    for (const [name, plain, traced, key] of cases) {
        const result = verdict(test, 1, plain, traced);
        assert.equal(result.passed, key === null, name);
        assert.equal(result.why?.key ?? null, key, name);
    }
    assert.equal(
        verdict({ ...test, status: 3 }, 1, ran({ status: 3 }), ran({ status: 3 })).passed,
        true,
        "the reference's own status",
    );
});

// A stand-in for a case's worker: answers `result` unless it is to hang, and says
// whether it was ended.
/** @param {ReturnType<typeof ran> | "hang"} result */
function fakeWorker(result) {
    /** @type {((event: { data: unknown }) => void)[]} */
    const heard = [];
    const worker = {
        ended: false,
        postMessage: () => {
            if (result !== "hang")
                queueMicrotask(() => heard.forEach((listener) => listener({ data: { type: "ran", result } })));
        },
        terminate: () => {
            worker.ended = true;
        },
        addEventListener: (/** @type {string} */ type, /** @type {(event: any) => void} */ listener) => {
            if (type === "message") heard.push(listener);
        },
    };
    return worker;
}

await check("runCase: a worker that never answers is ended at the limit; the next case still runs", async () => {
    const hung = fakeWorker("hang");
    assert.equal(await runCase(() => hung, /** @type {any} */ ({}), null, "", 0.05), null);
    assert.equal(hung.ended, true, "the hung worker ended");
    const workers = [fakeWorker("hang"), fakeWorker(ran({})), fakeWorker(ran({}))];
    const verdicts = await checkCases(
        /** @type {any} */ ({ plain: {}, traced: {}, map: {} }),
        [
            { input: "", expected: "ok\n", limit: 0.05 },
            { input: "", expected: "ok\n", limit: 0.05 },
        ],
        () => /** @type {any} */ (workers.shift()),
    );
    assert.deepEqual(
        verdicts.map((v) => v.why?.key ?? "passed"),
        ["exercise.timeout", "passed"],
    );
    assert.equal(workers.length, 0, "a worker for each run");
});

finish();
