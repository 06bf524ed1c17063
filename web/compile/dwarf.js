// Reads DWARF 4's compile units from a module's debug sections, as trees of DIEs.
// The numbers of DWARF's tags, attributes and forms are here; its line tables are read
// by dwarf_lines.js and where things live by dwarf_places.js, both exported from here.
// Its addresses are offsets into the Code section's contents.

import { Reader, customSection } from "./wasm_bytes.js";

/** @typedef {import("./wasm_bytes.js").Section} Section */
/**
 * A debugging information entry: its offset in .debug_info, tag, attributes by number
 * (references made absolute, blocks as bytes, high_pc as an address) and children.
 * @typedef {{ offset: number, tag: number, at: Map<number, any>, children: Die[] }} Die
 */
/**
 * The debug sections that are read; `lists` (.debug_loc) and `ranges` (.debug_ranges)
 * may be missing.
 * @typedef {{ info: Uint8Array, abbrev: Uint8Array, lines: Uint8Array, strings: Uint8Array,
 *             lists: Uint8Array | null, ranges?: Uint8Array | null }} DebugSections
 */
/** @typedef {import("./dwarf_lines.js").LineRow} LineRow */
/** @typedef {import("./dwarf_places.js").Location} Location */
/** @typedef {import("./dwarf_places.js").FrameBase} FrameBase */

export { lineTable } from "./dwarf_lines.js";
export { OP, frameBase, location, rangeList } from "./dwarf_places.js";

/** The tags (DW_TAG_*) that are read. */
export const TAG = {
    compile_unit: 0x11,
    subprogram: 0x2e,
    variable: 0x34,
    formal_parameter: 0x05,
    lexical_block: 0x0b,
    base_type: 0x24,
    pointer_type: 0x0f,
    reference_type: 0x10,
    rvalue_reference_type: 0x42,
    const_type: 0x26,
    volatile_type: 0x35,
    restrict_type: 0x37,
    typedef: 0x16,
    array_type: 0x01,
    subrange_type: 0x21,
    structure_type: 0x13,
    class_type: 0x02,
    union_type: 0x17,
    member: 0x0d,
    enumeration_type: 0x04,
    enumerator: 0x28,
};

/** The attributes (DW_AT_*) that are read. */
export const AT = {
    name: 0x03,
    byte_size: 0x0b,
    encoding: 0x3e,
    type: 0x49,
    count: 0x37,
    upper_bound: 0x2f,
    data_member_location: 0x38,
    location: 0x02,
    frame_base: 0x40,
    low_pc: 0x11,
    high_pc: 0x12,
    decl_file: 0x3a,
    stmt_list: 0x10,
    comp_dir: 0x1b,
    declaration: 0x3c,
    declared_by: 0x47, // a definition's DIE names its declaration
    artificial: 0x34,
    ranges: 0x55,
    const_value: 0x1c,
    // A bitfield's width, and where it starts: DWARF 4 counts from the storage unit's
    // most significant bit (bit_offset, with the unit's byte_size), later DWARF from the
    // record's first bit (data_bit_offset).
    bit_size: 0x0d,
    bit_offset: 0x0c,
    data_bit_offset: 0x6b,
};

/** The forms (DW_FORM_*) of DWARF 4: every one is read, to get past it if nothing else. */
export const FORM = {
    addr: 0x01,
    block2: 0x03,
    block4: 0x04,
    data2: 0x05,
    data4: 0x06,
    data8: 0x07,
    string: 0x08,
    block: 0x09,
    block1: 0x0a,
    data1: 0x0b,
    flag: 0x0c,
    sdata: 0x0d,
    strp: 0x0e,
    udata: 0x0f,
    ref_addr: 0x10,
    ref1: 0x11,
    ref2: 0x12,
    ref4: 0x13,
    ref8: 0x14,
    ref_udata: 0x15,
    indirect: 0x16,
    sec_offset: 0x17,
    exprloc: 0x18,
    flag_present: 0x19,
    ref_sig8: 0x20,
};

/** The base types' encodings (DW_ATE_*). */
export const ATE = { boolean: 0x02, float: 0x04, signed: 0x05, signed_char: 0x06, unsigned: 0x07, unsigned_char: 0x08 };

/**
 * The debug sections of a module built with -g.
 * @param {Uint8Array} bytes
 * @param {Section[]} list
 * @returns {DebugSections}
 */
export function debugSections(bytes, list) {
    const custom = (/** @type {string} */ name) => customSection(bytes, list, name);
    const info = custom(".debug_info"),
        abbrev = custom(".debug_abbrev");
    const lines = custom(".debug_line"),
        strings = custom(".debug_str") ?? new Uint8Array();
    const lists = custom(".debug_loc"),
        ranges = custom(".debug_ranges");
    if (!info || !abbrev || !lines)
        throw new Error("the module has no debug information: compile it with -g and link it at -O0");
    return { info, abbrev, lines, strings, lists, ranges };
}

