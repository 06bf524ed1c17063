// Writes the trace map of a module (web/trace/FORMAT.md) from its DWARF and its
// sections: the program's files, functions with their variables, globals, types,
// statement sites, constant data and where its memory lies.

import { AT, ATE, TAG, dieIndex, frameBase, lineTable, location, rangeList, units } from "./dwarf.js";
import { dataSegmentNames, dataSegments, exportedGlobals, globalsOf } from "./wasm_bytes.js";
import { mayCall } from "./code_calls.js";

/** @typedef {import("./wasm_bytes.js").Section} Section */
/** @typedef {import("./dwarf.js").DebugSections} DebugSections */
/** @typedef {import("../trace/types.js").TraceMap} TraceMap */
/** @typedef {import("../trace/types.js").Layout} Layout */
/** @typedef {import("../trace/types.js").Variable} Variable */
/** @typedef {import("../trace/types.js").MapType} MapType */
/** @typedef {import("../trace/types.js").MapGlobal} MapGlobal */
/** @typedef {import("../trace/types.js").MapFunction} MapFunction */
/** @typedef {import("../trace/types.js").FrameBase} FrameBase */
/** @typedef {import("../trace/types.js").Site} Site */
/** @typedef {import("./dwarf.js").Die} Die */
/** @typedef {import("./dwarf.js").LineRow} LineRow */
/**
 * A function as the units give it, its file a path, null for one not the program's.
 * @typedef {Omit<MapFunction, "file"> & { file: string | null }} FoundFunction
 */

// The map's names of the base types' encodings.
const ENCODINGS = {
    [ATE.boolean]: "bool",
    [ATE.float]: "float",
    [ATE.signed]: "signed",
    [ATE.signed_char]: "signed_char",
    [ATE.unsigned]: "unsigned",
    [ATE.unsigned_char]: "unsigned_char",
};

// "a/./b/../c" as "a/c".
/**
 * @param {string} path
 * @returns {string}
 */
function normalPath(path) {
    /** @type {string[]} */
    const parts = [];
    for (const part of path.split("/")) {
        if (part === "..") parts.pop();
        else if (part !== "." && (part || !parts.length)) parts.push(part);
    }
    return parts.join("/");
}

// The map's types, built from DIEs on demand: index -> { kind, name, size, ... }.
class Types {
    /**
     * @param {Map<number, Die>} dies
     * @param {MapType[]} list
     */
    constructor(dies, list) {
        this.dies = dies; // offset -> DIE, of one compile unit
        this.list = list; // shared by the units
        /** @type {Map<number, number>} */
        this.index = new Map();
    }

    // The type at `index`, none for void.
    /**
     * @param {number | null} index
     * @returns {MapType | undefined}
     */
    at(index) {
        return index === null ? undefined : this.list[index];
    }

    // The C spelling of the type at DIE `offset` around the declarator `inner`, as
    // "const char *const[3]" or "const int (*)[3]".
    /**
     * @param {number | undefined} offset
     * @param {string} [inner]
     * @returns {string}
     */
    spell(offset, inner = "") {
        const die = offset === undefined ? null : this.dies.get(offset);
        const named = (/** @type {string} */ name) =>
            !inner ? name : inner.startsWith("[") ? `${name}${inner}` : `${name} ${inner}`;
        if (!die) return named("void");
        const to = die.at.get(AT.type);
        switch (die.tag) {
            case TAG.pointer_type:
            case TAG.reference_type:
            case TAG.rvalue_reference_type:
                return this.spell(to, `${die.tag === TAG.pointer_type ? "*" : "&"}${inner}`);
            case TAG.const_type:
            case TAG.volatile_type: {
                const word = die.tag === TAG.const_type ? "const" : "volatile";
                const target = to === undefined ? null : this.dies.get(to);
                if (target && [TAG.pointer_type, TAG.reference_type].includes(target.tag))
                    return this.spell(to, `${word}${inner && !inner.startsWith("[") ? " " : ""}${inner}`);
                return `${word} ${this.spell(to, inner)}`;
            }
            case TAG.restrict_type:
                return this.spell(to, inner);
            case TAG.array_type: {
                const dims = die.children
                    .filter((c) => c.tag === TAG.subrange_type)
                    .map(
                        (c) =>
                            `[${c.at.get(AT.count) ?? (c.at.has(AT.upper_bound) ? c.at.get(AT.upper_bound) + 1 : "")}]`,
                    )
                    .join("");
                return this.spell(
                    to,
                    inner.startsWith("*") || inner.startsWith("&") ? `(${inner})${dims}` : `${inner}${dims}`,
                );
            }
            default:
                return named(die.at.get(AT.name) ?? "(anonymous)");
        }
    }

