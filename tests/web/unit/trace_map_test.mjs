// The trace map written from the small module of trace_fixture.mjs: only the
// program's own files and functions, each variable where its frame or a local holds
// it, the types as C++ spells them, one site a statement after the prologue, the
// constant data and where the stack lies.
//
// Usage: node trace_map_test.mjs
import assert from "node:assert/strict";
import { debugSections } from "../../../web/compile/dwarf.js";
import { traceMap } from "../../../web/compile/trace_map.js";
import { sections } from "../../../web/compile/wasm_bytes.js";
import { check, finish } from "./check.mjs";
import { fixture, ownFile } from "./trace_fixture.mjs";

/**
 * The map of the fixture made with `options`, and its code addresses.
 * @param {object} [options]
 * @param {(path: string) => string | null} [own]
 */
function mapOf(options, own = ownFile) {
    const { bytes, at } = fixture(options);
    const list = sections(bytes);
    return { map: traceMap(bytes, list, debugSections(bytes, list), own), at };
}

const { map, at } = mapOf();
const sum = map.functions[0];
/**
 * sum's variable `name`.
 * @param {string} name
 */
function variable(name) {
    const found = sum.vars.find((v) => v.name === name);
    assert.ok(found, `no variable ${name}`);
    return found;
}

check("the program's files and functions, and none of the library's", () => {
    assert.deepEqual(map.files, ["prog.cpp", "include/prog.hpp"]);
    assert.deepEqual(
        map.functions.map((fn) => [fn.name, map.files[fn.file], fn.low, fn.high, fn.base]),
        [
            ["sum", "prog.cpp", at.sum, at.sumEnd, { local: 1 }],
            ["twice", "include/prog.hpp", at.twice, at.twiceEnd, null],
        ],
    );
});

check("a function's variables, and none that the compiler made", () => {
    assert.deepEqual(
        sum.vars.map(({ type, ...v }) => v),
        [
            { name: "n", frame: 12, param: true },
            { name: "name", frame: 8, param: false },
            { name: "i", frame: 4, param: false, scope: [at.P1, at.P5] },
            { name: "held", local: 0, param: false },
        ],
    );
    assert.deepEqual(map.functions[1].vars, []);
});

check("the types, as C++ writes them", () => {
    /** @param {number | null | undefined} index */
    const type = (index) => map.types[index ?? -1];
    const int = type(variable("n").type);
    assert.deepEqual(int, { kind: "base", size: 4, encoding: "signed", name: "int" });
    const name = type(variable("name").type);
    assert.deepEqual(
        [name.kind, name.size, name.name, type(name.to).name, type(name.to).encoding],
        ["pointer", 4, "const char *const", "const char", "signed_char"],
    );
    const held = type(variable("held").type);
    assert.deepEqual([held.kind, held.name, held.size], ["struct", "Coord", 8], "a typedef is the type it names");
    assert.deepEqual(
        (held.fields ?? []).map((f) => [f.name, type(f.type).name, f.offset]),
        [
            ["x", "int", 0],
            ["y", "int", 4],
        ],
    );
    const [table] = map.globals;
    assert.deepEqual([table.name, table.address], ["table", 1040]);
    const rows = type(table.type),
        row = type(rows.of);
    assert.deepEqual(
        [rows.name, rows.count, rows.size, row.name, row.count, row.size, type(row.of)],
        ["int[3][4]", 3, 48, "int[4]", 4, 16, int],
    );
    assert.equal(new Set(map.types.map((t) => t.name)).size, map.types.length, "each type once");
});

check("one site a statement of the program, from the prologue's end", () => {
    assert.deepEqual(map.sites, [
        { fn: 0, file: 0, line: 2, address: at.P1 },
        { fn: 0, file: 0, line: 3, address: at.P2 },
        { fn: 0, file: 0, line: 4, address: at.P4 },
        { fn: 0, file: 0, line: 5, address: at.P5 },
    ]);
});

check("the constant data and where the memory lies", () => {
    assert.deepEqual(map.constants, [[1024, 1027]], "the active .rodata segments");
    /** @type {[object, object | null][]} */
    const cases = [
        [{}, { data: [1024, 1048], stack: [1048, 65536], heap: 2048 }],
        [{ stackTop: 1000 }, { stack: [0, 1000], data: [1024, 1048], heap: 2048 }],
        [{ exports: false }, null],
    ];
    for (const [options, layout] of cases) assert.deepEqual(mapOf(options).map.layout, layout, JSON.stringify(options));
});

check("a module none of whose files is the program's has an empty map", () => {
    const { map: empty } = mapOf({}, () => null);
    assert.deepEqual([empty.files, empty.functions, empty.globals, empty.types, empty.sites], [[], [], [], [], []]);
});

finish();
