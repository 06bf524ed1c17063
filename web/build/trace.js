// The trace build of a program: from a module compiled at -O0 -g, a map of what its
// memory holds (functions, their variables with types and frame offsets, its
// statement sites) and the same module with a call to the imported hook
// trace.line(frame_base, site) before each site, its debug sections dropped. Plain
// JavaScript without the DOM, so that it runs under Node when building and in a
// worker of the page.
//
// The module must import trace.line (the trace build links a file that calls it), so
// that adding the calls changes no function's index. DWARF 4 is read: its addresses
// are offsets into the Code section's contents.

const DW = {
    // tags
    compile_unit: 0x11, subprogram: 0x2e, variable: 0x34, formal_parameter: 0x05,
    lexical_block: 0x0b, base_type: 0x24, pointer_type: 0x0f, reference_type: 0x10,
    rvalue_reference_type: 0x42, const_type: 0x26, volatile_type: 0x35, restrict_type: 0x37,
    typedef: 0x16, array_type: 0x01, subrange_type: 0x21, structure_type: 0x13,
    class_type: 0x02, union_type: 0x17, member: 0x0d, enumeration_type: 0x04,
    // attributes
    name: 0x03, byte_size: 0x0b, encoding: 0x3e, type: 0x49, count: 0x37, upper_bound: 0x2f,
    data_member_location: 0x38, location: 0x02, frame_base: 0x40, low_pc: 0x11,
    high_pc: 0x12, decl_file: 0x3a, stmt_list: 0x10, comp_dir: 0x1b,
    declaration: 0x3c, declared_by: 0x47,  // a definition's DIE names its declaration
};
const ENCODINGS = { 0x02: "bool", 0x04: "float", 0x05: "signed", 0x06: "signed_char", 0x07: "unsigned", 0x08: "unsigned_char" };

// A cursor over bytes, with the readings that wasm and DWARF use.
class Reader {
    constructor(bytes, at = 0) {
        this.bytes = bytes;
        this.at = at;
    }
    u8() { return this.bytes[this.at++]; }
    u16() { return this.u8() | (this.u8() << 8); }
    u32() { return (this.u16() | (this.u16() << 16)) >>> 0; }
    uleb() { return this.leb(false); }
    sleb() { return this.leb(true); }
    // A LEB128 number, signed or not.
    leb(signed) {
        let value = 0, shift = 0, byte;
        do {
            byte = this.u8();
            value += (byte & 0x7f) * 2 ** shift;
            shift += 7;
        } while (byte & 0x80);
        return signed && byte & 0x40 ? value - 2 ** shift : value;
    }
    cstring() {
        const end = this.bytes.indexOf(0, this.at);
        const text = new TextDecoder().decode(this.bytes.subarray(this.at, end));
        this.at = end + 1;
        return text;
    }
    take(n) {
        const part = this.bytes.subarray(this.at, this.at + n);
        this.at += n;
        return part;
    }
}

function uleb(value) {
    const out = [];
    do {
        let byte = value & 0x7f;
        value = Math.floor(value / 128);
        if (value)
            byte |= 0x80;
        out.push(byte);
    } while (value);
    return out;
}

function sleb(value) {
    const out = [];
    for (;;) {
        const byte = value & 0x7f;
        value = Math.floor(value / 128);
        if ((value === 0 && !(byte & 0x40)) || (value === -1 && byte & 0x40)) {
            out.push(byte);
            return out;
        }
        out.push(byte | 0x80);
    }
}

// The module's sections: [{ id, name, start, end }] with the contents' bounds.
function sections(bytes) {
    if (bytes[0] !== 0 || bytes[1] !== 0x61 || bytes[2] !== 0x73 || bytes[3] !== 0x6d)
        throw new Error("not a WebAssembly module");
    const list = [];
    const r = new Reader(bytes, 8);
    while (r.at < bytes.length) {
        const id = r.u8();
        const size = r.uleb();
        const start = r.at;
        let name = "";
        if (id === 0) {
            const length = r.uleb();
            name = new TextDecoder().decode(r.take(length));
        }
        list.push({ id, name, start, contentStart: r.at, end: start + size });
        r.at = start + size;
    }
    return list;
}

