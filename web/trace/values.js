// The values of a step of a traced run, read by their types in the trace map from the bytes that it kept.
// Scalars, floats (values_float.js), pointers with what they reach, char buffers as characters, arrays and
// records; a variable's bytes in memory order are values_layout.js's. Plain JavaScript without the DOM or the
// page's language: describe.js makes what the memory view shows of them. `kept` is always bytes kept as a
// frame's are (FORMAT.md): a frame, a held record, a global or a heap block.
import { touches } from "./recorder.js";
import { asBitfield, bitfieldBytes, padding, spareBits, typeIndex } from "./values_layout.js";
import { floatParts } from "./values_float.js";

export { bytesOf } from "./values_layout.js";
export { exactDecimal } from "./values_float.js";

/** @typedef {import("./types.js").TraceMap} TraceMap */
/** @typedef {import("./types.js").Step} Step */
/** @typedef {import("./types.js").MapType} MapType */
/** @typedef {import("./types.js").Field} Field */
/** @typedef {import("./types.js").Kept} Kept */
/** @typedef {import("./types.js").Region} Region */
/** @typedef {{ set: boolean, changed: boolean, wrote: boolean, address: number, size: number }} Marks what a value's
 *           bytes hold and what the step did to them */
/** @typedef {Marks & { kind: "scalar", text: string, bit?: number, bits?: number }} ScalarValue */
/** @typedef {{ value: number, text: string, exact: string, sign: string, exponent: string, mantissa: string,
 *               power: number | null, subnormal: boolean, gap: number | null }} FloatParts */
/** @typedef {Marks & FloatParts & { kind: "float" }} FloatValue */
/** @typedef {{ cells: string, address: number, size: number, base?: number }} Target */
/** @typedef {{ text: string, target?: Target, string?: Uint8Array, freed?: boolean, nowhere?: boolean,
 *               block?: { address: number, offset: number, freed: boolean } }} PointerTarget */
/** @typedef {Marks & PointerTarget & { kind: "pointer", to: number, toType: number | null | undefined }} PointerValue */
/** @typedef {Marks & { index: number, text: string, nul: boolean, after: boolean }} CharCell */
/** @typedef {{ kind: "bytes", address: number, size: number, cells: CharCell[] }} BytesValue */
/** @typedef {{ kind: "raw", address: number, size: number, cells: (Marks & { byte: number })[] }} RawValue */
/** @typedef {{ kind: "array", address: number, size: number, items: Value[] }} ArrayValue */
/** @typedef {{ name: string, offset: number, size: number, bit?: number, bits?: number, value: Value }} FieldValue */
/** @typedef {{ offset: number, bit: number, bits: number }} SpareBits */
/** @typedef {{ kind: "struct", address: number, size: number, fields: FieldValue[], spareBits?: SpareBits[],
 *               padding: (Marks & { offset: number })[] }} StructValue */
/** @typedef {ScalarValue | FloatValue | PointerValue | BytesValue | RawValue | ArrayValue | StructValue} Value
 *           a value as the step holds it, by its kind */
/** @typedef {{ kept: Kept, at: number, type: number }} Place where a variable's bytes lie */
/** @typedef {{ offset: number, byte: number, set: boolean, changed: boolean, wrote: boolean, leaf: string,
 *               first: boolean, padding: boolean, row?: number }} VariableByte */

// The ids of the cells that pointers link to: a frame's variable, a global, a heap
// block and a string in constant data.
export const cellsId = {
    /** @param {number} base @param {string} name */
    frame: (base, name) => `cells-${base}-${name}`,
    /** @param {string} name */
    global: (name) => `global-${name}`,
    /** @param {number} address */
    block: (address) => `block-${address}`,
    /** @param {number} address */
    constant: (address) => `constant-${address}`,
};

// A heap block's value as objects of type `index`: one, or as many as it holds whole
// (what the step kept of it), with the type's name to show.
/**
 * @param {TraceMap} traceMap
 * @param {Step} step
 * @param {Region & { size: number }} kept
 * @param {number} index
 * @param {Uint8Array} [memory]
 * @returns {{ type: string | null, value: Value }}
 */
