// The recorder's parts under Node, over a hand-made map and a memory of its own: the
// marks of the bytes stored (marks.js), the frames of calls that begin and return
// (frames.js), the heap's blocks given and freed (heap.js), the globals (globals.js),
// and the steps that the recorder makes of them, sharing what did not change.
//
// Usage: node recorder_test.mjs
import assert from "node:assert/strict";
import { Recorder } from "../../../web/trace/recorder.js";
import { Marks, touches, widen } from "../../../web/trace/marks.js";
import { check, finish } from "./check.mjs";

const INT = 0;
// main(a at 8, b at 12) calls f(x at 4); the global g lies at 64.
/** @type {import("../../../web/trace/types.js").TraceMap} */
const map = {
    files: ["demo.cpp"],
    functions: [
        {
            name: "main",
            file: 0,
            low: 0,
            high: 50,
            base: { local: 0 },
            vars: [
                { name: "a", type: INT, param: false, frame: 8 },
                { name: "b", type: INT, param: false, frame: 12 },
            ],
        },
        {
            name: "f",
            file: 0,
            low: 50,
            high: 90,
            base: { local: 0 },
            vars: [{ name: "x", type: INT, param: true, frame: 4 }],
        },
    ],
    globals: [{ name: "g", type: INT, address: 64 }],
    types: [{ kind: "base", name: "int", size: 4, encoding: "signed" }],
    sites: [
        { fn: 0, file: 0, line: 3, address: 1 },
        { fn: 0, file: 0, line: 4, address: 2 },
        { fn: 1, file: 0, line: 9, address: 51 },
    ],
    constants: [],
    layout: null,
};
const MAIN = 1000,
    F = 900,
    BLOCK = 5000;
const GIVEN = 1,
    FREEING = 0;

/**
 * The steps made, which the checks read from the end: each one they read is there.
 * @typedef {{ at(index: number): Step } & Step[]} Steps
 * @typedef {import("../../../web/trace/types.js").Step} Step
 */

// A recorder attached to a memory of its own: { recorder, hooks, steps, store(address, value) }.
function recording() {
    const recorder = new Recorder(map, { keep: 100 });
    const steps = /** @type {Steps} */ (/** @type {unknown} */ ([]));
    const hooks = recorder.hooks((step) => {
        steps.push(step);
    });
    const memory = new WebAssembly.Memory({ initial: 1 });
    hooks.attach(memory);
    const view = new DataView(memory.buffer);
    const store = (/** @type {number} */ address, /** @type {number} */ value) => {
        view.setInt32(address, value, true);
        hooks.stored(address, 4);
    };
    return { recorder, hooks, steps, store };
}

check("marks: a range grows at its end, a store is fresh until the step settles it", () => {
    assert.deepEqual(widen(widen(widen(null, 3), 4), 9), [3, 5, 9, 10]);
    assert.equal(touches([3, 5], 4, 1), true);
    assert.equal(touches([3, 5], 5, 4), false);
    assert.equal(touches(null, 0, 8), false);
    const marks = new Marks();
    marks.attach(new WebAssembly.Memory({ initial: 1 }), [16, 32]);
    assert.equal(marks.written[16], 1, "the data is set before the program starts");
    marks.stored(40, 4);
    marks.stored(44, 2);
    assert.deepEqual(marks.fresh, [40, 46], "stores next to each other make one range");
    const region = marks.region(40, 8, null);
    assert.deepEqual([...region.written], [1, 1, 1, 1, 1, 1, 0, 0]);
    assert.deepEqual(region.wrote, [0, 6]);
    marks.settle();
    assert.equal(marks.written[40], 1, "set, and not since the last step");
    assert.equal(marks.region(40, 8, region).wrote, null, "kept again without the store");
    const again = marks.region(40, 8, { ...region, diff: null, wrote: null });
    assert.equal(marks.region(40, 8, again), again, "the same object while no store reaches it");
});