// The index of the imported function module.name, and the number of imported functions.
function importedFunction(bytes, section, module, name) {
    const r = new Reader(bytes, section.start);
    let functions = 0, found = -1;
    for (let count = r.uleb(); count > 0; count--) {
        const text = () => new TextDecoder().decode(r.take(r.uleb()));
        const from = text(), field = text(), kind = r.u8();
        if (kind === 0) {
            if (from === module && field === name)
                found = functions;
            functions++;
            r.uleb();
        } else if (kind === 1) {
            r.u8();
            const flags = r.u8();
            r.uleb();
            if (flags & 1) r.uleb();
        } else if (kind === 2) {
            const flags = r.u8();
            r.uleb();
            if (flags & 1) r.uleb();
        } else {
            r.u8();
            r.u8();
        }
    }
    return found;
}

// The abbreviation table at `offset`: code -> { tag, children, forms: [[attribute, form]] }.
function abbreviations(bytes, offset) {
    const table = new Map();
    const r = new Reader(bytes, offset);
    for (let code = r.uleb(); code !== 0; code = r.uleb()) {
        const tag = r.uleb();
        const children = r.u8() === 1;
        const forms = [];
        for (;;) {
            const attribute = r.uleb(), form = r.uleb();
            if (attribute === 0 && form === 0)
                break;
            forms.push([attribute, form]);
        }
        table.set(code, { tag, children, forms });
    }
    return table;
}

// One attribute's value; references are made absolute, blocks are byte arrays.
function attributeValue(r, form, unit, strings) {
    switch (form) {
    case 0x01: return r.u32();                         // addr
    case 0x05: return r.u16();                         // data2
    case 0x06: return r.u32();                         // data4
    case 0x07: { const low = r.u32(); return low + r.u32() * 2 ** 32; }  // data8
    case 0x08: return r.cstring();                     // string
    case 0x09: return r.take(r.uleb());                // block
    case 0x0a: return r.take(r.u8());                  // block1
    case 0x03: return r.take(r.u16());                 // block2
    case 0x04: return r.take(r.u32());                 // block4
    case 0x0b: return r.u8();                          // data1
    case 0x0c: return r.u8() !== 0;                    // flag
    case 0x0d: return r.sleb();                        // sdata
    case 0x0e: return new Reader(strings, r.u32()).cstring();  // strp
    case 0x0f: return r.uleb();                        // udata
    case 0x10: return r.u32();                         // ref_addr
    case 0x11: return unit + r.u8();                   // ref1
    case 0x12: return unit + r.u16();                  // ref2
    case 0x13: return unit + r.u32();                  // ref4
    case 0x14: { const low = r.u32(); r.u32(); return unit + low; }  // ref8
    case 0x15: return unit + r.uleb();                 // ref_udata
    case 0x16: return attributeValue(r, r.uleb(), unit, strings);   // indirect
    case 0x17: return r.u32();                         // sec_offset
    case 0x18: return r.take(r.uleb());                // exprloc
    case 0x19: return true;                            // flag_present
    case 0x20: r.take(8); return null;                 // ref_sig8
    default: throw new Error(`DWARF form 0x${form.toString(16)} is not read`);
    }
}