// The abbreviation table at `offset`: code -> { tag, children, forms: [[attribute, form]] }.
/**
 * @param {Uint8Array} bytes
 * @param {number} offset
 * @returns {Map<number, { tag: number, children: boolean, forms: [number, number][] }>}
 */
function abbreviations(bytes, offset) {
    const table = new Map();
    const r = new Reader(bytes, offset);
    for (let code = r.uleb(); code !== 0; code = r.uleb()) {
        const tag = r.uleb();
        const children = r.u8() === 1;
        /** @type {[number, number][]} */
        const forms = [];
        for (;;) {
            const attribute = r.uleb(),
                form = r.uleb();
            if (attribute === 0 && form === 0) break;
            forms.push([attribute, form]);
        }
        table.set(code, { tag, children, forms });
    }
    return table;
}

// One attribute's value; references are made absolute, blocks are byte arrays.
/**
 * @param {Reader} r
 * @param {number} form
 * @param {number} unit  the offset of the unit's header in .debug_info
 * @param {Uint8Array} strings
 * @returns {number | string | boolean | Uint8Array | null}
 */
function attributeValue(r, form, unit, strings) {
    switch (form) {
        case FORM.addr:
            return r.u32();
        case FORM.data2:
            return r.u16();
        case FORM.data4:
            return r.u32();
        case FORM.data8: {
            const low = r.u32();
            return low + r.u32() * 2 ** 32;
        }
        case FORM.string:
            return r.cstring();
        case FORM.block:
            return r.take(r.uleb());
        case FORM.block1:
            return r.take(r.u8());
        case FORM.block2:
            return r.take(r.u16());
        case FORM.block4:
            return r.take(r.u32());
        case FORM.data1:
            return r.u8();
        case FORM.flag:
            return r.u8() !== 0;
        case FORM.sdata:
            return r.sleb();
        case FORM.strp:
            return new Reader(strings, r.u32()).cstring();
        case FORM.udata:
            return r.uleb();
        case FORM.ref_addr:
            return r.u32();
        case FORM.ref1:
            return unit + r.u8();
        case FORM.ref2:
            return unit + r.u16();
        case FORM.ref4:
            return unit + r.u32();
        case FORM.ref8: {
            const low = r.u32();
            r.u32();
            return unit + low;
        }
        case FORM.ref_udata:
            return unit + r.uleb();
        case FORM.indirect:
            return attributeValue(r, r.uleb(), unit, strings);
        case FORM.sec_offset:
            return r.u32();
        case FORM.exprloc:
            return r.take(r.uleb());
        case FORM.flag_present:
            return true;
        case FORM.ref_sig8:
            r.take(8);
            return null;
        default:
            throw new Error(`DWARF form 0x${form.toString(16)} is not read`);
    }
}

/**
 * The compile units of .debug_info as trees, each with the offset where the next
 * begins.
 * @param {DebugSections} debug
 * @returns {Generator<{ root: Die, end: number }>}
 */
export function* units({ info, abbrev, strings }) {
    for (let offset = 0; offset < info.length;) {
        const r = new Reader(info, offset);
        const length = r.u32();
        const end = offset + 4 + length;
        const version = r.u16();
        if (version !== 4) throw new Error(`DWARF ${version} is not read: build the trace module with -gdwarf-4`);
        const table = abbreviations(abbrev, r.u32());
        r.u8(); // address size, 4
        const unit = offset;
        /** @returns {Die | null} */
        const read = () => {
            const at = r.at;
            const code = r.uleb();
            if (code === 0) return null;
            const entry = table.get(code);
            if (!entry) throw new Error(`DWARF abbreviation ${code} at 0x${at.toString(16)} is not in its table`);
            /** @type {Die} */
            const die = { offset: at, tag: entry.tag, at: new Map(), children: [] };
            for (const [attribute, form] of entry.forms) {
                let value = attributeValue(r, form, unit, strings);
                if (attribute === AT.high_pc && form !== FORM.addr) value += die.at.get(AT.low_pc); // the size of the code, not its end
                die.at.set(attribute, value);
            }
            if (entry.children) for (let child = read(); child; child = read()) die.children.push(child);
            return die;
        };
        yield { root: /** @type {Die} */ (read()), end }; // a unit holds one DIE at least
        offset = end;
    }
}

/**
 * Every DIE of the tree under `root`, by its offset.
 * @param {Die} root
 * @returns {Map<number, Die>}
 */
export function dieIndex(root) {
    /** @type {Map<number, Die>} */
    const dies = new Map();
    const walk = (/** @type {Die} */ die) => {
        dies.set(die.offset, die);
        die.children.forEach(walk);
    };
    walk(root);
    return dies;
}
