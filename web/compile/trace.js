// The trace build of a program: from a module compiled at -O0 -g, a map of what its
// memory holds (functions, their variables with types and frame offsets, its
// statement sites) and the same module with a call to the imported hook
// trace.line(frame_base, site) before each site, its debug sections dropped. Plain
// JavaScript without the DOM, so that it runs under Node when building and in a
// worker of the page: dwarf.js reads the debug sections, trace_map.js writes the map
// from them, hook_splice.js puts the hooks in.
//
// The module must import trace.line (the trace build links a file that calls it), so
// that adding the calls changes no function's index.

import { debugSections } from "./dwarf.js";
import { spliceHooks } from "./hook_splice.js";
import { traceMap } from "./trace_map.js";
import { importedFunction, sections } from "./wasm_bytes.js";

/** @typedef {import("../trace/types.js").TraceMap} TraceMap */

/**
 * Reads `bytes` (a module built with -O0 -gdwarf-4). `ownFile(path)` gives the path to
 * show for a source file of the program (such as "records/height_sort.cpp"), or null
 * for files that are not the program's (the C and C++ libraries). Returns the module
 * with its hooks and without its debug sections, and the map
 * { files, functions, globals, types, sites, constants, layout } (FORMAT.md).
 * @param {ArrayLike<number> | ArrayBuffer} bytes
 * @param {(path: string) => string | null} ownFile
 * @returns {{ module: Uint8Array, map: TraceMap }}
 */
export function traceModule(bytes, ownFile) {
    const wasm = new Uint8Array(bytes);
    const list = sections(wasm);
    const debug = debugSections(wasm, list);
    const hook = importedFunction(wasm, list, "trace", "line");
    if (hook < 0) throw new Error("the module does not import trace.line: link the trace hook with it");
    const map = traceMap(wasm, list, debug, ownFile);
    return { module: spliceHooks(wasm, list, map, hook), map };
}