// The compile units of .debug_info as trees: { offset, tag, at: Map, children }.
function* units(info, abbrev, strings) {
    for (let offset = 0; offset < info.length;) {
        const r = new Reader(info, offset);
        const length = r.u32();
        const end = offset + 4 + length;
        const version = r.u16();
        if (version !== 4)
            throw new Error(`DWARF ${version} is not read: build the trace module with -gdwarf-4`);
        const table = abbreviations(abbrev, r.u32());
        r.u8();  // address size, 4
        const unit = offset;
        const read = () => {
            const at = r.at;
            const code = r.uleb();
            if (code === 0)
                return null;
            const entry = table.get(code);
            const die = { offset: at, tag: entry.tag, at: new Map(), children: [] };
            for (const [attribute, form] of entry.forms) {
                let value = attributeValue(r, form, unit, strings);
                if (attribute === DW.high_pc && form !== 0x01)
                    value += die.at.get(DW.low_pc);  // the size of the code, not its end
                die.at.set(attribute, value);
            }
            if (entry.children)
                for (let child = read(); child; child = read())
                    die.children.push(child);
            return die;
        };
        yield { root: read(), end };
        offset = end;
    }
}

// The line table at `offset`: its file names by number, and its rows
// { address, file, line, stmt, prologueEnd, end } with file names for numbers.
function lineTable(bytes, offset, compDir) {
    const r = new Reader(bytes, offset);
    const end = offset + 4 + r.u32();
    const version = r.u16();
    if (version !== 4)
        throw new Error(`DWARF ${version} line tables are not read`);
    const headerLength = r.u32();
    const programStart = r.at + headerLength;
    const minLength = r.u8();
    r.u8();  // operations a bundle, 1
    const defaultStmt = r.u8() !== 0;
    const lineBase = r.u8() << 24 >> 24;
    const lineRange = r.u8();
    const opcodeBase = r.u8();
    const argumentCounts = [0];
    for (let i = 1; i < opcodeBase; i++)
        argumentCounts.push(r.u8());
    const directories = [compDir];
    for (let dir = r.cstring(); dir; dir = r.cstring())
        directories.push(dir);
    const files = [null];
    for (let name = r.cstring(); name; name = r.cstring()) {
        const dir = directories[r.uleb()];
        r.uleb();
        r.uleb();
        files.push(name.startsWith("/") ? name : `${dir}/${name}`);
    }
    r.at = programStart;
    const rows = [];
    let state;
    const reset = () => {
        state = { address: 0, file: 1, line: 1, stmt: defaultStmt, prologueEnd: false };
    };
    const emit = (endSequence) => {
        rows.push({ ...state, file: files[state.file], end: endSequence });
        state.prologueEnd = false;
    };
    reset();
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
            if (sub === 1) {
                emit(true);
                reset();
            } else if (sub === 2) {
                state.address = r.u32();
            }
            r.at = next;
        } else if (op === 1) {
            emit(false);
        } else if (op === 2) {
            state.address += r.uleb() * minLength;
        } else if (op === 3) {
            state.line += r.sleb();
        } else if (op === 4) {
            state.file = r.uleb();
        } else if (op === 5) {
            r.uleb();
        } else if (op === 6) {
            state.stmt = !state.stmt;
        } else if (op === 8) {
            state.address += Math.floor((255 - opcodeBase) / lineRange) * minLength;
        } else if (op === 9) {
            state.address += r.u16();
        } else if (op === 10) {
            state.prologueEnd = true;
        } else {
            for (let i = 0; i < argumentCounts[op]; i++)
                r.uleb();
        }
    }
    return { files, rows };
}

// "a/./b/../c" as "a/c".
function normalPath(path) {
    const parts = [];
    for (const part of path.split("/")) {
        if (part === "..")
            parts.pop();
        else if (part !== "." && (part || !parts.length))
            parts.push(part);
    }
    return parts.join("/");
}