    // A bitfield member's place, { offset, bit, bits }: the byte its storage unit starts
    // at, its first bit from there (the least significant first, as wasm stores) and its
    // width; nothing for a member that is not a bitfield.
    /**
     * @param {Die} member
     * @returns {{ offset?: number, bit?: number, bits?: number }}
     */
    bits(member) {
        const bits = member.at.get(AT.bit_size);
        if (bits === undefined) return {};
        let first = member.at.get(AT.data_bit_offset);
        if (first === undefined) {
            const unit =
                member.at.get(AT.byte_size) ?? this.dies.get(member.at.get(AT.type))?.at.get(AT.byte_size) ?? 4;
            first =
                (member.at.get(AT.data_member_location) ?? 0) * 8 +
                unit * 8 -
                (member.at.get(AT.bit_offset) ?? 0) -
                bits;
        }
        const size = this.at(this.of(member.at.get(AT.type)))?.size || 4;
        const offset = Math.floor(first / 8 / size) * size;
        return { offset, bit: first - offset * 8, bits };
    }

    // The index of the type at DIE `offset` (undefined: void).
    /**
     * @param {number | undefined} offset
     * @returns {number | null}
     */
    of(offset) {
        if (offset === undefined) return null;
        const known = this.index.get(offset);
        if (known !== undefined) return known;
        const die = /** @type {Die} */ (this.dies.get(offset)); // a unit's references lie in it
        const at = (/** @type {number} */ attribute) => die.at.get(attribute);
        const slot = this.list.length;
        this.index.set(offset, slot);
        // Filled in below: a type that refers back to it finds it in the list already.
        const type = /** @type {MapType} */ ({});
        this.list.push(type);
        switch (die.tag) {
            case TAG.base_type:
                Object.assign(type, {
                    kind: "base",
                    size: at(AT.byte_size),
                    encoding: ENCODINGS[at(AT.encoding)] ?? "unsigned",
                });
                break;
            case TAG.pointer_type:
            case TAG.reference_type:
            case TAG.rvalue_reference_type:
                Object.assign(type, { kind: "pointer", to: this.of(at(AT.type)), size: 4 });
                break;
            case TAG.const_type:
            case TAG.volatile_type:
            case TAG.restrict_type:
            case TAG.typedef: {
                // The same type under another name.
                const of = this.of(at(AT.type));
                Object.assign(type, of === null ? { kind: "base", size: 0 } : this.list[of]);
                if (this.at(of)?.kind === undefined)
                    // a type still being made refers back
                    Object.assign(type, { kind: "alias", of });
                break;
            }
            case TAG.array_type: {
                const counts = die.children
                    .filter((c) => c.tag === TAG.subrange_type)
                    .map((c) => c.at.get(AT.count) ?? (c.at.has(AT.upper_bound) ? c.at.get(AT.upper_bound) + 1 : 0));
                // An array's elements have a type, which DWARF names.
                let of = /** @type {number} */ (this.of(at(AT.type)));
                const element = this.list[of];
                // int[3][4] is an array of 3 arrays of 4: the inner arrays get types of their own.
                for (let k = counts.length - 1; k > 0; k--) {
                    /** @type {MapType} */
                    const inner = {
                        kind: "array",
                        of,
                        count: counts[k],
                        size: counts[k] * this.list[of].size,
                        name: `${element.name}[${counts.slice(k).join("][")}]`,
                    };
                    this.list.push(inner);
                    of = this.list.length - 1;
                }
                Object.assign(type, { kind: "array", of, count: counts[0], size: counts[0] * this.list[of].size });
                break;
            }
            case TAG.structure_type:
            case TAG.class_type:
            case TAG.union_type: {
                /** @type {import("../trace/types.js").Field[]} */
                const fields = [];
                Object.assign(type, { kind: "struct", size: at(AT.byte_size) ?? 0, fields });
                for (const member of die.children.filter((c) => c.tag === TAG.member))
                    fields.push({
                        name: member.at.get(AT.name),
                        type: this.of(member.at.get(AT.type)),
                        offset: member.at.get(AT.data_member_location) ?? 0,
                        ...this.bits(member),
                    });
                break;
            }
            case TAG.enumeration_type: {
                // Its numbers are those of the type it is stored as, where DWARF names one.
                const stored = at(AT.type) === undefined ? null : this.at(this.of(at(AT.type)));
                Object.assign(type, {
                    kind: "base",
                    size: at(AT.byte_size),
                    encoding: stored?.encoding ?? "signed",
                    enumerators: die.children
                        .filter((c) => c.tag === TAG.enumerator)
                        .map(
                            (c) =>
                                /** @type {[string, number]} */ ([
                                    c.at.get(AT.name),
                                    Number(c.at.get(AT.const_value) ?? 0),
                                ]),
                        ),
                });
                break;
            }
            default:
                Object.assign(type, { kind: "base", size: at(AT.byte_size) ?? 0, encoding: "unsigned" });
        }
        type.name = this.spell(offset); // each type its own C spelling, whatever it copied
        return slot;
    }
}

