// What the memory view shows of the kinds of variable a learner's own program has,
// under Node: a struct of bitfields, an enum, small numbers in chars, a variable of a
// block whose code lies in two pieces, and a function's static variable, from a small
// hand-made trace map and step.
//
// Usage: node describe_kinds_test.mjs
import assert from "node:assert/strict";
import { describe, describeStore, describeStep } from "../../../web/trace/describe.js";
import { check, finish } from "./check.mjs";

// struct Flags { unsigned mode : 2; unsigned count : 5; int delta : 4; unsigned wide : 12; }
// (bits 23 to 31 unused), enum Colour { RED = 1, GREEN = 5 }, and in tick(), static int counter.
/** @type {import("../../../web/trace/types.js").TraceMap} */
const traceMap = {
    files: ["edits/kinds.cpp"],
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
        {
            name: "main",
            file: 0,
            low: 0,
            high: 100,
            base: { local: 0 },
            vars: [
                { name: "f", type: 2, param: false, frame: 0 },
                { name: "c", type: 3, param: false, frame: 4 },
                { name: "other", type: 3, param: false, frame: 8 },
                { name: "small", type: 4, param: false, frame: 12 },
                { name: "letter", type: 5, param: false, frame: 13 },
                { name: "newline", type: 5, param: false, frame: 14 },
                { name: "odd", type: 0, param: false, frame: 16, scope: [10, 20, 30, 40] },
            ],
        },
        {
            name: "tick",
            file: 0,
            low: 100,
            high: 150,
            base: { local: 0 },
            vars: [{ name: "counter", type: 0, param: false, address: 0x500 }],
        },
    ],
    globals: [{ name: "counter", type: 0, address: 0x500, fn: 1 }],
    sites: [
        { fn: 0, file: 0, line: 5, address: 15 },
        { fn: 0, file: 0, line: 6, address: 25 },
        { fn: 0, file: 0, line: 7, address: 35 },
        { fn: 1, file: 0, line: 2, address: 110 },
    ],
    constants: [],
    layout: null,
};

const bytes = new Uint8Array(20);
const view = new DataView(bytes.buffer);
view.setUint32(0, 1 | (5 << 2) | ((-3 & 0xf) << 7) | (1000 << 11), true);
view.setUint32(4, 5, true);
view.setUint32(8, 7, true);
bytes.set([250, 65, 10], 12);
view.setInt32(16, 9, true);
const all = (size) => new Uint8Array(size).fill(1);
const frame = (fn, base, at = -1) => ({
    fn,
    base,
    at,
    held: null,
    lo: 0,
    bytes,
    written: all(20),
    diff: null,
    wrote: null,
});
const counter = {
    address: 0x500,
    base: 0x500,
    lo: 0,
    bytes: new Uint8Array([3, 0, 0, 0]),
    written: all(4),
    diff: null,
    wrote: null,
};
/**
 * A step at site `site` with main's frame, and tick's above it if `inTick`.
 * @param {number} site
 * @param {boolean} [inTick]
 * @returns {import("../../../web/trace/types.js").Step}
 */
const stepAt = (site, inTick = false) => ({
    number: 1,
    change: 1,
    changed: false,
    site,
    from: -1,
    heap: [],
    globals: [counter],
    frames: inTick ? [frame(0, 1000, 1), frame(1, 900)] : [frame(0, 1000)],
});
const memory = new Uint8Array(0x1000);
const vars = (step, index = 0) => describe(traceMap, step, memory)[index].vars;
/** @typedef {import("../../../web/trace/values.js").Value} Value */
// A value's text, for the kinds that have one (a scalar, a float, a pointer).
/** @param {Value | null | undefined} value */
const textOf = (value) => (value && "text" in value ? value.text : undefined);
const text = (step, name) => textOf(vars(step).find((v) => v.name === name)?.value);
/**
 * A value as the kind that a check expects it to be, which it must be.
 * @template {Value["kind"]} K
 * @param {Value | undefined} value
 * @param {K} kind
 * @returns {Extract<Value, { kind: K }>}
 */
function ofKind(value, kind) {
    assert.equal(value?.kind, kind);
    return /** @type {Extract<Value, { kind: K }>} */ (value);
}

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
    const value = /** @type {any} */ (model.frames[0].vars[0].value);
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
