// The DWARF reader on the small module of trace_fixture.mjs: its units as trees, with
// each form's value, references made absolute and high_pc an address; its line table
// row by row; where variables and frames live; and what it does not read.
//
// Usage: node dwarf_test.mjs
import assert from "node:assert/strict";
import {
    AT,
    FORM,
    TAG,
    debugSections,
    dieIndex,
    frameBase,
    lineTable,
    location,
    rangeList,
    units,
} from "../../../web/compile/dwarf.js";
import { sections } from "../../../web/compile/wasm_bytes.js";
import { check, finish } from "./check.mjs";
import { fixture } from "./trace_fixture.mjs";

const { bytes, at } = fixture();
const debug = debugSections(bytes, sections(bytes));
const [own, library] = [...units(debug)].map((unit) => unit.root);
/** @typedef {import("../../../web/compile/dwarf.js").Die} Die */

/**
 * The child of `die` named `name`.
 * @param {Die} die
 * @param {string} name
 * @returns {Die}
 */
function named(die, name) {
    const found = die.children.find((child) => child.at.get(AT.name) === name);
    assert.ok(found, `no DIE named ${name}`);
    return found;
}

// A unit of .debug_info holding one DIE (abbreviation 1), whose attributes 1, 2, ...
// have `forms` and the bytes `values`; `version` is the unit's DWARF version.
/**
 * @param {number[]} forms
 * @param {number[]} values
 * @param {number} [version]
 */
function oneDie(forms, values, version = 4) {
    const abbrev = Uint8Array.from([1, TAG.compile_unit, 0, ...forms.flatMap((form, k) => [k + 1, form]), 0, 0, 0]);
    const rest = [version, 0, 0, 0, 0, 0, 4, 1, ...values];
    return {
        info: Uint8Array.from([rest.length, 0, 0, 0, ...rest]),
        abbrev,
        lines: new Uint8Array(),
        strings: new Uint8Array(),
        lists: null,
    };
}

check("a module without debug sections is not read", () => {
    const { bytes: bare } = fixture({ debug: false });
    assert.throws(() => debugSections(bare, sections(bare)), /no debug information: compile it with -g/);
});

check("the units, the program's and the library's", () => {
    assert.equal(own.tag, TAG.compile_unit);
    assert.equal(own.at.get(AT.name), "prog.cpp", "a strp name, from .debug_str");
    assert.equal(own.at.get(AT.comp_dir), "/src");
    assert.equal(own.at.get(AT.stmt_list), 0);
    assert.deepEqual(
        own.children.map((die) => die.tag),
        [
            TAG.base_type,
            TAG.base_type,
            TAG.const_type,
            TAG.pointer_type,
            TAG.const_type,
            TAG.array_type,
            TAG.structure_type,
            TAG.typedef,
            TAG.variable,
            TAG.subprogram,
            TAG.subprogram,
            TAG.subprogram,
        ],
    );
    assert.equal(library.at.get(AT.name), "/usr/lib/libc/string.c");
    assert.deepEqual(library.children, []);
    assert.ok(library.offset > own.offset);
});

check("each form's value", () => {
    const sum = named(own, "sum");
    assert.equal(sum.at.get(AT.low_pc), at.sum, "addr");
    assert.equal(sum.at.get(AT.high_pc), at.sumEnd, "a data4 high_pc is the code's size, made its end");
    assert.deepEqual([...sum.at.get(AT.frame_base)], [0xed, 0x00, 0x01], "exprloc");
    assert.equal(named(own, "Point").at.get(AT.byte_size), 8, "indirect, as data1");
    assert.equal(named(own, "Point").children[1].at.get(AT.data_member_location), 4, "data2");
    const [count, bound] = own.children[5].children;
    assert.equal(count.at.get(AT.count), 3, "data1");
    assert.equal(bound.at.get(AT.upper_bound), 3, "udata");
    const declaration = named(own, "twice");
    assert.equal(declaration.at.get(AT.declaration), true, "flag_present");
    assert.equal(declaration.at.get(AT.decl_file), 2, "sdata");
    const definition = own.children[own.children.length - 1];
    assert.equal(definition.at.get(AT.high_pc), at.twiceEnd, "an addr high_pc is the end");
    assert.equal(definition.at.get(AT.declared_by), declaration.offset, "ref4, made an offset into .debug_info");
    assert.equal(named(sum, "held").at.get(AT.location), 0, "sec_offset");
});