/**
 * The map of `bytes` (a module built with -O0 -gdwarf-4, `list` its sections and
 * `debug` its debug sections). `ownFile(path)` gives the path to show for a source
 * file of the program (such as "records/height_sort.cpp"), or null for files that are
 * not the program's (the C and C++ libraries): only the program's own compile units,
 * functions and lines are in the map.
 * @param {Uint8Array} bytes
 * @param {Section[]} list
 * @param {DebugSections} debug
 * @param {(path: string) => string | null} ownFile
 * @returns {TraceMap}
 */
export function traceMap(bytes, list, debug, ownFile) {
    /** @type {string[]} */
    const files = [];
    const fileIndex = (/** @type {string} */ path) => {
        if (!files.includes(path)) files.push(path);
        return files.indexOf(path);
    };
    /** @type {FoundFunction[]} */
    const functions = [];
    /** @type {MapGlobal[]} */
    const globals = [];
    /** @type {(LineRow & { own: string | null })[]} */
    const rows = [];
    /** @type {MapType[]} */
    const types = [];
    /** @type {[FoundFunction, MapGlobal][]} */
    const statics = []; // [function, global] of each function's static variable
    for (const { root } of units(debug)) {
        const compDir = root.at.get(AT.comp_dir) ?? "";
        const unitName = root.at.get(AT.name) ?? "";
        const own = (/** @type {string | null | undefined} */ path) =>
            path ? ownFile(normalPath(path.startsWith("/") ? path : `${compDir}/${path}`)) : null;
        if (!own(unitName)) continue;
        const dies = dieIndex(root);
        const unitTypes = new Types(dies, types);
        const table = lineTable(debug.lines, root.at.get(AT.stmt_list), compDir);
        rows.push(...table.rows.filter((row) => !row.end).map((row) => ({ ...row, own: own(row.file) })));
        const declFiles = table.files;

        for (const die of root.children) {
            const where = die.tag === TAG.variable ? location(die.at.get(AT.location)) : null;
            if (where?.address !== undefined) {
                globals.push({
                    name: die.at.get(AT.name),
                    type: unitTypes.of(die.at.get(AT.type)),
                    address: where.address,
                });
                continue;
            }
            if (die.tag !== TAG.subprogram || !die.at.has(AT.low_pc)) continue;
            const decl = die.at.has(AT.declared_by) ? dies.get(die.at.get(AT.declared_by)) : die;
            /** @type {FoundFunction} */
            const fn = {
                name: decl?.at.get(AT.name) ?? die.at.get(AT.name) ?? "?",
                file: own(declFiles[decl?.at.get(AT.decl_file) ?? die.at.get(AT.decl_file)]),
                low: die.at.get(AT.low_pc),
                high: die.at.get(AT.high_pc),
                // Clang gives each function a WASM_location frame base.
                base: /** @type {FrameBase} */ (frameBase(die.at.get(AT.frame_base))),
                vars: /** @type {Variable[]} */ ([]),
            };
            // A block's scope is its code's ranges, flat: [from, to, from, to, ...]; a
            // block in pieces has a range list instead of low_pc and high_pc.
            /** @type {(block: Die) => number[] | null} */
            const blockScope = (block) => {
                const lo = block.at.get(AT.low_pc),
                    hi = block.at.get(AT.high_pc);
                if (lo !== undefined && hi !== undefined) return [lo, hi];
                if (block.at.has(AT.ranges) && debug.ranges)
                    return rangeList(debug.ranges, block.at.get(AT.ranges), root.at.get(AT.low_pc) ?? 0).flat();
                return null;
            };
            /** @type {(node: Die, scope: number[] | null) => void} */
            const gather = (node, scope) => {
                for (const child of node.children) {
                    if (child.tag === TAG.lexical_block) {
                        gather(child, blockScope(child) ?? scope);
                    } else if (
                        (child.tag === TAG.variable || child.tag === TAG.formal_parameter) &&
                        !child.at.get(AT.artificial)
                    ) {
                        // the source declares none of the compiler's own
                        const where = location(child.at.get(AT.location), debug.lists);
                        if (!where) continue;
                        /** @type {Variable} */
                        const variable = {
                            name: child.at.get(AT.name),
                            type: unitTypes.of(child.at.get(AT.type)),
                            ...where,
                            param: child.tag === TAG.formal_parameter,
                            ...(scope ? { scope } : {}),
                        };
                        // A static variable lives with the globals, where the recorder
                        // keeps its bytes at every step, and is shown with its function.
                        if (where.address !== undefined) {
                            delete variable.scope;
                            statics.push([fn, { name: variable.name, type: variable.type, address: where.address }]);
                        }
                        fn.vars.push(variable);
                    }
                }
            };
            gather(die, null);
            if (fn.low !== undefined && fn.high !== undefined && !mayCall(bytes, list, fn.low, fn.high))
                Object.assign(fn, { leaf: true });
            if (fn.file !== null) functions.push(fn);
        }
    }

    // The sites: a function's statement rows in the program's files, from the end of
    // its prologue, one a code address (the last row there says which line runs).
    functions.sort((a, b) => a.low - b.low);
    /** @type {Site[]} */
    const sites = [];
    /** @type {Map<number, number>} */
    const byAddress = new Map();
    /** @type {MapFunction[]} */
    const placed = [];
    rows.sort((a, b) => a.address - b.address);
    // The rows of each function by a search for its first: a scan of every row for
    // every function would grow with the square of the program.
    const firstRow = (/** @type {number} */ address) => {
        let lo = 0,
            hi = rows.length;
        while (lo < hi) {
            const mid = (lo + hi) >> 1;
            if (rows[mid].address < address) lo = mid + 1;
            else hi = mid;
        }
        return lo;
    };
    functions.forEach((fn, index) => {
        const first = firstRow(fn.low);
        let end = first;
        while (end < rows.length && rows[end].address < fn.high) end++;
        const inside = rows.slice(first, end);
        const prologue = inside.find((row) => row.prologueEnd);
        for (const row of inside) {
            if (!row.stmt || !row.own || row.line === 0 || (prologue && row.address < prologue.address)) continue;
            const site = { fn: index, file: fileIndex(row.own), line: row.line, address: row.address };
            const at = byAddress.get(row.address);
            if (at !== undefined) sites[at] = site;
            else {
                byAddress.set(row.address, sites.length);
                sites.push(site);
            }
        }
        placed.push({ ...fn, file: fileIndex(/** @type {string} */ (fn.file)) }); // only own files' are kept
    });
    for (const [fn, global] of statics)
        if (functions.includes(fn)) globals.push({ ...global, fn: functions.indexOf(fn) });

    return {
        files,
        functions: placed,
        globals,
        types,
        sites,
        constants: constantData(bytes, list),
        layout: memoryLayout(bytes, list),
    };
}

