// Where a traced run stops, under Node: stops.js's rule for each mode and each target
// (Step over, Step out, a run to a line), and the steps that Back and Next go through.
//
// Usage: node stops_test.mjs
import assert from "node:assert/strict";
import { shownIn, stopsAt } from "../../../web/run/stops.js";
import { check, finish } from "./check.mjs";

/** @typedef {import("../../../web/run/stops.js").Mode} Mode */
/** @typedef {import("../../../web/run/stops.js").Target} Target */
/** @typedef {import("../../../web/trace/types.js").Step} Step */

// Two files; site 0 is line 5 of a.cpp, site 1 line 9 of a.cpp, site 2 line 5 of b.hpp.
/** @type {import("../../../web/trace/types.js").TraceMap} */
const map = {
    files: ["a.cpp", "b.hpp"],
    functions: [],
    globals: [],
    types: [],
    sites: [
        { fn: 0, file: 0, line: 5, address: 1 },
        { fn: 0, file: 0, line: 9, address: 2 },
        { fn: 1, file: 1, line: 5, address: 3 },
    ],
    constants: [],
    layout: null,
};
/**
 * A step at `site`, `depth` empty frames deep, changing memory if `changed`.
 * @param {number} site
 * @param {number} depth
 * @param {boolean} changed
 * @returns {Step}
 */
const step = (site, depth, changed) => ({
    number: 1,
    change: changed ? 1 : 0,
    changed,
    site,
    from: -1,
    heap: [],
    globals: [],
    frames: Array.from({ length: depth }, () => ({
        base: 0,
        lo: 0,
        bytes: new Uint8Array(0),
        written: new Uint8Array(0),
        diff: null,
        wrote: null,
        fn: 0,
        at: -1,
        held: null,
    })),
});

const over = { depth: 2, below: false },
    out = { depth: 2, below: true };
const line9 = { file: "a.cpp", line: 9 },
    line5b = { file: "b.hpp", line: 5 };

/** @type {[what: string, mode: Mode, target: Target | null, step: Step, stops: boolean][]} */
const cases = [
    ["off stops nowhere", "off", null, step(0, 1, true), false],
    ["live stops nowhere, not even at a change", "live", null, step(0, 1, true), false],
    ["change stops at a step that changed memory", "change", null, step(0, 1, true), true],
    ["change runs past a step that did not", "change", null, step(0, 1, false), false],
    ["line stops at every step", "line", null, step(0, 1, false), true],
    ["step over stops in the same function", "live", over, step(1, 2, false), true],
    ["step over stops in a caller", "change", over, step(1, 1, false), true],
    ["step over runs through a call", "line", over, step(2, 3, true), false],
    ["step out runs on in the same function", "line", out, step(1, 2, true), false],
    ["step out stops in the caller", "live", out, step(0, 1, false), true],
    ["a run to a line stops at that line of that file", "line", line9, step(1, 3, false), true],
    ["a run to a line runs past another line", "line", line9, step(0, 1, true), false],
    [
        "a run to a line runs past the same line of another file",
        "change",
        { file: "b.hpp", line: 9 },
        step(1, 1, true),
        false,
    ],
    ["a run to a line in a header", "live", line5b, step(2, 2, false), true],
    ["a target rules over the mode: off", "off", line5b, step(2, 2, false), true],
];

check("stopsAt: each mode and each target", () => {
    for (const [what, mode, target, at, stops] of cases) assert.equal(stopsAt(map, { mode, target }, at), stops, what);
    assert.equal(stopsAt(map, { mode: "line" }, step(0, 1, false)), true, "without a target");
});

check("shownIn: change mode goes through the changes, every other mode through every step", () => {
    for (const [mode, changed, shown] of /** @type {[Mode, boolean, boolean][]} */ ([
        ["change", true, true],
        ["change", false, false],
        ["line", false, true],
        ["live", false, true],
        ["off", false, true],
    ]))
        assert.equal(shownIn(mode, step(0, 1, changed)), shown, `${mode}, changed ${changed}`);
});

finish();
