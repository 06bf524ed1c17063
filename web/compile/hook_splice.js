// Splices a call of the hook trace.line before each statement site of the trace map
// into a module's code, and drops its custom sections other than its names.

import { Reader, globalsOf, sleb, uleb } from "./wasm_bytes.js";

/** @typedef {import("./wasm_bytes.js").Section} Section */
/** @typedef {import("../trace/types.js").TraceMap} TraceMap */

/**
 * The module `bytes` (its sections `list`) with `local.get base; i32.const site; call
 * hook` before each site's instruction, `hook` the index of the imported trace.line;
 * a function's base and held record are the map's. The body sizes are fixed, and the
 * custom sections other than names dropped.
 * @param {Uint8Array} bytes
 * @param {Section[]} list
 * @param {TraceMap} map
 * @param {number} hook
 * @returns {Uint8Array}
 */
export function spliceHooks(bytes, list, map, hook) {
    const { sites, functions } = map;
    // The module is made of pieces joined once at the end: a byte at a time took
    // seconds on a long program.
    const code = /** @type {Section} */ (list.find((s) => s.id === 10));
    const r = new Reader(bytes, code.start);
    const count = r.uleb();
    /** @type {Uint8Array[]} */
    const body = [Uint8Array.from(uleb(count))];
    const bySite = [...sites.keys()].sort((a, b) => sites[a].address - sites[b].address);
    let next = 0;
    // The stack pointer, the module's first mutable global (imported globals count first;
    // a program imports none).
    const stackPointer = globalsOf(bytes, list).findIndex((g) => g.mutable);
    const top = stackPointer >= 0 ? [0x23, ...uleb(stackPointer)] : [0x41, 0];
    for (let i = 0; i < count; i++) {
        const size = r.uleb();
        const start = r.at - code.start; // DWARF's address of the body's locals
        const end = start + size;
        for (let groups = r.uleb(); groups > 0; groups--) {
            r.uleb();
            r.u8();
        }
        const codeStart = r.at - code.start;
        /** @type {Uint8Array[]} */
        const parts = [];
        let from = start;
        // A function with sites tells the hook, as site -2, that a call of it begins:
        // its body's start is run once a call, where a loop never comes back. It tells
        // the stack's top there, before the call makes its frame: a frame below it has
        // returned, whoever called it (the C library calls back a comparator of qsort).
        if (next < bySite.length && sites[bySite[next]].address < end) {
            parts.push(
                bytes.subarray(code.start + from, code.start + codeStart),
                Uint8Array.from([...top, 0x41, ...sleb(-2), 0x10, ...uleb(hook)]),
            );
            from = codeStart;
        }
        for (; next < bySite.length && sites[bySite[next]].address < end; next++) {
            const index = bySite[next];
            const site = sites[index];
            if (site.address < codeStart)
                throw new Error(`site ${index} (line ${site.line}) lies before its function's code`);
            const base = /** @type {{ local?: number, global?: number } | null} */ (functions[site.fn].base);
            const get =
                base?.local !== undefined
                    ? [0x20, ...uleb(base.local)]
                    : base?.global !== undefined
                      ? [0x23, ...uleb(base.global)]
                      : [0x41, 0];
            // A record returned through a hidden pointer lies where a local says: the
            // hook hears that address first, as site -1.
            const held = functions[site.fn].vars.find((v) => v.local !== undefined);
            const address =
                held?.local !== undefined ? [0x20, ...uleb(held.local), 0x41, ...sleb(-1), 0x10, ...uleb(hook)] : [];
            // A statement that begins a loop begins it at each pass: its hook goes inside
            // the loop (and any block that begins there), where the loop comes back to.
            const at = insideBlocks(bytes, code.start + site.address) - code.start;
            parts.push(
                bytes.subarray(code.start + from, code.start + at),
                Uint8Array.from([...address, ...get, 0x41, ...sleb(index), 0x10, ...uleb(hook)]),
            );
            from = at;
        }
        parts.push(bytes.subarray(code.start + from, code.start + end));
        const length = parts.reduce((sum, part) => sum + part.length, 0);
        body.push(Uint8Array.from(uleb(length)), ...parts);
        r.at = code.start + end;
    }
    const out = [bytes.subarray(0, 8)];
    for (const section of list) {
        if (section.id === 0 && section.name !== "name") continue;
        const contents = section.id === 10 ? body : [bytes.subarray(section.start, section.end)];
        out.push(Uint8Array.from([section.id, ...uleb(joinedLength(contents))]));
        for (const part of contents)
            // not spread: a long program's code has many parts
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
/**
 * @param {Uint8Array} bytes
 * @param {number} at
 * @returns {number}
 */
function insideBlocks(bytes, at) {
    while (bytes[at] === 0x02 || bytes[at] === 0x03) {
        const type = bytes[at + 1];
        if (type === 0x40 || (type >= 0x7b && type <= 0x7f) || type === 0x70 || type === 0x6f) at += 2;
        else at = skipSleb(bytes, at + 1);
    }
    return at;
}

// The offset after the signed LEB128 number at `at`.
/**
 * @param {Uint8Array} bytes
 * @param {number} at
 * @returns {number}
 */
function skipSleb(bytes, at) {
    while (bytes[at] & 0x80) at++;
    return at + 1;
}

// The bytes that `parts` hold in all.
/**
 * @param {Uint8Array[]} parts
 * @returns {number}
 */
function joinedLength(parts) {
    return parts.reduce((sum, part) => sum + part.length, 0);
}