check("a reference names the DIE at its offset", () => {
    const dies = dieIndex(own);
    let count = 0;
    const walk = (/** @type {import("../../../web/compile/dwarf.js").Die} */ die) => {
        count++;
        assert.equal(dies.get(die.offset), die);
        die.children.forEach(walk);
    };
    walk(own);
    assert.equal(dies.size, count);
    const pointer = own.children[3];
    assert.equal(dies.get(pointer.at.get(AT.type)), own.children[2], "const char * points to const char");
    assert.equal(own.children[2].at.get(AT.type), own.children[1].offset, "const char is char made const");
});

check("only DWARF 4, and only its forms", () => {
    assert.deepEqual(
        [...units(oneDie([FORM.data1, FORM.string], [7, 0x41, 0]))].map((u) => [...u.root.at]),
        [
            [
                [1, 7],
                [2, "A"],
            ],
        ],
    );
    assert.throws(
        () => [...units(oneDie([FORM.data1], [7], 5))],
        /DWARF 5 is not read: build the trace module with -gdwarf-4/,
    );
    assert.throws(() => [...units(oneDie([0x1f], [7]))], /DWARF form 0x1f is not read/);
});

check("the line table, row by row", () => {
    const { files, rows } = lineTable(debug.lines, 0, "/src");
    assert.deepEqual(files, [null, "/src/prog.cpp", "include/prog.hpp", "/usr/include/stdio.h"]);
    const P = "/src/prog.cpp";
    // address, file, line, stmt, prologueEnd, end
    const expected = [
        [at.P0, P, 1, true, false, false],
        [at.P1, P, 2, true, true, false],
        [at.P2, P, 3, true, false, false],
        [at.P3, P, 9, false, false, false],
        [at.P3, "/usr/include/stdio.h", 20, true, false, false],
        [at.P4, P, 7, true, false, false],
        [at.P4, P, 4, true, false, false],
        [at.P5, P, 5, true, false, false],
        [at.P6, P, 0, true, false, false],
        [at.sumEnd, P, 0, true, false, true],
    ];
    assert.deepEqual(
        rows.map((r) => [r.address, r.file, r.line, r.stmt, r.prologueEnd, r.end]),
        expected,
    );
});

check("where a variable lives", () => {
    const fbreg = (/** @type {number} */ n) => Uint8Array.from([0x91, ...(n < 0 ? [n & 0x7f] : [n])]);
    const lists = debug.lists;
    // A list whose first place is a wasm global, not a local; and one with no place.
    const otherPlace = Uint8Array.from([1, 0, 0, 0, 9, 0, 0, 0, 3, 0, 0xed, 0x01, 0x00, 0, 0, 0, 0, 0, 0, 0, 0]);
    const none = new Uint8Array(8);
    /** @type {[Uint8Array | number | undefined, Uint8Array | null, object | null][]} */
    const cases = [
        [fbreg(12), null, { frame: 12 }],
        [fbreg(-20), null, { frame: -20 }],
        [Uint8Array.from([0x03, 0x10, 0x04, 0, 0]), null, { address: 1040 }],
        [Uint8Array.from([0x9c]), null, null],
        [undefined, lists, null],
        [0, null, null],
        [0, lists, { local: 0 }],
        [0, otherPlace, null],
        [0, none, null],
    ];
    for (const [block, lists_, expected] of cases) assert.deepEqual(location(block, lists_), expected, `${block}`);
    assert.deepEqual(location(named(named(own, "sum"), "held").at.get(AT.location), lists), { local: 0 });
});

check("where a frame's base is", () => {
    /** @type {[number[] | undefined, object | null][]} */
    const cases = [
        [[0xed, 0x00, 0x01], { local: 1 }],
        [[0xed, 0x01, 0x05], { global: 5 }],
        [[0xed, 0x03, 7, 0, 0, 0], { global: 7 }],
        [[0xed, 0x02, 0x00], null],
        [[0x91, 0x00], null],
        [undefined, null],
    ];
    for (const [block, expected] of cases)
        assert.deepEqual(frameBase(block ? Uint8Array.from(block) : undefined), expected, `${block}`);
});

check("a range list: its ranges from the unit's base, a new base, its end", () => {
    const words = (/** @type {number[]} */ ...values) => new Uint8Array(new Uint32Array(values).buffer);
    // [0x10, 0x20) and [0x30, 0x34) from base 0x100, then base 0x1000 and [0x1004, 0x1008), the end; another list after it.
    const list = words(0x10, 0x20, 0x30, 0x34, 0xffffffff, 0x1000, 4, 8, 0, 0, 1, 2);
    assert.deepEqual(rangeList(list, 0, 0x100), [
        [0x110, 0x120],
        [0x130, 0x134],
        [0x1004, 0x1008],
    ]);
    assert.deepEqual(rangeList(list, 40), [[1, 2]], "a list read from its own offset");
});

finish();