// The map's types, built from DIEs on demand: index -> { kind, name, size, ... }.
class Types {
    constructor(dies, list) {
        this.dies = dies;      // offset -> DIE, of one compile unit
        this.list = list;      // shared by the units
        this.index = new Map();
    }
    // The C spelling of the type at DIE `offset` around the declarator `inner`, as
    // "const char *const[3]" or "const int (*)[3]".
    spell(offset, inner = "") {
        const die = offset === undefined ? null : this.dies.get(offset);
        const named = (name) => (!inner ? name : inner.startsWith("[") ? `${name}${inner}` : `${name} ${inner}`);
        if (!die)
            return named("void");
        const to = die.at.get(DW.type);
        switch (die.tag) {
        case DW.pointer_type: case DW.reference_type: case DW.rvalue_reference_type:
            return this.spell(to, `${die.tag === DW.pointer_type ? "*" : "&"}${inner}`);
        case DW.const_type: case DW.volatile_type: {
            const word = die.tag === DW.const_type ? "const" : "volatile";
            const target = to === undefined ? null : this.dies.get(to);
            if (target && [DW.pointer_type, DW.reference_type].includes(target.tag))
                return this.spell(to, `${word}${inner && !inner.startsWith("[") ? " " : ""}${inner}`);
            return `${word} ${this.spell(to, inner)}`;
        }
        case DW.restrict_type:
            return this.spell(to, inner);
        case DW.array_type: {
            const dims = die.children.filter((c) => c.tag === DW.subrange_type).map((c) =>
                `[${c.at.get(DW.count) ?? (c.at.has(DW.upper_bound) ? c.at.get(DW.upper_bound) + 1 : "")}]`).join("");
            return this.spell(to, inner.startsWith("*") || inner.startsWith("&") ? `(${inner})${dims}` : `${inner}${dims}`);
        }
        default:
            return named(die.at.get(DW.name) ?? "(anonymous)");
        }
    }

    // The index of the type at DIE `offset` (undefined: void).
    of(offset) {
        if (offset === undefined)
            return null;
        if (this.index.has(offset))
            return this.index.get(offset);
        const die = this.dies.get(offset);
        const at = (attribute) => die.at.get(attribute);
        const slot = this.list.length;
        this.index.set(offset, slot);
        const type = {};
        this.list.push(type);
        switch (die.tag) {
        case DW.base_type:
            Object.assign(type, { kind: "base", size: at(DW.byte_size), encoding: ENCODINGS[at(DW.encoding)] ?? "unsigned" });
            break;
        case DW.pointer_type: case DW.reference_type: case DW.rvalue_reference_type:
            Object.assign(type, { kind: "pointer", to: this.of(at(DW.type)), size: 4 });
            break;
        case DW.const_type: case DW.volatile_type: case DW.restrict_type: case DW.typedef: {
            // The same type under another name.
            const of = this.of(at(DW.type));
            Object.assign(type, of === null ? { kind: "base", size: 0 } : this.list[of]);
            if (this.list[of]?.kind === undefined)  // a type still being made refers back
                Object.assign(type, { kind: "alias", of });
            break;
        }
        case DW.array_type: {
            const counts = die.children.filter((c) => c.tag === DW.subrange_type).map((c) =>
                c.at.get(DW.count) ?? (c.at.has(DW.upper_bound) ? c.at.get(DW.upper_bound) + 1 : 0));
            let of = this.of(at(DW.type));
            const element = this.list[of];
            // int[3][4] is an array of 3 arrays of 4: the inner arrays get types of their own.
            for (let k = counts.length - 1; k > 0; k--) {
                const inner = { kind: "array", of, count: counts[k], size: counts[k] * this.list[of].size,
                                name: `${element.name}[${counts.slice(k).join("][")}]` };
                this.list.push(inner);
                of = this.list.length - 1;
            }
            Object.assign(type, { kind: "array", of, count: counts[0], size: counts[0] * this.list[of].size });
            break;
        }
        case DW.structure_type: case DW.class_type: case DW.union_type: {
            Object.assign(type, { kind: "struct", size: at(DW.byte_size) ?? 0, fields: [] });
            for (const member of die.children.filter((c) => c.tag === DW.member))
                type.fields.push({ name: member.at.get(DW.name), type: this.of(member.at.get(DW.type)),
                                   offset: member.at.get(DW.data_member_location) ?? 0 });
            break;
        }
        case DW.enumeration_type:
            Object.assign(type, { kind: "base", size: at(DW.byte_size), encoding: "signed" });
            break;
        default:
            Object.assign(type, { kind: "base", size: at(DW.byte_size) ?? 0, encoding: "unsigned" });
        }
        type.name = this.spell(offset);  // each type its own C spelling, whatever it copied
        return slot;
    }
}