check("frames: a call begins and returns; a frame no store reached is the same object", () => {
    const { hooks, steps, store } = recording();
    hooks.line(MAIN, 0);
    store(MAIN + 8, 0x01020304);
    hooks.line(MAIN, 1);
    hooks.line(MAIN, 1);
    hooks.line(MAIN, 1);
    const [first, stored, after, still] = steps;
    assert.equal(first.frames.length, 1);
    assert.equal(first.changed, true, "a call that begins counts as a change");
    assert.deepEqual(
        [stored.frames[0].wrote, stored.frames[0].diff, stored.changed],
        [[0, 4], [0, 4], true],
        "a's bytes, 8 from the base, are the frame's first (lo is 8)",
    );
    assert.equal(
        new DataView(stored.frames[0].bytes.buffer, stored.frames[0].bytes.byteOffset).getInt32(0, true),
        0x01020304,
    );
    assert.deepEqual([after.changed, after.frames[0].diff], [false, null]);
    assert.equal(still.frames[0], after.frames[0], "unchanged, shared with the step before");
    assert.equal(still.frames, after.frames, "the frames' list too");
    assert.equal(still.change, 2, "the steps that changed memory");

    store(F + 4, 3); // the call stores its parameter
    hooks.line(F, -2);
    hooks.line(F, 2);
    const called = steps.at(-1);
    assert.deepEqual(
        called.frames.map((frame) => frame.fn),
        [0, 1],
    );
    assert.equal(called.frames[0].at, 1, "main called from the site that ran last");
    assert.equal(called.frames[1].written[0], 1, "a parameter is set");
    hooks.line(MAIN, 1);
    assert.deepEqual(
        steps.at(-1).frames.map((frame) => frame.fn),
        [0],
        "f returned",
    );
    assert.equal(steps.at(-1).from, 2);
});

check("frames: a comparator that the C library calls back ends when it returns, from any depth", () => {
    // cmp calls nothing (leaf); qsort, of the C library, calls it from depths of its own.
    const calls = { ...map, functions: [map.functions[0], { ...map.functions[1], name: "cmp", leaf: true }] };
    const recorder = new Recorder(calls, { keep: 100 });
    const steps = /** @type {Steps} */ (/** @type {unknown} */ ([]));
    const hooks = recorder.hooks((step) => {
        steps.push(step);
    });
    hooks.attach(new WebAssembly.Memory({ initial: 1 }));
    const names = () =>
        steps
            .at(-1)
            .frames.map((frame) => `${calls.functions[frame.fn].name}@${frame.base}`)
            .join(" > ");
    hooks.line(MAIN, 0);
    // [the stack's top where the call began, its frame's base] of each call of cmp.
    for (const [top, base] of [
        [800, 784],
        [700, 684],
        [800, 784],
        [600, 584],
        [600, 584],
    ]) {
        hooks.line(top, -2);
        hooks.line(base, 2);
        assert.equal(names(), `main@${MAIN} > cmp@${base}`, `the call at ${base}`);
    }
    hooks.line(MAIN, 1);
    assert.equal(names(), `main@${MAIN}`);
});

check("heap: a block given is kept with the site that allocated it; a freed one is shown once more", () => {
    const { hooks, steps, store } = recording();
    hooks.line(MAIN, 0);
    assert.equal(hooks.heap(GIVEN, BLOCK, 8, 0), 0);
    store(BLOCK, 5);
    hooks.line(MAIN, 1);
    const [block] = steps.at(-1).heap;
    assert.deepEqual(
        [block.address, block.size, block.site, block.wrote, [...block.written]],
        [BLOCK, 8, 0, [0, 4], [1, 1, 1, 1, 0, 0, 0, 0]],
    );
    hooks.line(MAIN, 1);
    hooks.line(MAIN, 1);
    assert.equal(steps.at(-1).heap[0].wrote, null);
    assert.equal(steps.at(-1).heap[0], steps.at(-2).heap[0], "the same entry while no store reaches it");
    hooks.heap(FREEING, BLOCK, 0, 0);
    hooks.line(MAIN, 1);
    assert.deepEqual(
        steps.at(-1).heap.map((entry) => [entry.address, entry.freed]),
        [[BLOCK, true]],
    );
    assert.equal(steps.at(-1).changed, true, "a block taken back is a change");
    hooks.line(MAIN, 1);
    assert.deepEqual(steps.at(-1).heap, [], "then gone");
});

check("globals: a store reaches one, then it is the same object while unchanged", () => {
    const { hooks, steps, store } = recording();
    hooks.line(MAIN, 0);
    store(64, -1);
    hooks.line(MAIN, 1);
    const global = /** @type {import("../../../web/trace/types.js").Region} */ (steps.at(-1).globals[0]);
    assert.deepEqual([global.address, global.wrote, global.diff], [64, [0, 4], [0, 4]]);
    hooks.line(MAIN, 1);
    hooks.line(MAIN, 1);
    assert.equal(steps.at(-1).globals[0], steps.at(-2).globals[0]);
    assert.equal(steps.at(-1).globals, steps.at(-2).globals, "the list too");
});

finish();
