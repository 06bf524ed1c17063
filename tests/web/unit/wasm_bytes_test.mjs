// A module's bytes as the trace build reads them: LEB128 numbers both ways, the
// sections of the small module in trace_fixture.mjs, its imports, globals, exports
// and data segments.
//
// Usage: node wasm_bytes_test.mjs
import assert from "node:assert/strict";
import {
    Reader,
    customSection,
    dataSegmentNames,
    dataSegments,
    exportedGlobals,
    globalsOf,
    importedFunction,
    sections,
    sleb,
    uleb,
} from "../../../web/compile/wasm_bytes.js";
import { check, finish } from "./check.mjs";
import { fixture } from "./trace_fixture.mjs";

const { bytes } = fixture();
const list = sections(bytes);
const EMPTY = Uint8Array.from([0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00]);

check("unsigned LEB128 written and read back", () => {
    /** @type {[number, number[] | null][]} */
    const cases = [
        [0, [0]],
        [127, [0x7f]],
        [128, [0x80, 0x01]],
        [624485, [0xe5, 0x8e, 0x26]],
        [2 ** 32 - 1, [0xff, 0xff, 0xff, 0xff, 0x0f]],
        [2 ** 40, null],
    ];
    for (const [value, encoded] of cases) {
        const out = uleb(value);
        if (encoded) assert.deepEqual(out, encoded, `${value}`);
        const r = new Reader(Uint8Array.from([...out, 0x55]));
        assert.equal(r.uleb(), value);
        assert.equal(r.at, out.length, `${value} ends where it was written`);
    }
});

check("signed LEB128 written and read back", () => {
    /** @type {[number, number[] | null][]} */
    const cases = [
        [0, [0]],
        [-1, [0x7f]],
        [63, [0x3f]],
        [64, [0xc0, 0x00]],
        [-64, [0x40]],
        [-65, [0xbf, 0x7f]],
        [-123456, [0xc0, 0xbb, 0x78]],
        [2 ** 31 - 1, null],
        [-(2 ** 31), null],
    ];
    for (const [value, encoded] of cases) {
        const out = sleb(value);
        if (encoded) assert.deepEqual(out, encoded, `${value}`);
        const r = new Reader(Uint8Array.from([...out, 0x55]));
        assert.equal(r.sleb(), value);
        assert.equal(r.at, out.length, `${value} ends where it was written`);
    }
});

check("fixed-size numbers are little-endian, strings end at a NUL", () => {
    const r = new Reader(Uint8Array.from([0x34, 0x12, 0x78, 0x56, 0x34, 0xf2, 0x68, 0x69, 0, 2, 0x6f, 0x6b]));
    assert.equal(r.u16(), 0x1234);
    assert.equal(r.u32(), 0xf2345678);
    assert.equal(r.cstring(), "hi");
    assert.equal(r.name(), "ok");
    assert.equal(r.at, 12);
});

check("the sections in order, a custom one by its name", () => {
    assert.deepEqual(
        list.map((s) => s.id),
        [1, 2, 3, 6, 7, 12, 10, 11, 0, 0, 0, 0, 0, 0],
    );
    assert.deepEqual(
        list.filter((s) => s.id === 0).map((s) => s.name),
        [".debug_abbrev", ".debug_info", ".debug_str", ".debug_line", ".debug_loc", "name"],
    );
    assert.equal(list[list.length - 1].end, bytes.length);
    for (const [a, b] of list.slice(1).map((s, k) => [list[k], s]))
        assert.ok(a.end < b.start, "each section after the one before");
    const strings = customSection(bytes, list, ".debug_str");
    assert.ok(strings);
    assert.equal(new TextDecoder().decode(strings.subarray(0, 9)), "prog.cpp\0");
    assert.equal(customSection(bytes, list, ".debug_ranges"), null);
    assert.deepEqual(sections(EMPTY), []);
    assert.throws(() => sections(Uint8Array.from([0x7f, 0x45, 0x4c, 0x46])), /not a WebAssembly module/);
});

check("an imported function's index counts the functions imported before it", () => {
    /** @type {[string, string, number][]} */
    const cases = [
        ["trace", "line", 1],
        ["env", "other", 0],
        ["env", "memory", -1],
        ["trace", "bounds", -1],
    ];
    for (const [module, name, index] of cases)
        assert.equal(importedFunction(bytes, list, module, name), index, `${module}.${name}`);
    assert.equal(importedFunction(EMPTY, [], "trace", "line"), -1);
});

check("globals, exported globals and data segments", () => {
    assert.deepEqual(globalsOf(bytes, list), [
        { mutable: true, value: 65536 },
        { mutable: false, value: 1048 },
        { mutable: false, value: 2048 },
    ]);
    assert.deepEqual(
        [...exportedGlobals(bytes, list)],
        [
            ["__data_end", 1],
            ["__heap_base", 2],
        ],
    );
    assert.deepEqual(dataSegments(bytes, list), [
        { offset: 1024, size: 3 },
        { offset: 1040, size: 8 },
        { offset: null, size: 2 },
    ]);
    assert.deepEqual(dataSegmentNames(bytes, list), [
        [0, ".rodata.str1.1"],
        [1, ".data"],
        [2, ".rodata.passive"],
    ]);
    for (const read of [globalsOf, dataSegments, dataSegmentNames])
        assert.deepEqual(read(EMPTY, []), [], `${read.name} of a module without its section`);
    assert.equal(exportedGlobals(EMPTY, []).size, 0);
});

finish();
