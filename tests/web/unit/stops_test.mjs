// Where a traced run stops, under Node: stops.js's rule for each mode and each target
// (Step over, Step out, a run to a line), and the steps that Back and Next go through.
//
// Usage: node stops_test.mjs
import assert from "node:assert/strict";
import { shownIn, stopsAt } from "../../../web/run/stops.js";
import { check, finish } from "./check.mjs";

// Two files; site 0 is line 5 of a.cpp, site 1 line 9 of a.cpp, site 2 line 5 of b.hpp.
const map = {
    files: ["a.cpp", "b.hpp"],
    sites: [{ fn: 0, file: 0, line: 5 }, { fn: 0, file: 0, line: 9 }, { fn: 1, file: 1, line: 5 }],
};
// A step at `site`, `depth` frames deep, changing memory if `changed`.
const step = (site, depth, changed) => ({ site, changed, frames: Array.from({ length: depth }, () => ({})) });

const over = { depth: 2, below: false }, out = { depth: 2, below: true };
const line9 = { file: "a.cpp", line: 9 }, line5b = { file: "b.hpp", line: 5 };

// [what, mode, target, step, stops]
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
    ["a run to a line runs past the same line of another file", "change", { file: "b.hpp", line: 9 }, step(1, 1, true), false],
    ["a run to a line in a header", "live", line5b, step(2, 2, false), true],
    ["a target rules over the mode: off", "off", line5b, step(2, 2, false), true],
];

check("stopsAt: each mode and each target", () => {
    for (const [what, mode, target, at, stops] of cases)
        assert.equal(stopsAt(map, { mode, target }, at), stops, what);
    assert.equal(stopsAt(map, { mode: "line" }, step(0, 1, false)), true, "without a target");
});

check("shownIn: change mode goes through the changes, every other mode through every step", () => {
    for (const [mode, changed, shown] of [["change", true, true], ["change", false, false], ["line", false, true],
                                          ["live", false, true], ["off", false, true]])
        assert.equal(shownIn(mode, step(0, 1, changed)), shown, `${mode}, changed ${changed}`);
});

finish();