export function blockValue(traceMap, step, kept, index, memory) {
    const type = traceMap.types[index];
    const length = kept.bytes.length;
    if (type.size > length) return { type: null, value: rawBytes(kept) };
    if (kept.size === type.size)
        return { type: type.name ?? null, value: valueAt(traceMap, step, kept, index, 0, memory) };
    const count = Math.floor(length / type.size);
    if (!count) return { type: null, value: rawBytes(kept) };
    const name = `${type.name}[${Math.floor(kept.size / type.size)}]`;
    if (type.kind === "base" && type.size === 1 && /char/.test(type.encoding ?? ""))
        return { type: name, value: charCells(kept, 0, count) };
    return {
        type: name,
        value: {
            kind: "array",
            address: kept.address,
            size: count * type.size,
            items: Array.from({ length: count }, (_, i) => valueAt(traceMap, step, kept, index, i * type.size, memory)),
        },
    };
}

// A block's bytes as they are, with their marks: { kind: "raw", address, size, cells }.
/**
 * @param {Region} kept
 * @returns {RawValue}
 */
export function rawBytes(kept) {
    return {
        kind: "raw",
        address: kept.address,
        size: kept.bytes.length,
        cells: [...kept.bytes].map((byte, k) => ({ byte, ...marks(kept, k, 1) })),
    };
}

// A byte's text: printable ASCII as itself, NUL as \0, others escaped.
/**
 * @param {number} byte
 * @returns {string}
 */
export function byteText(byte) {
    if (byte === 0) return "\\0";
    if (byte >= 0x20 && byte < 0x7f) return String.fromCharCode(byte);
    return (
        /** @type {Record<number, string>} */ ({ 0x07: "\\a", 0x09: "\\t", 0x0a: "\\n", 0x0d: "\\r" })[byte] ??
        `\\x${byte.toString(16).padStart(2, "0")}`
    );
}

// The length of the UTF-8 character at bytes[at], or 1 if none starts there.
/**
 * @param {Uint8Array} bytes
 * @param {number} at
 * @param {number} end
 */
function characterLength(bytes, at, end) {
    const lead = bytes[at];
    const size =
        lead >= 0xc2 && lead <= 0xdf ? 2 : lead >= 0xe0 && lead <= 0xef ? 3 : lead >= 0xf0 && lead <= 0xf4 ? 4 : 1;
    if (at + size > end) return 1;
    for (let k = 1; k < size; k++) if ((bytes[at + k] & 0xc0) !== 0x80) return 1;
    return size;
}

// Whether all `size` bytes at `at` of `kept` are set, whether any changed, and
// whether the step wrote any (a store of the value already there changes nothing); the
// bytes' address in memory.
/**
 * @param {Kept} kept
 * @param {number} at
 * @param {number} size
 * @returns {Marks}
 */
function marks(kept, at, size) {
    let set = true;
    for (let k = at; k < at + size; k++) set &&= kept.written[k] === 1;
    return {
        set,
        changed: touches(kept.diff, at, size),
        wrote: touches(kept.wrote, at, size),
        address: kept.base + kept.lo + at,
        size,
    };
}

// The value of type `index` at byte `at` of `kept`.
/**
 * @param {TraceMap} traceMap
 * @param {Step} step
 * @param {Kept} kept
 * @param {number} index
 * @param {number} at
 * @param {Uint8Array} [memory]
 * @returns {Value}
 */
export function valueAt(traceMap, step, kept, index, at, memory) {
    const type = traceMap.types[index];
    const view = new DataView(kept.bytes.buffer, kept.bytes.byteOffset, kept.bytes.byteLength);
    if (type.kind === "array") {
        const of = typeIndex(type.of);
        const count = type.count ?? 0;
        const element = traceMap.types[of];
        if (element.kind === "base" && element.size === 1 && /char/.test(element.encoding ?? ""))
            return charCells(kept, at, count);
        return {
            kind: "array",
            address: kept.base + kept.lo + at,
            size: type.size,
            items: Array.from({ length: count }, (_, i) =>
                valueAt(traceMap, step, kept, of, at + i * element.size, memory),
            ),
        };
    }
    if (type.kind === "struct") {
        const fields = type.fields ?? [];
        return {
            kind: "struct",
            address: kept.base + kept.lo + at,
            size: type.size,
            fields: fields.map((field) => ({
                name: field.name,
                offset: field.offset,
                size: traceMap.types[typeIndex(field.type)].size,
                ...(field.bits === undefined ? {} : { bit: field.bit, bits: field.bits }),
                value:
                    field.bits === undefined
                        ? valueAt(traceMap, step, kept, typeIndex(field.type), at + field.offset, memory)
                        : bitfieldValue(traceMap, kept, field, at + field.offset),
            })),
            ...(fields.some((field) => field.bits !== undefined) ? { spareBits: spareBits(traceMap, type) } : {}),
            padding: padding(traceMap, type).map((gap) => ({ ...gap, ...marks(kept, at + gap.offset, gap.size) })),
        };
    }
    const mark = marks(kept, at, type.size);
    if (type.kind === "pointer") {
        const to = view.getUint32(at, true);
        return { kind: "pointer", ...mark, to, toType: type.to, ...pointerTarget(traceMap, step, to, type, memory) };
    }
    if (type.encoding === "float") return { kind: "float", ...mark, ...floatParts(view, at, type.size) };
    /** @type {number | bigint} */
    let number;
    if (type.size === 8) number = type.encoding === "signed" ? view.getBigInt64(at, true) : view.getBigUint64(at, true);
    else if (type.size === 4) number = type.encoding === "signed" ? view.getInt32(at, true) : view.getUint32(at, true);
    else if (type.size === 2) number = type.encoding === "signed" ? view.getInt16(at, true) : view.getUint16(at, true);
    else number = type.encoding === "signed" || type.encoding === "signed_char" ? view.getInt8(at) : view.getUint8(at);
    return { kind: "scalar", ...mark, text: numberText(type, number) };
}

