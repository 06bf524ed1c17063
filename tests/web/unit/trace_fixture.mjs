// A small module of the trace build's kind, assembled here byte by byte so that the
// trace build's parts are tested under Node without a compiler: what clang would make
// at -O0 -gdwarf-4 of a file /src/prog.cpp holding
//
//     int table[3][4];                      // and constant data "hi", a global's 8 bytes
//     int sum(int n) {                      // line 1: the prologue sets the frame base
//         int i = 0;                        // line 2
//         while (i < n)                     // line 3: a loop, back here each pass
//             i = i + 1;                    // line 4
//         return i;                         // line 5
//     }
//     int twice(int n) { return n + n; }    // declared in include/prog.hpp, no lines
//
// with `sum`'s frame base in local 1, a record held in local 0 and a variable that the
// compiler made (artificial, as a variable-length array's length is), and a second unit
// from the C library that is not the program's. Its imports are env.memory, env.other
// and trace.line, so that the hook is function 1 and sum and twice are 2 and 3.

/** The byte of each DWARF constant the fixture writes, by name. */
const TAG = {
    compile_unit: 0x11,
    base_type: 0x24,
    pointer_type: 0x0f,
    const_type: 0x26,
    array_type: 0x01,
    subrange_type: 0x21,
    structure_type: 0x13,
    member: 0x0d,
    typedef: 0x16,
    variable: 0x34,
    subprogram: 0x2e,
    formal_parameter: 0x05,
    lexical_block: 0x0b,
};
const AT = {
    name: 0x03,
    comp_dir: 0x1b,
    stmt_list: 0x10,
    byte_size: 0x0b,
    encoding: 0x3e,
    type: 0x49,
    count: 0x37,
    upper_bound: 0x2f,
    data_member_location: 0x38,
    location: 0x02,
    low_pc: 0x11,
    high_pc: 0x12,
    frame_base: 0x40,
    decl_file: 0x3a,
    declaration: 0x3c,
    declared_by: 0x47,
    artificial: 0x34,
};
const FORM = {
    addr: 0x01,
    data1: 0x0b,
    data2: 0x05,
    data4: 0x06,
    string: 0x08,
    strp: 0x0e,
    udata: 0x0f,
    sdata: 0x0d,
    ref4: 0x13,
    sec_offset: 0x17,
    exprloc: 0x18,
    flag_present: 0x19,
    indirect: 0x16,
};

/**
 * @param {number} value
 * @returns {number[]}
 */
export function uleb(value) {
    const out = [];
    do {
        out.push((value & 0x7f) | (value >= 0x80 ? 0x80 : 0));
        value = Math.floor(value / 128);
    } while (value);
    return out;
}

/**
 * @param {number} value
 * @returns {number[]}
 */
export function sleb(value) {
    const out = [];
    for (;;) {
        const byte = value & 0x7f;
        value = Math.floor(value / 128);
        const done = (value === 0 && !(byte & 0x40)) || (value === -1 && byte & 0x40);
        out.push(done ? byte : byte | 0x80);
        if (done) return out;
    }
}

const u16 = (/** @type {number} */ v) => [v & 0xff, v >> 8];
const u32 = (/** @type {number} */ v) => [v & 0xff, (v >> 8) & 0xff, (v >> 16) & 0xff, (v >>> 24) & 0xff];
const utf8 = (/** @type {string} */ text) => [...new TextEncoder().encode(text)];
const cstring = (/** @type {string} */ text) => [...utf8(text), 0];
const name = (/** @type {string} */ text) => [...uleb(utf8(text).length), ...utf8(text)];
const vec = (/** @type {(number | number[])[]} */ items) => [...uleb(items.length), ...items.flat()];
const section = (/** @type {number} */ id, /** @type {number[]} */ contents) => [
    id,
    ...uleb(contents.length),
    ...contents,
];
const custom = (/** @type {string} */ title, /** @type {number[]} */ contents) =>
    section(0, [...name(title), ...contents]);

