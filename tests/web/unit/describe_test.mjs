// What the memory view shows of a step, under Node: describe.js's model of a small
// hand-made trace map and step, a record with padding, an array, a pointer into it and
// a pointer to a heap block that it types, read as the view reads it, in English.
//
// Usage: node describe_test.mjs
import assert from "node:assert/strict";
import { describeStep } from "../../../web/trace/describe.js";
import { check, finish } from "./check.mjs";
import { english, frameOf, mapFunction, mapOf, ofKind, regionOf, stepOf, words } from "./describe_fixture.mjs";

/** @typedef {import("../../../web/trace/values.js").Value} Value */
// A value that the check reads as a number's, which this map's items and fields are.
const scalar = (/** @type {Value} */ value) =>
    /** @type {import("../../../web/trace/values.js").ScalarValue} */ (value);

// struct Rec { char c; int n; }: three bytes of padding after c.
const traceMap = mapOf("records/demo.cpp", {
    types: [
        { kind: "base", name: "int", size: 4, encoding: "signed" },
        { kind: "base", name: "char", size: 1, encoding: "signed_char" },
        {
            kind: "struct",
            name: "Rec",
            size: 8,
            fields: [
                { name: "c", type: 1, offset: 0 },
                { name: "n", type: 0, offset: 4 },
            ],
        },
        { kind: "array", name: "int[3]", size: 12, of: 0, count: 3 },
        { kind: "pointer", name: "int*", size: 4, to: 0 },
    ],
    functions: [
        mapFunction(
            "main",
            [0, 100],
            [
                ["r", 2, 0],
                ["a", 3, 8],
                ["p", 4, 20],
                ["h", 4, 24],
            ],
        ),
    ],
    sites: [
        { fn: 0, file: 0, line: 9, address: 40 },
        { fn: 0, file: 0, line: 6, address: 20 },
    ],
});

// The frame at 1000: r = { 'x', 5 } with its padding never set, a = { 1, 2, 3 },
// p = &a[1] just stored, h = the block at 0x1000 of two ints, 42 and 7.
const BASE = 1000;
const BLOCK = 0x1000;
const frameBytes = words([0, 5, 1, 2, 3, BASE + 8 + 4, BLOCK]);
frameBytes[0] = "x".charCodeAt(0);
frameBytes.fill(0xaa, 1, 4); // what the stack held before
const written = new Uint8Array(frameBytes.length).fill(1);
written.fill(0, 1, 4);
const step = stepOf(0, [frameOf(0, BASE, frameBytes, { written, diff: [20, 24], wrote: [20, 24] })], {
    number: 3,
    change: 2,
    changed: true,
    from: 1,
    heap: [{ ...regionOf(BLOCK, words([42, 7])), size: 8, site: 1 }],
});
const memory = new Uint8Array(0x2000);

const model = describeStep(traceMap, step, memory);
const vars = Object.fromEntries(model.frames[0].vars.map((v) => [english(v.term), v]));

check("frames: each variable in scope with its type, extent and cells' id", () => {
    assert.deepEqual(
        model.frames.map((frame) => [frame.name, english(frame.label)]),
        [["main", "main's frame"]],
    );
    assert.deepEqual(Object.keys(vars), ["Rec r", "int[3] a", "int* p", "int* h"]);
    assert.equal(english(vars["Rec r"].extent), "· 8 bytes at 0x3e8");
    assert.equal(vars["int[3] a"].cells, "cells-1000-a");
    assert.deepEqual(
        [vars["Rec r"].switch?.key, vars["Rec r"].switch?.open, english(vars["Rec r"].switch?.label)],
        ["bytes-1000-r", false, "r as bytes"],
    );
});

check("a record: its fields and its padding, in memory order, the padding not set", () => {
    const r = ofKind(vars["Rec r"].value, "struct");
    assert.deepEqual(
        r.fields.map((field) => [field.name, scalar(field.value).text, scalar(field.value).set]),
        [
            ["c", "'x'", true],
            ["n", "5", true],
        ],
    );
    assert.deepEqual(
        r.padding.map((gap) => [gap.offset, gap.size, gap.set, gap.address]),
        [[1, 3, false, BASE + 1]],
    );
    assert.deepEqual(r.columns, [
        { offset: 0, field: 0 },
        { offset: 1, gap: 0 },
        { offset: 4, field: 1 },
    ]);
});

check("an array: its items, their places and marks", () => {
    const a = ofKind(vars["int[3] a"].value, "array");
    assert.deepEqual(
        a.items.map(scalar).map((item) => [item.text, item.address, item.size, item.changed]),
        [
            ["1", 1008, 4, false],
            ["2", 1012, 4, false],
            ["3", 1016, 4, false],
        ],
    );
});

check("arrows' ends: a pointer into the array and one to the heap block, each with its target", () => {
    const p = ofKind(vars["int* p"].value, "pointer");
    assert.equal(english(p.label), "→ main: a[1]");
    assert.deepEqual(p.target, { cells: "cells-1000-a", address: 1012, size: 4, base: BASE });
    assert.ok(p.changed && p.wrote, "p was just stored");
    const h = ofKind(vars["int* h"].value, "pointer");
    assert.equal(english(h.label), "→ block at 0x1000");
    assert.deepEqual(h.target, { cells: "block-4096", address: BLOCK, size: 4 });
});

check("the heap: a block typed by the pointer to its start, with where it was made", () => {
    assert.equal(model.heap.length, 1);
    const [block] = model.heap;
    assert.deepEqual([english(block.term), block.cells, block.freed], ["int[2]", "block-4096", false]);
    assert.equal(english(block.extent), "· 8 bytes at 0x1000, from line 6 of demo.cpp");
    const blockValue = /** @type {{ items: { text: string, address: number }[] }} */ (block.value);
    assert.deepEqual(
        blockValue.items.map((item) => [item.text, item.address]),
        [
            ["42", BLOCK],
            ["7", BLOCK + 4],
        ],
    );
    assert.deepEqual([model.globals, model.constants, model.leaks], [[], [], []]);
    const ended = describeStep(traceMap, step, memory, { ended: true });
    assert.deepEqual(ended.leaks.map(english), ["8 bytes from line 6 of demo.cpp"]);
});

check("a variable as bytes: each leaf's bytes a group, the padding's named as the record's", () => {
    const r = describeStep(traceMap, step, memory, { opened: new Set(["bytes-1000-r"]) }).frames[0].vars[0];
    assert.equal(r.value, null);
    const strip = r.strip;
    assert.ok(strip, "r's strip");
    assert.equal(english(strip.label), "the 8 bytes of r, lowest address first");
    assert.deepEqual(
        strip.groups.map((group) => [
            english(group.label).trim(),
            group.padding,
            group.cells.map((cell) => `${cell.text}${cell.set ? "" : "?"}`).join(" "),
        ]),
        [
            ["r.c", false, "78"],
            ["padding", true, "aa? aa? aa?"],
            ["r.n", false, "05 00 00 00"],
        ],
    );
});

finish();