// A number as its type shows it: an enumerator's name with its value, a bool as a
// word, a char as a character, a signed or unsigned char that is not printable (a
// small number, most likely) by its number first.
/**
 * @param {MapType} type
 * @param {number | bigint} number
 * @returns {string}
 */
function numberText(type, number) {
    if (type.enumerators) {
        const named = type.enumerators.find(([, value]) => BigInt(value) === BigInt(number));
        return named ? `${named[0]} (${number})` : String(number);
    }
    if (type.encoding === "bool") return number ? "true" : "false";
    if (/char/.test(type.encoding ?? "")) {
        const byte = Number(number) & 0xff;
        const plain = /^((const|volatile) )*char$/.test(type.name ?? "char");
        return !plain && (byte < 0x20 || byte >= 0x7f) ? `${number} '${byteText(byte)}'` : `'${byteText(byte)}'`;
    }
    return String(number);
}

// A bitfield's own value, read from its bits of the storage unit at `at` of `kept`
// (sign-extended where its type is signed), marked by the bytes that hold its bits.
/**
 * @param {TraceMap} traceMap
 * @param {Kept} kept
 * @param {Field} bitfield
 * @param {number} at
 * @returns {ScalarValue}
 */
function bitfieldValue(traceMap, kept, bitfield, at) {
    const field = asBitfield(bitfield);
    const type = traceMap.types[typeIndex(field.type)];
    const [from, to] = bitfieldBytes(field);
    let word = 0n;
    for (let k = to - 1; k >= from; k--) word = (word << 8n) | BigInt(kept.bytes[at + k] ?? 0);
    let number = (word >> BigInt(field.bit - from * 8)) & ((1n << BigInt(field.bits)) - 1n);
    if (
        (type.encoding === "signed" || type.encoding === "signed_char") &&
        field.bits > 0 &&
        number >> BigInt(field.bits - 1)
    )
        number -= 1n << BigInt(field.bits);
    return {
        kind: "scalar",
        ...marks(kept, at + from, to - from),
        text: numberText(type, number),
        bit: field.bit,
        bits: field.bits,
    };
}

// A char buffer as cells: every byte a cell, a UTF-8 character one cell over its bytes,
// the first NUL marked and the bytes after it marked as left behind.
/**
 * @param {Kept} kept
 * @param {number} at
 * @param {number} count
 * @returns {BytesValue}
 */
export function charCells(kept, at, count) {
    /** @type {CharCell[]} */
    const cells = [];
    let ended = false;
    for (let k = 0; k < count;) {
        const byte = kept.bytes[at + k];
        const size = ended ? 1 : characterLength(kept.bytes, at + k, at + count);
        const text = size > 1 ? new TextDecoder().decode(kept.bytes.subarray(at + k, at + k + size)) : byteText(byte);
        cells.push({ index: k, text, nul: byte === 0 && !ended, after: ended, ...marks(kept, at + k, size) });
        if (byte === 0) ended = true;
        k += size;
    }
    return { kind: "bytes", address: kept.base + kept.lo + at, size: count, cells };
}