// The code of sum, its marks the offsets into the body where its statements begin.
/** @type {[string, ...number[]][]} */
const SUM = [
    ["P0", 0x23, 0x00, 0x41, 0x10, 0x6b, 0x21, 0x01], // frame base = stack pointer - 16
    ["P1", 0x41, 0x00, 0x21, 0x02], // i = 0
    ["P2", 0x02, 0x40, 0x03, 0x40], // block, loop
    ["P3", 0x20, 0x02, 0x20, 0x00, 0x4e, 0x0d, 0x01], // i >= n: out
    ["P4", 0x20, 0x02, 0x41, 0x01, 0x6a, 0x21, 0x02, 0x0c, 0x00, 0x0b, 0x0b], // i = i + 1
    ["P5", 0x20, 0x02], // return i
    ["P6", 0x0b],
];
const TWICE = [0x20, 0x00, 0x20, 0x00, 0x6a, 0x0b];

/**
 * The Code section's contents, and the offsets into them (DWARF's addresses) of sum's
 * and twice's bodies and of sum's marks.
 * @returns {{ code: number[], at: Record<string, number> }}
 */
function codeSection() {
    const sumLocals = [0x01, 0x02, 0x7f]; // two i32: the frame base and i
    const sumBody = [...sumLocals, ...SUM.flatMap(([, ...bytes]) => bytes)];
    const twiceBody = [0x00, ...TWICE];
    const code = [...uleb(2), ...uleb(sumBody.length), ...sumBody, ...uleb(twiceBody.length), ...twiceBody];
    /** @type {Record<string, number>} */
    const at = { sum: 1 + uleb(sumBody.length).length };
    at.sumEnd = at.sum + sumBody.length;
    let offset = at.sum + sumLocals.length;
    at.sumCode = offset;
    for (const [mark, ...bytes] of SUM) {
        at[mark] = offset;
        offset += bytes.length;
    }
    at.twice = at.sumEnd + uleb(twiceBody.length).length;
    at.twiceEnd = at.twice + twiceBody.length;
    return { code, at };
}

// .debug_abbrev's entries: code -> [tag, children, [attribute, form]...].
/** @type {Record<number, [number, number, ...[number, number][]]>} */
const ABBREVIATIONS = {
    1: [TAG.compile_unit, 1, [AT.name, FORM.strp], [AT.comp_dir, FORM.string], [AT.stmt_list, FORM.sec_offset]],
    2: [TAG.base_type, 0, [AT.name, FORM.string], [AT.byte_size, FORM.data1], [AT.encoding, FORM.data1]],
    3: [TAG.const_type, 0, [AT.type, FORM.ref4]],
    4: [TAG.pointer_type, 0, [AT.type, FORM.ref4]],
    5: [TAG.array_type, 1, [AT.type, FORM.ref4]],
    6: [TAG.subrange_type, 0, [AT.count, FORM.data1]],
    7: [TAG.subrange_type, 0, [AT.upper_bound, FORM.udata]],
    8: [TAG.structure_type, 1, [AT.name, FORM.strp], [AT.byte_size, FORM.indirect]],
    9: [TAG.member, 0, [AT.name, FORM.string], [AT.type, FORM.ref4], [AT.data_member_location, FORM.data2]],
    10: [TAG.typedef, 0, [AT.name, FORM.string], [AT.type, FORM.ref4]],
    11: [TAG.variable, 0, [AT.name, FORM.string], [AT.type, FORM.ref4], [AT.location, FORM.exprloc]],
    12: [
        TAG.subprogram,
        1,
        [AT.low_pc, FORM.addr],
        [AT.high_pc, FORM.data4],
        [AT.frame_base, FORM.exprloc],
        [AT.name, FORM.strp],
        [AT.decl_file, FORM.data1],
    ],
    13: [TAG.formal_parameter, 0, [AT.name, FORM.string], [AT.type, FORM.ref4], [AT.location, FORM.exprloc]],
    14: [TAG.lexical_block, 1, [AT.low_pc, FORM.addr], [AT.high_pc, FORM.data4]],
    15: [TAG.variable, 0, [AT.name, FORM.string], [AT.type, FORM.ref4], [AT.location, FORM.sec_offset]],
    16: [TAG.variable, 0, [AT.name, FORM.string], [AT.type, FORM.ref4]],
    17: [TAG.subprogram, 0, [AT.name, FORM.string], [AT.decl_file, FORM.sdata], [AT.declaration, FORM.flag_present]],
    18: [TAG.subprogram, 0, [AT.low_pc, FORM.addr], [AT.high_pc, FORM.addr], [AT.declared_by, FORM.ref4]],
    19: [TAG.compile_unit, 0, [AT.name, FORM.string]],
    20: [
        TAG.variable,
        0,
        [AT.name, FORM.string],
        [AT.type, FORM.ref4],
        [AT.location, FORM.exprloc],
        [AT.artificial, FORM.flag_present],
    ],
};

