// Reads DWARF 4 from a module's debug sections: its compile units as trees of DIEs,
// their line tables, and where a variable or a frame lives. The numbers of DWARF's
// tags, attributes, forms and operations that the trace build reads are all here.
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
/**
 * A row of a line table, the file named by its path.
 * @typedef {{ address: number, file: string | null, line: number, stmt: boolean,
 *             prologueEnd: boolean, end: boolean }} LineRow
 */
/** @typedef {{ frame?: number, address?: number, local?: number }} Location  one of the three */
/** @typedef {import("../trace/types.js").FrameBase} FrameBase */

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

/** The operations of location expressions (DW_OP_*) that are read. */
export const OP = { addr: 0x03, fbreg: 0x91, WASM_location: 0xed };

// The line program's standard (DW_LNS_*) and extended (DW_LNE_*) opcodes.
const LNS = {
    copy: 1,
    advance_pc: 2,
    advance_line: 3,
    set_file: 4,
    set_column: 5,
    negate_stmt: 6,
    const_add_pc: 8,
    fixed_advance_pc: 9,
    set_prologue_end: 10,
};
const LNE = { end_sequence: 1, set_address: 2 };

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

/**
 * The line table at `offset` of .debug_line: its file names by number (null first,
 * a relative name joined to its directory, the unit's own being `compDir`), and its
 * rows with file names for numbers, each sequence's end among them.
 * @param {Uint8Array} bytes
 * @param {number} offset
 * @param {string} compDir
 * @returns {{ files: (string | null)[], rows: LineRow[] }}
 */
export function lineTable(bytes, offset, compDir) {
    const r = new Reader(bytes, offset);
    const end = offset + 4 + r.u32();
    const version = r.u16();
    if (version !== 4) throw new Error(`DWARF ${version} line tables are not read`);
    const headerLength = r.u32();
    const programStart = r.at + headerLength;
    const minLength = r.u8();
    r.u8(); // operations a bundle, 1
    const defaultStmt = r.u8() !== 0;
    const lineBase = (r.u8() << 24) >> 24;
    const lineRange = r.u8();
    const opcodeBase = r.u8();
    const argumentCounts = [0];
    for (let i = 1; i < opcodeBase; i++) argumentCounts.push(r.u8());
    const directories = [compDir];
    for (let dir = r.cstring(); dir; dir = r.cstring()) directories.push(dir);
    /** @type {(string | null)[]} */
    const files = [null];
    for (let name = r.cstring(); name; name = r.cstring()) {
        const dir = directories[r.uleb()];
        r.uleb();
        r.uleb();
        files.push(name.startsWith("/") ? name : `${dir}/${name}`);
    }
    r.at = programStart;
    /** @type {LineRow[]} */
    const rows = [];
    const start = () => ({ address: 0, file: 1, line: 1, stmt: defaultStmt, prologueEnd: false });
    let state = start();
    const reset = () => {
        state = start();
    };
    const emit = (/** @type {boolean} */ endSequence) => {
        rows.push({ ...state, file: files[state.file], end: endSequence });
        state.prologueEnd = false;
    };
    while (r.at < end) {
        const op = r.u8();
        if (op >= opcodeBase) {
            const adjusted = op - opcodeBase;
            state.address += Math.floor(adjusted / lineRange) * minLength;
            state.line += lineBase + (adjusted % lineRange);
            emit(false);
        } else if (op === 0) {
            const length = r.uleb();
            const next = r.at + length;
            const sub = r.u8();
            if (sub === LNE.end_sequence) {
                emit(true);
                reset();
            } else if (sub === LNE.set_address) {
                state.address = r.u32();
            }
            r.at = next;
        } else if (op === LNS.copy) {
            emit(false);
        } else if (op === LNS.advance_pc) {
            state.address += r.uleb() * minLength;
        } else if (op === LNS.advance_line) {
            state.line += r.sleb();
        } else if (op === LNS.set_file) {
            state.file = r.uleb();
        } else if (op === LNS.set_column) {
            r.uleb();
        } else if (op === LNS.negate_stmt) {
            state.stmt = !state.stmt;
        } else if (op === LNS.const_add_pc) {
            state.address += Math.floor((255 - opcodeBase) / lineRange) * minLength;
        } else if (op === LNS.fixed_advance_pc) {
            state.address += r.u16();
        } else if (op === LNS.set_prologue_end) {
            state.prologueEnd = true;
        } else {
            for (let i = 0; i < argumentCounts[op]; i++) r.uleb();
        }
    }
    return { files, rows };
}

/**
 * Where a variable lives, from its location attribute: { frame: offset } for
 * DW_OP_fbreg, { address } for DW_OP_addr, { local: N } for an object whose address a
 * wasm local holds (a record returned through a hidden pointer); `lists` is
 * .debug_loc, where a location that changes is listed. Null for any other place.
 * @param {Uint8Array | number | undefined} block
 * @param {Uint8Array | null} [lists]
 * @returns {Location | null}
 */
export function location(block, lists) {
    if (typeof block === "number" && lists) return listedLocation(lists, block);
    if (!(block instanceof Uint8Array)) return null;
    const r = new Reader(block);
    const op = r.u8();
    if (op === OP.fbreg) return { frame: r.sleb() };
    if (op === OP.addr) return { address: r.u32() };
    return null;
}

// The first location of the list at `offset` in .debug_loc, if it is an address in a
// wasm local (DW_OP_WASM_location 0 N): the local holds it wherever the object is named.
/**
 * @param {Uint8Array} lists
 * @param {number} offset
 * @returns {Location | null}
 */
function listedLocation(lists, offset) {
    const r = new Reader(lists, offset);
    for (;;) {
        const start = r.u32(),
            end = r.u32();
        if (start === 0 && end === 0) return null;
        if (start === 0xffffffff) continue; // a new base address
        const expression = r.take(r.u16());
        const e = new Reader(expression);
        if (e.u8() !== OP.WASM_location || e.uleb() !== 0) return null;
        const local = e.uleb();
        return e.at === expression.length ? { local } : null;
    }
}

/**
 * The frame base, from DW_OP_WASM_location: { local: N } or { global: N }; null for
 * any other.
 * @param {Uint8Array | undefined} block
 * @returns {FrameBase | null}
 */
export function frameBase(block) {
    if (!(block instanceof Uint8Array) || block[0] !== OP.WASM_location) return null;
    const r = new Reader(block, 1);
    const kind = r.uleb();
    if (kind === 0) return { local: r.uleb() };
    if (kind === 1) return { global: r.uleb() };
    if (kind === 3) return { global: r.u32() };
    return null;
}

/**
 * The code ranges [[from, to), ...] of the range list at `offset` of .debug_ranges,
 * `base` the unit's base address: a block whose code lies in pieces (a variable of an
 * `if` inside a loop) is described by one.
 * @param {Uint8Array} ranges
 * @param {number} offset
 * @param {number} base
 * @returns {[number, number][]}
 */
export function rangeList(ranges, offset, base = 0) {
    const r = new Reader(ranges, offset);
    /** @type {[number, number][]} */
    const found = [];
    while (r.at + 8 <= ranges.length) {
        const start = r.u32(),
            end = r.u32();
        if (start === 0 && end === 0) break;
        if (start === 0xffffffff)
            base = end; // a new base address
        else if (end > start) found.push([base + start, base + end]);
    }
    return found;
}
