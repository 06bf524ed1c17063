// What the view shows of a value beside its fields: texts, a string's bytes, a float's words, a record's columns.
import { Text } from "../i18n/text.js";

/** @typedef {import("./values.js").Value} Value */
/** @typedef {import("./values.js").FloatValue} FloatValue */
/** @typedef {import("./values.js").BytesValue} BytesValue */
/** @typedef {import("./describe.js").Shown} Shown */
/** @typedef {import("./describe.js").FloatWords} FloatWords */
/** @typedef {import("./describe.js").Column} Column */

// `value` (from values.js) with what the view shows of it beside its own fields: a
// pointer's text and a string's bytes, a float's parts in words, a buffer's text and
// the bytes after its NUL, a record's columns in memory order. Returns `value`.
/**
 * @param {Value} plain
 * @param {Set<string>} opened
 * @param {{ term: string, text: string } | null} [floatDrift]
 * @returns {Shown}
 */
export function shown(plain, opened, floatDrift = null) {
    const value = /** @type {Shown} */ (plain);
    if (value.kind === "pointer") {
        const at = value.block
            ? [
                  new Text(value.block.freed ? "memory.freedBlockAt" : "memory.blockAt", {
                      address: `0x${value.block.address.toString(16)}`,
                  }),
                  value.block.offset ? ` +${value.block.offset}` : "",
              ]
            : [value.text];
        value.label = ["→ ", ...(value.nowhere ? [new Text("memory.nowhere", { text: value.text })] : at)];
        if (value.string) {
            const key = `string-${value.to}`;
            const open = opened.has(key);
            value.stringBytes = {
                key,
                open,
                label: new Text("memory.bytes"),
                hex: open ? hexBytes(value.string) : null,
            };
        }
    } else if (value.kind === "float") {
        value.words = floatWords(value, floatDrift);
    } else if (value.kind === "bytes") {
        const key = `after-${value.address}`;
        value.label = bufferText(value);
        value.fold = { key, open: opened.has(key), rest: value.cells.filter((cell) => cell.after).length };
    } else if (value.kind === "raw") {
        value.label = new Text("memory.rawStrip", { size: value.size });
    } else if (value.kind === "struct") {
        // A bitfield's column says its bits within its storage unit, as do the bits
        // that no field of a unit uses.
        const bits = (/** @type {number} */ from, /** @type {number} */ count) =>
            count === 1 ? `:${from}` : `:${from}–${from + count - 1}`;
        /** @type {Column[]} */
        const columns = [
            ...value.fields.map((field, i) => ({
                offset: field.offset,
                field: i,
                ...(field.bits === undefined ? {} : { bit: field.bit, bits: bits(field.bit ?? 0, field.bits) }),
            })),
            ...(value.spareBits ?? []).map((spare, i) => ({
                offset: spare.offset,
                spare: i,
                bit: spare.bit,
                bits: bits(spare.bit, spare.bits),
            })),
            ...value.padding.map((gap, i) => ({ offset: gap.offset, gap: i })),
        ];
        value.columns = columns.sort((a, b) => a.offset - b.offset || (a.bit ?? 0) - (b.bit ?? 0));
        for (const field of value.fields) shown(field.value, opened);
    } else if (value.kind === "array") {
        for (const item of value.items) shown(item, opened);
    }
    return value;
}

// Bytes as two hex digits each.
/** @param {Uint8Array} bytes */
function hexBytes(bytes) {
    return [...bytes].map((byte) => byte.toString(16).padStart(2, "0")).join(" ");
}

// The text of a char buffer for a screen reader: its string, and how many bytes follow.
/** @param {BytesValue} value */
function bufferText(value) {
    if (value.cells.every((cell) => !cell.set)) return new Text("memory.bufferUnset", { size: value.size });
    const string = value.cells
        .filter((cell) => !cell.after && !cell.nul)
        .map((cell) => cell.text)
        .join("");
    const nul = value.cells.some((cell) => cell.nul);
    const after = value.cells.filter((cell) => cell.after).length;
    return new Text(nul ? "memory.bufferNul" : "memory.bufferNoNul", { text: string, after });
}

// What a float's parts mean, in words: its exponent's power of two, its significand,
// the gap to the next float, and its drift from n/100 if that is shown.
/**
 * @param {FloatValue} value
 * @param {{ term: string, text: string } | null} floatDrift
 * @returns {FloatWords}
 */
function floatWords(value, floatDrift) {
    return {
        exponent:
            value.power === null
                ? new Text("float.allOnes", { exponent: value.exponent })
                : new Text(value.subnormal ? "float.subnormal" : "float.power", {
                      exponent: value.exponent,
                      power: power(value.power),
                  }),
        significand: new Text("float.binary", { lead: value.subnormal ? "0" : "1", mantissa: value.mantissa }),
        gap: value.gap === null ? null : gapText(value, value.gap, floatDrift),
        drift: floatDrift,
    };
}

// 2 to the power `n`, written with superscript digits: 2⁻⁷.
/** @param {number} n */
function power(n) {
    const digits = "⁰¹²³⁴⁵⁶⁷⁸⁹";
    return `2${n < 0 ? "⁻" : ""}${[...String(Math.abs(n))].map((d) => digits[Number(d)]).join("")}`;
}

// The spacing of floats at a float's value, in a sentence: a sum that moves it by less
// than half of it rounds back to it, which is where float_step's x stops.
/**
 * @param {FloatValue} value
 * @param {number} exponent  the power of two between it and the next float
 * @param {{ term: string, text: string } | null} floatDrift
 */
function gapText(value, exponent, floatDrift) {
    const gap = 2 ** exponent;
    return new Text("float.next", {
        type: value.mantissa.length === 23 ? "float" : "double",
        power: power(exponent),
        gap: gap.toPrecision(3),
        sum: new Text(floatDrift ? "float.sumDrift" : "float.sumAny"),
        half: (gap / 2).toPrecision(3),
    });
}

// The drift of a float from n/100, n the number of times it has changed: its exact
// value less the exact n/100, as { term, text }.
/**
 * @param {FloatValue} value
 * @param {number} n
 * @returns {{ term: string, text: string }}
 */
export function drift(value, n) {
    let scaled = Math.abs(value.value);
    let scale = 1n;
    while (!Number.isInteger(scaled)) {
        // value = scaled / scale, exactly
        scaled *= 2;
        scale *= 2n;
    }
    const x = BigInt(scaled) * (value.value < 0 ? -1n : 1n);
    const difference = Number(x * 100n - BigInt(n) * scale) / Number(scale * 100n);
    return {
        term: `x − ${n}/100`,
        text: difference === 0 ? "0" : `${difference > 0 ? "+" : ""}${difference.toPrecision(3)}`,
    };
}
