// Reads where DWARF 4 puts things: a variable, a frame's base, a block's code ranges.

import { Reader } from "./wasm_bytes.js";

/** @typedef {{ frame?: number, address?: number, local?: number }} Location  one of the three */
/** @typedef {import("../trace/types.js").FrameBase} FrameBase */

/** The operations of location expressions (DW_OP_*) that are read. */
export const OP = { addr: 0x03, fbreg: 0x91, WASM_location: 0xed };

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
