// What the tests of the memory view's model (describe_test.mjs, describe_kinds_test.mjs)
// build their hand-made trace maps and steps from: the parts that every map and step has
// filled in as a real one fills them, so that a test writes only what it is about, and
// the model's labels and values read as the tests read them.
import assert from "node:assert/strict";
import { CATALOGUES, format, isText } from "../../../web/i18n/text.js";

/** @typedef {import("../../../web/trace/types.js").TraceMap} TraceMap */
/** @typedef {import("../../../web/trace/types.js").MapFunction} MapFunction */
/** @typedef {import("../../../web/trace/types.js").Variable} Variable */
/** @typedef {import("../../../web/trace/types.js").Step} Step */
/** @typedef {import("../../../web/trace/types.js").Frame} Frame */
/** @typedef {import("../../../web/trace/types.js").Region} Region */
/** @typedef {import("../../../web/trace/values.js").Value} Value */

/**
 * A map of one file, `file`, without constants or a layout of its memory.
 * @param {string} file
 * @param {Omit<TraceMap, "files" | "globals" | "constants" | "layout"> & Partial<Pick<TraceMap, "globals">>} parts
 * @returns {TraceMap}
 */
export function mapOf(file, { globals = [], ...parts }) {
    return { files: [file], globals, constants: [], layout: null, ...parts };
}

/**
 * Function `name` of the map's file, its code from `low` to `high`, its frame at the
 * stack pointer; each variable given as [name, type, frame offset, more of it].
 * @param {string} name
 * @param {[number, number]} code
 * @param {[string, number, number, Partial<Variable>?][]} locals
 * @returns {MapFunction}
 */
export function mapFunction(name, [low, high], locals) {
    return {
        name,
        file: 0,
        low,
        high,
        base: { local: 0 },
        vars: locals.map(([name, type, frame, more]) => ({ name, type, param: false, frame, ...more })),
    };
}

/**
 * The bytes of 32-bit little-endian `values`.
 * @param {number[]} values
 */
export function words(values) {
    const bytes = new Uint8Array(values.length * 4);
    const view = new DataView(bytes.buffer);
    values.forEach((word, i) => view.setInt32(i * 4, word, true));
    return bytes;
}

/**
 * Marks of `size` bytes all written.
 * @param {number} size
 */
export function allSet(size) {
    return new Uint8Array(size).fill(1);
}

/**
 * What a step keeps of `bytes` at `address`: every byte set unless `written` says,
 * nothing changed unless `more` says.
 * @param {number} address
 * @param {Uint8Array} bytes
 * @param {Partial<Region>} [more]
 * @returns {Region}
 */
export function regionOf(address, bytes, more = {}) {
    return { address, base: address, lo: 0, bytes, written: allSet(bytes.length), diff: null, wrote: null, ...more };
}

/**
 * The frame of function `fn` at `base`, holding `bytes`, called at site `at` (-1 for
 * the innermost); every byte set unless `more` says.
 * @param {number} fn
 * @param {number} base
 * @param {Uint8Array} bytes
 * @param {Partial<Frame>} [more]
 * @returns {Frame}
 */
export function frameOf(fn, base, bytes, more = {}) {
    return {
        fn,
        base,
        at: -1,
        held: null,
        lo: 0,
        bytes,
        written: allSet(bytes.length),
        diff: null,
        wrote: null,
        ...more,
    };
}

/**
 * A step at `site` with `frames`: the first, no heap nor globals unless `more` says.
 * @param {number} site
 * @param {Frame[]} frames
 * @param {Partial<Step>} [more]
 * @returns {Step}
 */
export function stepOf(site, frames, more = {}) {
    return { number: 1, change: 1, changed: false, site, from: -1, frames, heap: [], globals: [], ...more };
}

/**
 * A label of the model as the English page shows it.
 * @param {unknown} label
 * @returns {string}
 */
export function english(label) {
    if (Array.isArray(label)) return label.map(english).join("");
    return isText(label) ? format(CATALOGUES.en, label) : String(label);
}

/**
 * A value's text, for the kinds that have one (a scalar, a float, a pointer).
 * @param {Value | null | undefined} value
 */
export function textOf(value) {
    return value && "text" in value ? value.text : undefined;
}

/**
 * A value (the values' own, or as the view shows it) as the kind that a check expects
 * it to be, which it must be.
 * @template {{ kind: string }} V
 * @template {V["kind"]} K
 * @param {V | null | undefined} value
 * @param {K} kind
 * @returns {Extract<V, { kind: K }>}
 */
export function ofKind(value, kind) {
    assert.equal(value?.kind, kind);
    return /** @type {Extract<V, { kind: K }>} */ (value);
}