// Where a variable lives: { frame: offset } for DW_OP_fbreg, { address } for DW_OP_addr,
// { local: N } for an object whose address a wasm local holds (a record returned through
// a hidden pointer); `lists` is .debug_loc, where a location that changes is listed.
function location(block, lists) {
    if (typeof block === "number" && lists)
        return listedLocation(lists, block);
    if (!(block instanceof Uint8Array))
        return null;
    const r = new Reader(block);
    const op = r.u8();
    if (op === 0x91)
        return { frame: r.sleb() };
    if (op === 0x03)
        return { address: r.u32() };
    return null;
}

// The first location of the list at `offset` in .debug_loc, if it is an address in a
// wasm local (DW_OP_WASM_location 0 N): the local holds it wherever the object is named.
function listedLocation(lists, offset) {
    const r = new Reader(lists, offset);
    for (;;) {
        const start = r.u32(), end = r.u32();
        if (start === 0 && end === 0)
            return null;
        if (start === 0xffffffff)
            continue;  // a new base address
        const expression = r.take(r.u16());
        const e = new Reader(expression);
        if (e.u8() !== 0xed || e.uleb() !== 0)
            return null;
        const local = e.uleb();
        return e.at === expression.length ? { local } : null;
    }
}

// The frame base: { local: N } or { global: N } from DW_OP_WASM_location.
function frameBase(block) {
    if (!(block instanceof Uint8Array) || block[0] !== 0xed)
        return null;
    const r = new Reader(block, 1);
    const kind = r.uleb();
    if (kind === 0)
        return { local: r.uleb() };
    if (kind === 1)
        return { global: r.uleb() };
    if (kind === 3)
        return { global: r.u32() };
    return null;
}

// The module's data segments, [{ offset, size }] (offset null for a passive one).
function constantSegments(bytes, list) {
    const data = list.find((s) => s.id === 11);
    if (!data)
        return [];
    const segments = [];
    const r = new Reader(bytes, data.start);
    for (let count = r.uleb(); count > 0; count--) {
        const flags = r.uleb();
        let offset = null;
        if (flags === 2)
            r.uleb();  // the memory's index
        if (flags !== 1) {  // an active segment: its offset is i32.const N, end
            const op = r.u8();
            const value = r.sleb();
            if (op === 0x41 && r.u8() === 0x0b)
                offset = value >>> 0;
        }
        const size = r.uleb();
        r.at += size;
        segments.push({ offset, size });
    }
    return segments;
}

// The program's constant data, [[from, to), ...]: the data segments that the linker
// names .rodata (string literals among them), by the module's name section; none if
// the module names no segments.
function constantData(bytes, list) {
    const names = list.find((s) => s.id === 0 && s.name === "name");
    const segments = constantSegments(bytes, list);
    if (!segments.length || !names)
        return [];
    const ranges = [];
    const n = new Reader(bytes, names.contentStart);
    while (n.at < names.end) {
        const id = n.u8();
        const end = n.uleb() + n.at;
        if (id === 9) {  // data segment names
            for (let count = n.uleb(); count > 0; count--) {
                const index = n.uleb();
                const name = new TextDecoder().decode(n.take(n.uleb()));
                const segment = segments[index];
                if (segment?.offset !== null && segment && /^\.rodata/.test(name))
                    ranges.push([segment.offset, segment.offset + segment.size]);
            }
        }
        n.at = end;
    }
    return ranges;
}