function abbrevSection() {
    const out = [];
    for (const [code, [tag, children, ...forms]] of Object.entries(ABBREVIATIONS))
        out.push(
            ...uleb(Number(code)),
            ...uleb(tag),
            children,
            ...forms.flatMap(([a, f]) => [...uleb(a), ...uleb(f)]),
            0,
            0,
        );
    return [...out, 0];
}

// A DIE: [label, code, values in the order of its abbreviation's forms, children?].
// A reference is the label of the DIE it names; an indirect value is [form, value].
/**
 * A DIE's value, of the kind its form takes: a number, a string (a text, or the label
 * that a reference names), an expression's bytes, or an indirect [form, value].
 * @typedef {number | string | number[] | [number, number]} DieValue
 * @typedef {[string, number, DieValue[], Die[]?]} Die
 */
/**
 * @param {Record<string, number>} at
 * @returns {Die}
 */
function dieTree(at) {
    const fbreg = (/** @type {number} */ offset) => [0x91, ...sleb(offset)];
    return [
        "cu",
        1,
        ["prog.cpp", "/src", 0],
        [
            ["int", 2, ["int", 4, 0x05]],
            ["char", 2, ["char", 1, 0x06]],
            ["const char", 3, ["char"]],
            ["const char *", 4, ["const char"]],
            ["const char *const", 3, ["const char *"]],
            [
                "table type",
                5,
                ["int"],
                [
                    ["", 6, [3]],
                    ["", 7, [3]],
                ],
            ],
            [
                "Point",
                8,
                ["Point", [FORM.data1, 8]],
                [
                    ["", 9, ["x", "int", 0]],
                    ["", 9, ["y", "int", 4]],
                ],
            ],
            ["Coord", 10, ["Coord", "Point"]],
            ["", 11, ["table", "table type", [0x03, ...u32(1040)]]],
            [
                "",
                12,
                [at.sum, at.sumEnd - at.sum, [0xed, 0x00, 0x01], "sum", 1],
                [
                    ["", 13, ["n", "int", fbreg(12)]],
                    ["", 11, ["name", "const char *const", fbreg(8)]],
                    ["", 14, [at.P1, at.P5 - at.P1], [["", 11, ["i", "int", fbreg(4)]]]],
                    ["", 15, ["held", "Coord", 0]],
                    ["", 16, ["gone", "int"]],
                    ["", 20, ["__vla_expr0", "int", fbreg(16)]],
                ],
            ],
            ["twice decl", 17, ["twice", 2]],
            ["", 18, [at.twice, at.twiceEnd, "twice decl"]],
        ],
    ];
}

