// Writes the trace map of a module (web/trace/FORMAT.md) from its DWARF and its
// sections: the program's files, functions with their variables, globals, types,
// statement sites, constant data and where its memory lies (types by trace_types.js,
// memory by trace_memory.js).

import { AT, TAG, dieIndex, frameBase, lineTable, location, rangeList, units } from "./dwarf.js";
import { constantData, memoryLayout } from "./trace_memory.js";
import { Types } from "./trace_types.js";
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
