// Whether a function's code calls anything: a function that calls nothing cannot be
// the caller of a call that begins, which the recorder needs where the C library calls
// back into the program (qsort's comparator) from deeper in the stack than before.
// Reads the instructions of a function body as clang and wasm-ld write them.

import { Reader } from "./wasm_bytes.js";

/** @typedef {import("./wasm_bytes.js").Section} Section */

const CALLS = new Set([0x10, 0x11, 0x12, 0x13]); // call, call_indirect, return_call(_indirect)

/**
 * Whether the body at code offset `low` (its locals' declarations) up to `high` of
 * module `bytes` (sections `list`) may call: true also for an instruction it does not
 * know, so that only a body read to its end is said to call nothing.
 * @param {Uint8Array} bytes
 * @param {Section[]} list
 * @param {number} low
 * @param {number} high
 * @returns {boolean}
 */
export function mayCall(bytes, list, low, high) {
    const code = list.find((s) => s.id === 10);
    if (!code) return true;
    const r = new Reader(bytes, code.start + low);
    const end = code.start + high;
    const leb = () => {
        while (r.u8() & 0x80);
    };
    for (let groups = r.uleb(); groups > 0; groups--) {
        r.uleb();
        r.u8();
    }
    while (r.at < end) {
        const op = r.u8();
        if (CALLS.has(op)) return true;
        if (op >= 0x02 && op <= 0x04) {
            // block, loop, if: a block type
            const type = bytes[r.at];
            if (type === 0x40 || (type >= 0x6f && type <= 0x7f)) r.u8();
            else leb();
        } else if (
            op === 0x0c ||
            op === 0x0d ||
            (op >= 0x20 && op <= 0x26) ||
            op === 0x3f ||
            op === 0x40 ||
            op === 0x41 ||
            op === 0x42 ||
            op === 0xd0 ||
            op === 0xd2
        ) {
            leb();
        } else if (op === 0x0e) {
            // br_table: its targets and the default
            for (let count = r.uleb() + 1; count > 0; count--) leb();
        } else if (op === 0x1c) {
            // select with types
            for (let count = r.uleb(); count > 0; count--) r.u8();
        } else if (op >= 0x28 && op <= 0x3e) {
            // loads and stores: alignment, offset
            leb();
            leb();
        } else if (op === 0x43) {
            r.take(4);
        } else if (op === 0x44) {
            r.take(8);
        } else if (op === 0xfc) {
            const sub = r.uleb();
            const immediates = [0, 0, 0, 0, 0, 0, 0, 0, 2, 1, 2, 1, 2, 1, 2, 1, 1, 1][sub];
            if (immediates === undefined) return true;
            for (let k = 0; k < immediates; k++) leb();
        } else if (!(
            (op >= 0x45 && op <= 0xc4) ||
            op === 0x00 ||
            op === 0x01 ||
            op === 0x05 ||
            op === 0x0b ||
            op === 0x0f ||
            op === 0x1a ||
            op === 0x1b ||
            op === 0xd1
        )) {
            return true; // an instruction not read here (SIMD, atomics, exceptions)
        }
    }
    return false;
}
