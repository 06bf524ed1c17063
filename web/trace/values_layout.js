// A type's layout in memory: a bitfield's bytes, a record's spare bits and padding, a variable's bytes in order.
import { touches } from "./recorder.js";

/** @typedef {import("./types.js").TraceMap} TraceMap */
/** @typedef {import("./types.js").MapType} MapType */
/** @typedef {import("./types.js").Field} Field */
/** @typedef {import("./types.js").Kept} Kept */
/** @typedef {import("./values.js").VariableByte} VariableByte */
/** @typedef {import("./values.js").SpareBits} SpareBits */
/** @typedef {import("./values.js").Place} Place */

// A type's index where the map says that there is one (an array's element, a field's
// or a pointer's type): the map writes null only for void, which no value is made of.
/** @param {number | null | undefined} index */
export const typeIndex = (index) => /** @type {number} */ (index);

// The bytes [from, to) of a record that bitfield `field` takes, from its storage unit's start.
/**
 * @param {Field & { bit: number, bits: number }} field
 * @returns {[number, number]}
 */
export function bitfieldBytes(field) {
    return [Math.floor(field.bit / 8), Math.ceil((field.bit + field.bits) / 8)];
}

// The bits of the storage units of record type `type` that no bitfield uses, as
// [{ offset, bit, bits }]: `bit` counted from the unit's byte `offset`, least significant first.
/**
 * @param {TraceMap} traceMap
 * @param {MapType} type
 * @returns {SpareBits[]}
 */
export function spareBits(traceMap, type) {
    /** @type {Map<number, { size: number, used: [number, number][] }>} */
    const units = new Map();
    for (const field of (type.fields ?? []).filter((f) => f.bits !== undefined).map(asBitfield)) {
        const size = traceMap.types[typeIndex(field.type)].size * 8;
        const used = units.get(field.offset) ?? { size, used: [] };
        used.used.push([field.bit, field.bit + field.bits]);
        units.set(field.offset, used);
    }
    /** @type {SpareBits[]} */
    const spare = [];
    for (const [offset, { size, used }] of units) {
        let at = 0;
        for (const [from, to] of used.sort((a, b) => a[0] - b[0])) {
            if (from > at) spare.push({ offset, bit: at, bits: from - at });
            at = Math.max(at, to);
        }
        if (at < size) spare.push({ offset, bit: at, bits: size - at });
    }
    return spare;
}

// The bytes of a field from its record's start: [from, to); a bitfield's are its whole
// storage unit, whose spare bits are no padding.
/**
 * @param {TraceMap} traceMap
 * @param {Field} field
 * @returns {[number, number]}
 */
function fieldSpan(traceMap, field) {
    const size = traceMap.types[typeIndex(field.type)].size;
    if (field.bits === undefined) return [field.offset, field.offset + size];
    return [field.offset, field.offset + Math.max(size, bitfieldBytes(asBitfield(field))[1])];
}

// The bytes of record type `type` that no field covers, as [{ offset, size }] in order:
// those between fields and those after the last, up to the record's size.
/**
 * @param {TraceMap} traceMap
 * @param {MapType} type
 * @returns {{ offset: number, size: number }[]}
 */
export function padding(traceMap, type) {
    /** @type {{ offset: number, size: number }[]} */
    const gaps = [];
    let end = 0;
    for (const [from, to] of (type.fields ?? [])
        .map((field) => fieldSpan(traceMap, field))
        .sort((a, b) => a[0] - b[0])) {
        if (from > end) gaps.push({ offset: end, size: from - end });
        end = Math.max(end, to);
    }
    if (type.size > end) gaps.push({ offset: end, size: type.size - end });
    return gaps;
}

// The bytes of variable `v` (from describe) in memory order: [{ offset, byte, set,
// changed, wrote, leaf, first, padding, row }], `leaf` the path of the scalar or the
// char that holds the byte ("[1][2]", ".height"), or of the record whose padding it is,
// `first` whether the byte begins it, `padding` whether no field covers it, `row` the
// index of the matrix row that it begins.
/**
 * @param {TraceMap} traceMap
 * @param {{ place: Place }} v
 * @returns {VariableByte[]}
 */
export function bytesOf(traceMap, v) {
    const { kept, at, type } = v.place;
    /** @type {VariableByte[]} */
    const bytes = [];
    /** @type {(index: number, offset: number, leaf: string) => void} */
    const walk = (index, offset, leaf) => {
        const t = traceMap.types[index];
        if (t.kind === "array") {
            const of = typeIndex(t.of);
            for (let i = 0; i < (t.count ?? 0); i++) walk(of, offset + i * traceMap.types[of].size, `${leaf}[${i}]`);
        } else if (t.kind === "struct") {
            const gaps = padding(traceMap, t).map((gap) => ({ ...gap, gap: /** @type {const} */ (true) }));
            const shared = new Set(); // the bytes of bitfields already listed: fields share them
            /** @type {((Field & { gap?: false }) | { offset: number, size: number, gap: true })[]} */
            const parts = [...(t.fields ?? []), ...gaps];
            for (const part of parts.sort((a, b) => a.offset - b.offset)) {
                if (!part.gap && part.bits !== undefined) {
                    const [from, to] = fieldSpan(traceMap, part);
                    for (let k = from; k < to; k++)
                        if (!shared.has(k)) {
                            shared.add(k);
                            bytes.push(
                                byteAt(kept, at + offset + k, offset + k, {
                                    leaf: `${leaf}.${part.name}`,
                                    first: k === from,
                                    padding: false,
                                }),
                            );
                        }
                } else if (!part.gap) walk(typeIndex(part.type), offset + part.offset, `${leaf}.${part.name}`);
                else
                    for (let k = 0; k < part.size; k++)
                        bytes.push(
                            byteAt(kept, at + offset + part.offset + k, offset + part.offset + k, {
                                leaf,
                                first: k === 0,
                                padding: true,
                            }),
                        );
            }
        } else {
            for (let k = 0; k < t.size; k++)
                bytes.push(byteAt(kept, at + offset + k, offset + k, { leaf, first: k === 0, padding: false }));
        }
    };
    walk(type, 0, "");
    // A matrix's rows are its outer elements: each begins at a multiple of their size.
    const outer = traceMap.types[type];
    const inner = outer.kind === "array" ? traceMap.types[typeIndex(outer.of)] : null;
    const row = inner?.kind === "array" ? inner.size : 0;
    return row ? bytes.map((b) => (b.offset % row === 0 ? { ...b, row: b.offset / row } : b)) : bytes;
}

// Byte `at` of `kept`, `offset` into its variable, with its marks.
/**
 * @param {Kept} kept
 * @param {number} at
 * @param {number} offset
 * @param {{ leaf: string, first: boolean, padding: boolean }} what
 * @returns {VariableByte}
 */
function byteAt(kept, at, offset, what) {
    return {
        offset,
        byte: kept.bytes[at],
        set: kept.written[at] === 1,
        changed: touches(kept.diff, at, 1),
        wrote: touches(kept.wrote, at, 1),
        ...what,
    };
}

// A field that the map gives bits, as one: `bit` and `bits` come together (FORMAT.md).
/**
 * @param {Field} field
 * @returns {Field & { bit: number, bits: number }}
 */
export function asBitfield(field) {
    return /** @type {Field & { bit: number, bits: number }} */ (field);
}