// Where the program's memory lies: { data: [from, to), stack: [from, to), heap } with
// `data` its globals and constant data, `stack` where frames go, `heap` where the heap
// begins; null if the module does not export __data_end and __heap_base (the trace
// build links with them exported). The stack is where the linker put it: after the
// data, or before it (--stack-first).
function memoryLayout(bytes, list) {
    const section = (id) => list.find((s) => s.id === id);
    const globals = [], exported = new Map();
    if (section(6)) {
        const r = new Reader(bytes, section(6).start);
        for (let count = r.uleb(); count > 0; count--) {
            r.u8();  // the value's type
            const mutable = r.u8() === 1;
            const op = r.u8();
            const value = op === 0x41 ? r.sleb() >>> 0 : null;
            while (r.u8() !== 0x0b);  // the rest of the initializer
            globals.push({ mutable, value });
        }
    }
    if (section(7)) {
        const r = new Reader(bytes, section(7).start);
        for (let count = r.uleb(); count > 0; count--) {
            const name = new TextDecoder().decode(r.take(r.uleb()));
            const kind = r.u8(), index = r.uleb();
            if (kind === 3)
                exported.set(name, index);
        }
    }
    // Global indices count the imported globals first; a program imports none.
    const dataEnd = globals[exported.get("__data_end")]?.value;
    const heap = globals[exported.get("__heap_base")]?.value;
    const top = globals.find((g) => g.mutable)?.value;  // the stack pointer, at its start
    if (dataEnd === undefined || heap === undefined || top === undefined)
        return null;
    const dataStart = Math.min(...constantSegments(bytes, list).map((s) => s.offset).filter((o) => o !== null), dataEnd);
    return top <= dataStart ? { stack: [0, top], data: [dataStart, dataEnd], heap }
                            : { data: [dataStart, dataEnd], stack: [dataEnd, top], heap };
}

