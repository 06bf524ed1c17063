// What the memory view shows of the kinds of variable a learner's own program has,
// under Node: a struct of bitfields, an enum, small numbers in chars, a variable of a
// block whose code lies in two pieces, and a function's static variable, from a small
// hand-made trace map and step.
//
// Usage: node describe_kinds_test.mjs
import assert from "node:assert/strict";
import { describe, describeStore, describeStep } from "../../../web/trace/describe.js";
import { check, finish } from "./check.mjs";
import { frameOf, mapFunction, mapOf, ofKind, regionOf, stepOf, textOf } from "./describe_fixture.mjs";

// struct Flags { unsigned mode : 2; unsigned count : 5; int delta : 4; unsigned wide : 12; }
// (bits 23 to 31 unused), enum Colour { RED = 1, GREEN = 5 }, and in tick(), static int counter.
const traceMap = mapOf("edits/kinds.cpp", {
    types: [
        { kind: "base", name: "int", size: 4, encoding: "signed" },
        { kind: "base", name: "unsigned int", size: 4, encoding: "unsigned" },
        {
            kind: "struct",
            name: "Flags",
            size: 4,
            fields: [
                { name: "mode", type: 1, offset: 0, bit: 0, bits: 2 },
                { name: "count", type: 1, offset: 0, bit: 2, bits: 5 },
                { name: "delta", type: 0, offset: 0, bit: 7, bits: 4 },
                { name: "wide", type: 1, offset: 0, bit: 11, bits: 12 },
            ],
        },
        {
            kind: "base",
            name: "Colour",
            size: 4,
            encoding: "unsigned",
            enumerators: [
                ["RED", 1],
                ["GREEN", 5],
            ],
        },
        { kind: "base", name: "unsigned char", size: 1, encoding: "unsigned_char" },
        { kind: "base", name: "char", size: 1, encoding: "signed_char" },
    ],
    functions: [
        mapFunction(
            "main",
            [0, 100],
            [
                ["f", 2, 0],
                ["c", 3, 4],
                ["other", 3, 8],
                ["small", 4, 12],
                ["letter", 5, 13],
                ["newline", 5, 14],
                ["odd", 0, 16, { scope: [10, 20, 30, 40] }],
            ],
        ),
        { ...mapFunction("tick", [100, 150], []), vars: [{ name: "counter", type: 0, param: false, address: 0x500 }] },
    ],
    globals: [{ name: "counter", type: 0, address: 0x500, fn: 1 }],
    sites: [
        { fn: 0, file: 0, line: 5, address: 15 },
        { fn: 0, file: 0, line: 6, address: 25 },
        { fn: 0, file: 0, line: 7, address: 35 },
        { fn: 1, file: 0, line: 2, address: 110 },
    ],
});

const bytes = new Uint8Array(20);
const view = new DataView(bytes.buffer);
view.setUint32(0, 1 | (5 << 2) | ((-3 & 0xf) << 7) | (1000 << 11), true);
view.setUint32(4, 5, true);
view.setUint32(8, 7, true);
bytes.set([250, 65, 10], 12);
view.setInt32(16, 9, true);
const counter = regionOf(0x500, new Uint8Array([3, 0, 0, 0]));
/**
 * A step at site `site` with main's frame, and tick's above it if `inTick`.
 * @param {number} site
 * @param {boolean} [inTick]
 */
const stepAt = (site, inTick = false) =>
    stepOf(site, inTick ? [frameOf(0, 1000, bytes, { at: 1 }), frameOf(1, 900, bytes)] : [frameOf(0, 1000, bytes)], {
        globals: [counter],
    });
const memory = new Uint8Array(0x1000);
/**
 * @param {import("../../../web/trace/types.js").Step} step
 * @param {number} [index]
 */
const vars = (step, index = 0) => describe(traceMap, step, memory)[index].vars;
/**
 * @param {import("../../../web/trace/types.js").Step} step
 * @param {string} name
 */
const text = (step, name) => textOf(vars(step).find((v) => v.name === name)?.value);

check("a bitfield's own value, sign-extended where its type is signed", () => {
    const f = ofKind(vars(stepAt(0)).find((v) => v.name === "f")?.value, "struct");
    assert.deepEqual(
        f.fields.map((field) => [field.name, textOf(field.value)]),
        [
            ["mode", "1"],
            ["count", "5"],
            ["delta", "-3"],
            ["wide", "1000"],
        ],
    );
    assert.deepEqual(
        f.fields.map((field) => [field.bit, field.bits]),
        [
            [0, 2],
            [2, 5],
            [7, 4],
            [11, 12],
        ],
    );
    assert.deepEqual(f.spareBits, [{ offset: 0, bit: 23, bits: 9 }]);
    assert.deepEqual(f.padding, []);
});

check("a bitfield struct's columns say each field's bits and the bits no field uses", () => {
    const model = describeStep(traceMap, stepAt(0), memory);
    const value = ofKind(model.frames[0].vars[0].value, "struct");
    assert.deepEqual(
        value.columns.map((c) => c.bits),
        [":0–1", ":2–6", ":7–10", ":11–22", ":23–31"],
    );
});

check("an enum by its enumerator's name and value, a value with no name by its number", () => {
    assert.equal(text(stepAt(0), "c"), "GREEN (5)");
    assert.equal(text(stepAt(0), "other"), "7");
});

check("a signed or unsigned char that is not printable by its number first; a char as a character", () => {
    assert.equal(text(stepAt(0), "small"), "250 '\\xfa'");
    assert.equal(text(stepAt(0), "letter"), "'A'");
    assert.equal(text(stepAt(0), "newline"), "'\\n'");
});

check("a variable of a block in two pieces is in scope in each piece and not between them", () => {
    assert.deepEqual(
        [0, 1, 2].map((site) => text(stepAt(site), "odd") ?? null),
        ["9", null, "9"],
    );
});

check(
    "a static variable in its function's frame, at its own address, and with the globals while it does not run",
    () => {
        const [, tick] = describe(traceMap, stepAt(3, true), memory);
        assert.deepEqual(
            tick.vars.map((v) => [v.name, v.type, textOf(v.value), v.address]),
            [["counter", "static int", "3", 0x500]],
        );
        const { globals } = describeStore(traceMap, stepAt(0), memory, describe(traceMap, stepAt(0), memory));
        assert.deepEqual(
            globals.map((g) => [g.name, g.type, textOf(g.value)]),
            [["tick::counter", "static int", "3"]],
        );
    },
);

finish();