// .debug_info's bytes for the fixture's units, and the strings that strp names.
/** @param {Record<string, number>} at */
function infoSection(at) {
    /** @type {number[]} */
    const strings = [];
    const strp = (/** @type {string} */ text) => {
        const offset = strings.length;
        strings.push(...cstring(text));
        return offset;
    };
    const labels = new Map();
    /**
     * @param {Die} tree
     * @param {number} unitStart
     * @param {number[]} out
     */
    const encode = (tree, unitStart, out) => {
        const [label, code, values, children] = tree;
        if (label) labels.set(label, out.length - unitStart);
        out.push(...uleb(code));
        const forms = /** @type {[number, number][]} */ (ABBREVIATIONS[code].slice(2)).map(([, form]) => form);
        // Each form takes the kind of value that the fixture gives it.
        /**
         * @param {number} form
         * @param {any} v
         * @returns {number[]}
         */
        const value = (form, v) => {
            switch (form) {
                case FORM.addr:
                case FORM.data4:
                case FORM.sec_offset:
                    return u32(v);
                case FORM.data1:
                    return [v];
                case FORM.data2:
                    return u16(v);
                case FORM.udata:
                    return uleb(v);
                case FORM.sdata:
                    return sleb(v);
                case FORM.string:
                    return cstring(v);
                case FORM.strp:
                    return u32(strp(v));
                case FORM.ref4:
                    return u32(labels.get(v) ?? 0);
                case FORM.exprloc:
                    return [...uleb(v.length), ...v];
                case FORM.flag_present:
                    return [];
                case FORM.indirect:
                    return [...uleb(v[0]), ...value(v[0], v[1])];
            }
            throw new Error(`the fixture writes no form ${form}`);
        };
        forms.forEach((form, k) => out.push(...value(form, values[k])));
        if (children) {
            for (const child of children) encode(child, unitStart, out);
            out.push(0);
        }
    };
    const unit = (/** @type {Die} */ tree) => {
        const out = [0, 0, 0, 0, ...u16(4), ...u32(0), 4];
        encode(tree, 0, out);
        out.splice(0, 4, ...u32(out.length - 4));
        return out;
    };
    unit(dieTree(at)); // once to learn the labels' offsets, which a reference needs
    strings.length = 0;
    const own = unit(dieTree(at));
    const library = unit(["", 19, ["/usr/lib/libc/string.c"]]);
    return { info: [...own, ...library], strings };
}

// The line table of prog.cpp: its rows are those that the tests expect, and some that
// are no site (the prologue, a row that is no statement, another file's, line 0).
/** @param {Record<string, number>} at */
function lineSection(at) {
    const lineBase = -5,
        lineRange = 14,
        opcodeBase = 13;
    const header = [
        1,
        1,
        1,
        lineBase & 0xff,
        lineRange,
        opcodeBase,
        0,
        1,
        1,
        1,
        1,
        0,
        0,
        0,
        1,
        0,
        0,
        1,
        ...cstring("include"),
        0,
        ...cstring("prog.cpp"),
        0,
        0,
        0,
        ...cstring("prog.hpp"),
        1,
        0,
        0,
        ...cstring("/usr/include/stdio.h"),
        0,
        0,
        0,
        0,
    ];
    let address = at.P0,
        line = 1;
    const to = (/** @type {string} */ mark) => {
        const step = at[mark] - address;
        address = at[mark];
        return [2, ...uleb(step)];
    };
    const lineTo = (/** @type {number} */ n) => {
        const step = n - line;
        line = n;
        return [3, ...sleb(step)];
    };
    const fixed = (/** @type {string} */ mark) => {
        const step = at[mark] - address;
        address = at[mark];
        return [9, ...u16(step)];
    };
    // A special opcode moves the address by `addressStep` and the line by `lineStep`, and adds a row.
    const special = (/** @type {number} */ addressStep, /** @type {number} */ lineStep) => {
        address += addressStep;
        line += lineStep;
        return [lineStep - lineBase + lineRange * addressStep + opcodeBase];
    };
    const program = [
        0,
        5,
        2,
        ...u32(at.P0),
        1, // line 1 at the prologue
        ...to("P1"),
        ...lineTo(2),
        10,
        1, // the prologue's end
        ...to("P2"),
        ...lineTo(3),
        1,
        ...to("P3"),
        ...lineTo(9),
        6,
        1,
        6, // no statement
        4,
        3,
        ...lineTo(20),
        1,
        4,
        1, // another file's
        ...lineTo(5),
        ...special(at.P4 - at.P3, 2), // line 7, then 4, at one address
        ...lineTo(4),
        1,
        ...to("P5"),
        ...lineTo(5),
        1,
        ...fixed("P6"),
        ...lineTo(0),
        1, // line 0
        ...to("sumEnd"),
        0,
        1,
        1,
    ];
    const rest = [...u16(4), ...u32(header.length), ...header, ...program];
    return [...u32(rest.length), ...rest];
}