// Reads `bytes` (a module built with -O0 -gdwarf-4). `ownFile(path)` gives the path to
// show for a source file of the program (such as "records/height_sort.cpp"), or null
// for files that are not the program's (the C and C++ libraries). Returns { module,
// map }: the module with its hooks and without its debug sections, and the map
// { files, functions, globals, types, sites, constants, layout } (FORMAT.md).
export function traceModule(bytes, ownFile) {
    bytes = new Uint8Array(bytes);
    const list = sections(bytes);
    const custom = (name) => {
        const s = list.find((section) => section.id === 0 && section.name === name);
        return s ? bytes.subarray(s.contentStart, s.end) : null;
    };
    const info = custom(".debug_info"), abbrev = custom(".debug_abbrev");
    const lines = custom(".debug_line"), strings = custom(".debug_str") ?? new Uint8Array();
    const lists = custom(".debug_loc");
    if (!info || !abbrev || !lines)
        throw new Error("the module has no debug information: compile it with -g and link it at -O0");
    const imports = list.find((s) => s.id === 2);
    const hook = imports ? importedFunction(bytes, imports, "trace", "line") : -1;
    if (hook < 0)
        throw new Error("the module does not import trace.line: link the trace hook with it");

    const files = [];
    const fileIndex = (path) => {
        if (!files.includes(path))
            files.push(path);
        return files.indexOf(path);
    };
    const functions = [];
    const globals = [];
    const rows = [];
    const types = [];
    for (const { root } of units(info, abbrev, strings)) {
        const compDir = root.at.get(DW.comp_dir) ?? "";
        const unitName = root.at.get(DW.name) ?? "";
        const own = (path) => (path ? ownFile(normalPath(path.startsWith("/") ? path : `${compDir}/${path}`)) : null);
        if (!own(unitName))
            continue;
        const dies = new Map();
        const walk = (die) => {
            dies.set(die.offset, die);
            die.children.forEach(walk);
        };
        walk(root);
        const unitTypes = new Types(dies, types);
        const table = lineTable(lines, root.at.get(DW.stmt_list), compDir);
        rows.push(...table.rows.filter((row) => !row.end).map((row) => ({ ...row, own: own(row.file) })));
        const declFiles = table.files;

        for (const die of root.children) {
            const where = die.tag === DW.variable ? location(die.at.get(DW.location)) : null;
            if (where?.address !== undefined) {
                globals.push({ name: die.at.get(DW.name), type: unitTypes.of(die.at.get(DW.type)), address: where.address });
                continue;
            }
            if (die.tag !== DW.subprogram || !die.at.has(DW.low_pc))
                continue;
            const decl = die.at.has(DW.declared_by) ? dies.get(die.at.get(DW.declared_by)) : die;
            const fn = {
                name: decl?.at.get(DW.name) ?? die.at.get(DW.name) ?? "?",
                file: own(declFiles[decl?.at.get(DW.decl_file) ?? die.at.get(DW.decl_file)]),
                low: die.at.get(DW.low_pc), high: die.at.get(DW.high_pc),
                base: frameBase(die.at.get(DW.frame_base)),
                vars: [],
            };
            const gather = (node, scope) => {
                for (const child of node.children) {
                    if (child.tag === DW.lexical_block) {
                        const lo = child.at.get(DW.low_pc), hi = child.at.get(DW.high_pc);
                        gather(child, lo === undefined ? scope : [lo, hi]);
                    } else if (child.tag === DW.variable || child.tag === DW.formal_parameter) {
                        const where = location(child.at.get(DW.location), lists);
                        if (!where)
                            continue;
                        fn.vars.push({ name: child.at.get(DW.name), type: unitTypes.of(child.at.get(DW.type)),
                                       ...where, param: child.tag === DW.formal_parameter, ...(scope ? { scope } : {}) });
                    }
                }
            };
            gather(die, null);
            if (fn.file !== null)
                functions.push(fn);
        }
    }

    // The sites: a function's statement rows in the program's files, from the end of
    // its prologue, one a code address (the last row there says which line runs).
    functions.sort((a, b) => a.low - b.low);
    const sites = [];
    const byAddress = new Map();
    rows.sort((a, b) => a.address - b.address);
    // The rows of each function by a search for its first: a scan of every row for
    // every function would grow with the square of the program.
    const firstRow = (address) => {
        let lo = 0, hi = rows.length;
        while (lo < hi) {
            const mid = (lo + hi) >> 1;
            if (rows[mid].address < address)
                lo = mid + 1;
            else
                hi = mid;
        }
        return lo;
    };
    functions.forEach((fn, index) => {
        const first = firstRow(fn.low);
        let end = first;
        while (end < rows.length && rows[end].address < fn.high)
            end++;
        const inside = rows.slice(first, end);
        const prologue = inside.find((row) => row.prologueEnd);
        for (const row of inside) {
            if (!row.stmt || !row.own || row.line === 0 || (prologue && row.address < prologue.address))
                continue;
            const site = { fn: index, file: fileIndex(row.own), line: row.line, address: row.address };
            if (byAddress.has(row.address))
                sites[byAddress.get(row.address)] = site;
            else {
                byAddress.set(row.address, sites.length);
                sites.push(site);
            }
        }
        fn.file = fileIndex(fn.file);
    });

    return { module: insertHooks(bytes, list, sites, functions, hook),
             map: { files, functions, globals, types, sites, constants: constantData(bytes, list),
                    layout: memoryLayout(bytes, list) } };
}