// The program's constant data, [[from, to), ...]: the data segments that the linker
// names .rodata (string literals among them), by the module's name section; none if
// the module names no segments.
/**
 * @param {Uint8Array} bytes
 * @param {Section[]} list
 * @returns {[number, number][]}
 */
function constantData(bytes, list) {
    const segments = dataSegments(bytes, list);
    if (!segments.length) return [];
    /** @type {[number, number][]} */
    const ranges = [];
    for (const [index, name] of dataSegmentNames(bytes, list)) {
        const segment = segments[index];
        if (segment?.offset !== null && segment && /^\.rodata/.test(name))
            ranges.push([segment.offset, segment.offset + segment.size]);
    }
    return ranges;
}

// Where the program's memory lies: { data: [from, to), stack: [from, to), heap } with
// `data` its globals and constant data, `stack` where frames go, `heap` where the heap
// begins; null if the module does not export __data_end and __heap_base (the trace
// build links with them exported). The stack is where the linker put it: after the
// data, or before it (--stack-first).
/**
 * @param {Uint8Array} bytes
 * @param {Section[]} list
 * @returns {Layout | null}
 */
function memoryLayout(bytes, list) {
    const globals = globalsOf(bytes, list),
        exported = exportedGlobals(bytes, list);
    // Global indices count the imported globals first; a program imports none.
    const dataEnd = globals[exported.get("__data_end") ?? -1]?.value;
    const heap = globals[exported.get("__heap_base") ?? -1]?.value;
    const top = globals.find((g) => g.mutable)?.value; // the stack pointer, at its start
    if (dataEnd == null || heap == null || top == null) return null;
    const dataStart = Math.min(
        ...dataSegments(bytes, list)
            .map((s) => s.offset)
            .filter((o) => o !== null),
        dataEnd,
    );
    return top <= dataStart
        ? { stack: [0, top], data: [dataStart, dataEnd], heap }
        : { data: [dataStart, dataEnd], stack: [dataEnd, top], heap };
}