/**
 * The fixture module, with the globals and data that the map's layout comes from; the
 * stack pointer starts at `stackTop` (below the data: the stack first), and the
 * linker's __data_end and __heap_base are exported unless `exports` is false.
 * @param {{ stackTop?: number, exports?: boolean, debug?: boolean, hook?: boolean }} [options]
 * @returns {{ bytes: Uint8Array, at: Record<string, number> }}
 */
export function fixture({ stackTop = 65536, exports = true, debug = true, hook = true } = {}) {
    const { code, at } = codeSection();
    const { info, strings } = infoSection(at);
    const global = (/** @type {number} */ mutable, /** @type {number} */ value) => [
        0x7f,
        mutable,
        0x41,
        ...sleb(value),
        0x0b,
    ];
    const active = (/** @type {number} */ offset, /** @type {number[]} */ bytes) => [
        0x00,
        0x41,
        ...sleb(offset),
        0x0b,
        ...uleb(bytes.length),
        ...bytes,
    ];
    // The location list of `held`: a base address, then local 0 over sum's statements.
    const loc = [
        ...u32(0xffffffff),
        ...u32(0),
        ...u32(at.P1),
        ...u32(at.P6),
        ...u16(3),
        0xed,
        0x00,
        0x00,
        ...u32(0),
        ...u32(0),
    ];
    const bytes = [
        0x00,
        0x61,
        0x73,
        0x6d,
        0x01,
        0x00,
        0x00,
        0x00,
        ...section(
            1,
            vec([
                [0x60, 2, 0x7f, 0x7f, 0],
                [0x60, 1, 0x7f, 1, 0x7f],
            ]),
        ),
        ...section(
            2,
            vec([
                [...name("env"), ...name("memory"), 0x02, 0x00, 0x01],
                [...name("env"), ...name("other"), 0x00, 0x00],
                [...name(hook ? "trace" : "env"), ...name(hook ? "line" : "more"), 0x00, 0x00],
            ]),
        ),
        ...section(3, vec([[1], [1]])),
        ...section(6, vec([global(1, stackTop), global(0, 1048), global(0, 2048)])),
        ...section(
            7,
            vec([
                [...name("sum"), 0x00, 2],
                [...name("twice"), 0x00, 3],
                ...(exports
                    ? [
                          [...name("__data_end"), 0x03, 1],
                          [...name("__heap_base"), 0x03, 2],
                      ]
                    : []),
            ]),
        ),
        ...section(12, uleb(3)),
        ...section(10, code),
        ...section(
            11,
            vec([
                active(1024, cstring("hi")),
                active(1040, [1, 0, 0, 0, 2, 0, 0, 0]),
                [0x01, ...uleb(2), ...utf8("ab")],
            ]),
        ),
        ...(debug
            ? [
                  ...custom(".debug_abbrev", abbrevSection()),
                  ...custom(".debug_info", info),
                  ...custom(".debug_str", strings),
                  ...custom(".debug_line", lineSection(at)),
                  ...custom(".debug_loc", loc),
              ]
            : []),
        ...custom("name", [
            1,
            ...((s) => [...uleb(s.length), ...s])(
                vec([
                    [2, ...name("sum")],
                    [3, ...name("twice")],
                ]),
            ),
            9,
            ...((s) => [...uleb(s.length), ...s])(
                vec([
                    [0, ...name(".rodata.str1.1")],
                    [1, ...name(".data")],
                    [2, ...name(".rodata.passive")],
                ]),
            ),
        ]),
    ];
    return { bytes: Uint8Array.from(bytes), at };
}

/**
 * The path that the map shows for a file of the fixture's program, null for others.
 * @param {string} path
 * @returns {string | null}
 */
export const ownFile = (path) => (path.startsWith("/src/") ? path.slice("/src/".length) : null);