// The module with `local.get base; i32.const site; call hook` before each site's
// instruction, the body sizes fixed, and the custom sections other than names dropped.
// It is made of pieces joined once at the end: a byte at a time took seconds on a long
// program.
function insertHooks(bytes, list, sites, functions, hook) {
    const code = list.find((s) => s.id === 10);
    const r = new Reader(bytes, code.start);
    const count = r.uleb();
    const body = [Uint8Array.from(uleb(count))];
    const bySite = [...sites.keys()].sort((a, b) => sites[a].address - sites[b].address);
    let next = 0;
    for (let i = 0; i < count; i++) {
        const size = r.uleb();
        const start = r.at - code.start;  // DWARF's address of the body's locals
        const end = start + size;
        for (let groups = r.uleb(); groups > 0; groups--) {
            r.uleb();
            r.u8();
        }
        const codeStart = r.at - code.start;
        const parts = [];
        let from = start;
        // A function with sites tells the hook, as site -2, that a call of it begins:
        // its body's start is run once a call, where a loop never comes back.
        if (next < bySite.length && sites[bySite[next]].address < end) {
            parts.push(bytes.subarray(code.start + from, code.start + codeStart),
                       Uint8Array.from([0x41, 0, 0x41, ...sleb(-2), 0x10, ...uleb(hook)]));
            from = codeStart;
        }
        for (; next < bySite.length && sites[bySite[next]].address < end; next++) {
            const index = bySite[next];
            const site = sites[index];
            if (site.address < codeStart)
                throw new Error(`site ${index} (line ${site.line}) lies before its function's code`);
            const base = functions[site.fn].base;
            const get = base?.local !== undefined ? [0x20, ...uleb(base.local)]
                      : base?.global !== undefined ? [0x23, ...uleb(base.global)] : [0x41, 0];
            // A record returned through a hidden pointer lies where a local says: the
            // hook hears that address first, as site -1.
            const held = functions[site.fn].vars.find((v) => v.local !== undefined);
            const address = held ? [0x20, ...uleb(held.local), 0x41, ...sleb(-1), 0x10, ...uleb(hook)] : [];
            // A statement that begins a loop begins it at each pass: its hook goes inside
            // the loop (and any block that begins there), where the loop comes back to.
            const at = insideBlocks(bytes, code.start + site.address) - code.start;
            parts.push(bytes.subarray(code.start + from, code.start + at),
                       Uint8Array.from([...address, ...get, 0x41, ...sleb(index), 0x10, ...uleb(hook)]));
            from = at;
        }
        parts.push(bytes.subarray(code.start + from, code.start + end));
        const length = parts.reduce((sum, part) => sum + part.length, 0);
        body.push(Uint8Array.from(uleb(length)), ...parts);
        r.at = code.start + end;
    }
    const out = [bytes.subarray(0, 8)];
    for (const section of list) {
        if (section.id === 0 && section.name !== "name")
            continue;
        const contents = section.id === 10 ? body : [bytes.subarray(section.start, section.end)];
        out.push(Uint8Array.from([section.id, ...uleb(joinedLength(contents))]));
        for (const part of contents)  // not spread: a long program's code has many parts
            out.push(part);
    }
    const module = new Uint8Array(joinedLength(out));
    let at = 0;
    for (const part of out) {
        module.set(part, at);
        at += part.length;
    }
    return module;
}

// The offset after the `block` and `loop` instructions that begin at `at`, with their
// block types (empty, one value type, or a type index).
function insideBlocks(bytes, at) {
    while (bytes[at] === 0x02 || bytes[at] === 0x03) {
        const type = bytes[at + 1];
        if (type === 0x40 || (type >= 0x7b && type <= 0x7f) || type === 0x70 || type === 0x6f)
            at += 2;
        else
            at = skipSleb(bytes, at + 1);
    }
    return at;
}

// The offset after the signed LEB128 number at `at`.
function skipSleb(bytes, at) {
    while (bytes[at] & 0x80)
        at++;
    return at + 1;
}

// The bytes that `parts` hold in all.
function joinedLength(parts) {
    return parts.reduce((sum, part) => sum + part.length, 0);
}
