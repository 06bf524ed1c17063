// Where a module's memory lies, for the trace map: its constant data, globals, stack and heap.

import { dataSegmentNames, dataSegments, exportedGlobals, globalsOf } from "./wasm_bytes.js";

/** @typedef {import("./wasm_bytes.js").Section} Section */
/** @typedef {import("../trace/types.js").Layout} Layout */

// The program's constant data, [[from, to), ...]: the data segments that the linker
// names .rodata (string literals among them), by the module's name section; none if
// the module names no segments.
/**
 * @param {Uint8Array} bytes
 * @param {Section[]} list
 * @returns {[number, number][]}
 */
export function constantData(bytes, list) {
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
export function memoryLayout(bytes, list) {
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