// Where a pointer leads, as { text, target, string, freed, nowhere }: a variable of a
// frame shown ("main: table[1]"), a global ("buffer[12]"), a heap block ("block at
// 0x11490 +4", `freed` if the step shows it freed, and `block`, { address, offset, freed },
// for the page to name it in its language), a string in constant data (its text,
// and `string`, its bytes), null, or nowhere the step knows (`nowhere`, its address).
// `target` is { cells, address, size, base? }: the id of the cells drawn for what it
// reaches, the object reached, and for a frame's variable, the frame's base. A string literal is an unnamed global to some compilers.
/**
 * @param {TraceMap} traceMap
 * @param {Step} step
 * @param {number} address
 * @param {MapType} type
 * @param {Uint8Array} [memory]
 * @returns {PointerTarget}
 */
function pointerTarget(traceMap, step, address, type, memory) {
    if (address === 0) return { text: "null" };
    const to = type.to === null || type.to === undefined ? null : traceMap.types[type.to];
    /** @type {(cells: string) => Target} */
    const reached = (cells) => ({ cells, address, size: to?.size || 1 });
    for (let i = step.frames.length - 1; i >= 0; i--) {
        const frame = step.frames[i];
        const fn = traceMap.functions[frame.fn];
        for (const v of fn.vars) {
            if (v.frame === undefined || v.type === null) continue;
            const start = frame.base + v.frame;
            const size = traceMap.types[v.type].size;
            if (address >= start && address < start + size)
                return {
                    text: `${fn.name}: ${v.name}${path(traceMap, v.type, address - start, to?.size ?? 0)}`,
                    target: { ...reached(cellsId.frame(frame.base, v.name)), base: frame.base },
                };
        }
    }
    for (const [i, global] of traceMap.globals.entries()) {
        if (global.type === null) continue;
        const size = traceMap.types[global.type].size;
        if (global.name && address >= global.address && address < global.address + size)
            return {
                text: `${global.name}${path(traceMap, global.type, address - global.address, to?.size ?? 0)}`,
                ...(step.globals?.[i] ? { target: reached(cellsId.global(global.name)) } : {}),
            };
    }
    const block = step.heap?.find((b) => address >= b.address && address < b.address + Math.max(b.size, 1));
    if (block)
        return {
            text:
                `${block.freed ? "freed " : ""}block at 0x${block.address.toString(16)}` +
                (address > block.address ? ` +${address - block.address}` : ""),
            block: { address: block.address, offset: address - block.address, freed: Boolean(block.freed) },
            freed: Boolean(block.freed),
            target: reached(cellsId.block(block.address)),
        };
    // Only constant data never changes: any other bytes in memory now may be what a
    // later step wrote, not what this step's pointer reached.
    const constant = traceMap.constants?.find(([from, end]) => address >= from && address < end);
    if (memory && constant && to && to.size === 1) {
        const limit = Math.min(constant[1], memory.length);
        const end = memory.subarray(0, limit).indexOf(0, address);
        if (end >= 0 && end - address <= 256) {
            const string = memory.slice(address, end);
            return {
                text: `"${stringText(string).replace(/"/g, '\\"')}"`,
                string,
                target: reached(cellsId.constant(address)),
            };
        }
    }
    return { text: `0x${address.toString(16)}`, nowhere: !constant };
}

// The text of a string's bytes: its UTF-8 characters, and the bytes that are not
// printable ASCII or part of a character escaped.
/**
 * @param {Uint8Array} bytes
 * @returns {string}
 */
function stringText(bytes) {
    let text = "";
    for (let at = 0; at < bytes.length;) {
        const size = characterLength(bytes, at, bytes.length);
        text += size > 1 ? new TextDecoder().decode(bytes.subarray(at, at + size)) : byteText(bytes[at]);
        at += size;
    }
    return text;
}

// The element or field path of byte `offset` into type `index`, down to an object of
// `size` bytes: "[1]", "[2].name[0]".
/**
 * @param {TraceMap} traceMap
 * @param {number} index
 * @param {number} offset
 * @param {number} size
 * @returns {string}
 */
function path(traceMap, index, offset, size) {
    const type = traceMap.types[index];
    if (offset === 0 && type.size <= size) return "";
    if (type.kind === "array") {
        const of = typeIndex(type.of);
        const element = traceMap.types[of].size;
        const i = Math.floor(offset / element);
        return `[${i}]${path(traceMap, of, offset - i * element, size)}`;
    }
    if (type.kind === "struct") {
        const field = [...(type.fields ?? [])].reverse().find((f) => f.offset <= offset);
        return field ? `.${field.name}${path(traceMap, typeIndex(field.type), offset - field.offset, size)}` : "";
    }
    return "";
}
