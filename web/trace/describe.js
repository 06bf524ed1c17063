// What a step of a traced run holds, for showing: its frames, each variable with its
// value drawn from the frame's snapshot, by its type in the map. Plain JavaScript
// without the DOM: the memory view and the tests under Node use it alike.
import { touches } from "./recorder.js";

// What the frames of `step` hold, for showing: [{ name, fn, base, vars }], the
// outermost first, each variable { name, type, value } with only the variables in scope
// where the frame stands: the running function at the step's site, a caller at the site
// it called from. `memory` (the program's bytes, at any time) serves the string
// literals that pointers reach outside the frames, which do not change.
export function describe(map, step, memory) {
    const last = step.frames.length - 1;
    return step.frames.map((frame, index) => {
        const fn = map.functions[frame.fn];
        const address = map.sites[index === last ? step.site : frame.at ?? step.site].address;
        const vars = fn.vars
            .filter((v) => (v.frame !== undefined || (v.local !== undefined && frame.held)) && v.type !== null &&
                           (!v.scope || (address >= v.scope[0] && address < v.scope[1])))
            .map((v) => ({ name: v.name, type: map.types[v.type].name, param: v.param,
                           value: v.frame !== undefined ? valueAt(map, step, frame, v.type, v.frame - frame.lo, memory)
                                                        : valueAt(map, step, frame.held, v.type, 0, memory) }));
        return { name: fn.name, fn: frame.fn, base: frame.base, vars };
    });
}

// A byte's text: printable ASCII as itself, NUL as \0, others escaped.
function byteText(byte) {
    if (byte === 0)
        return "\\0";
    if (byte >= 0x20 && byte < 0x7f)
        return String.fromCharCode(byte);
    return { 0x07: "\\a", 0x09: "\\t", 0x0a: "\\n", 0x0d: "\\r" }[byte] ?? `\\x${byte.toString(16).padStart(2, "0")}`;
}

// The length of the UTF-8 character at bytes[at], or 1 if none starts there.
function characterLength(bytes, at, end) {
    const lead = bytes[at];
    const size = lead >= 0xc2 && lead <= 0xdf ? 2 : lead >= 0xe0 && lead <= 0xef ? 3 : lead >= 0xf0 && lead <= 0xf4 ? 4 : 1;
    if (at + size > end)
        return 1;
    for (let k = 1; k < size; k++)
        if ((bytes[at + k] & 0xc0) !== 0x80)
            return 1;
    return size;
}

// Whether all `size` bytes at `at` of the frame are set, whether any changed, and
// whether the step wrote any (a store of the value already there changes nothing); the
// bytes' address in memory.
function marks(frame, at, size) {
    let set = true;
    for (let k = at; k < at + size; k++)
        set &&= frame.written[k] === 1;
    return { set, changed: touches(frame.diff, at, size), wrote: touches(frame.wrote, at, size),
             address: frame.base + frame.lo + at, size };
}

// The value of type `index` at byte `at` of the frame's snapshot.
function valueAt(map, step, frame, index, at, memory) {
    const type = map.types[index];
    const view = new DataView(frame.bytes.buffer, frame.bytes.byteOffset, frame.bytes.byteLength);
    if (type.kind === "array") {
        const element = map.types[type.of];
        if (element.kind === "base" && element.size === 1 && /char/.test(element.encoding))
            return charCells(frame, at, type.count);
        return { kind: "array", address: frame.base + frame.lo + at, size: type.size, items: Array.from({ length: type.count },
                                                  (_, i) => valueAt(map, step, frame, type.of, at + i * element.size, memory)) };
    }
    if (type.kind === "struct")
        return { kind: "struct", address: frame.base + frame.lo + at, size: type.size, fields: type.fields.map((field) => ({
            name: field.name, value: valueAt(map, step, frame, field.type, at + field.offset, memory) })) };
    const mark = marks(frame, at, type.size);
    if (type.kind === "pointer") {
        const to = view.getUint32(at, true);
        return { kind: "pointer", ...mark, to, ...pointerTarget(map, step, to, type, memory) };
    }
    if (type.encoding === "float")
        return { kind: "float", ...mark, ...floatParts(view, at, type.size) };
    let number;
    if (type.size === 8)
        number = type.encoding === "signed" ? view.getBigInt64(at, true) : view.getBigUint64(at, true);
    else if (type.size === 4)
        number = type.encoding === "signed" ? view.getInt32(at, true) : view.getUint32(at, true);
    else if (type.size === 2)
        number = type.encoding === "signed" ? view.getInt16(at, true) : view.getUint16(at, true);
    else
        number = type.encoding === "signed" || type.encoding === "signed_char" ? view.getInt8(at) : view.getUint8(at);
    let text = String(number);
    if (type.encoding === "bool")
        text = number ? "true" : "false";
    else if (/char/.test(type.encoding))
        text = `'${byteText(Number(number) & 0xff)}'`;
    return { kind: "scalar", ...mark, text };
}

// A char buffer as cells: every byte a cell, a UTF-8 character one cell over its bytes,
// the first NUL marked and the bytes after it marked as left behind.
function charCells(frame, at, count) {
    const cells = [];
    let ended = false;
    for (let k = 0; k < count;) {
        const byte = frame.bytes[at + k];
        const size = ended ? 1 : characterLength(frame.bytes, at + k, at + count);
        const text = size > 1 ? new TextDecoder().decode(frame.bytes.subarray(at + k, at + k + size)) : byteText(byte);
        cells.push({ index: k, size, text, nul: byte === 0 && !ended, after: ended, ...marks(frame, at + k, size) });
        if (byte === 0)
            ended = true;
        k += size;
    }
    return { kind: "bytes", address: frame.base + frame.lo + at, size: count, cells };
}

// A float or double: its shortest text that reads back as itself, its exact decimal
// value, and its sign, exponent and mantissa bits.
function floatParts(view, at, size) {
    const single = size === 4;
    const value = single ? view.getFloat32(at, true) : view.getFloat64(at, true);
    const bits = single ? BigInt(view.getUint32(at, true)) : view.getBigUint64(at, true);
    const [exponentBits, mantissaBits] = single ? [8, 23] : [11, 52];
    const binary = bits.toString(2).padStart(1 + exponentBits + mantissaBits, "0");
    let text = String(value);
    if (single && Number.isFinite(value)) {
        for (let digits = 1; digits <= 9; digits++) {
            const candidate = Number(value.toPrecision(digits));
            if (Math.fround(candidate) === value) {
                text = String(candidate);
                break;
            }
        }
    }
    return { value, text, exact: exactDecimal(value), sign: binary[0],
             exponent: binary.slice(1, 1 + exponentBits), mantissa: binary.slice(1 + exponentBits) };
}

// The exact decimal value of a finite double: every binary fraction ends in decimal.
export function exactDecimal(value) {
    if (!Number.isFinite(value))
        return String(value);
    const negative = value < 0 || Object.is(value, -0);
    let scaled = Math.abs(value);
    let shift = 0;
    while (!Number.isInteger(scaled)) {
        scaled *= 2;
        shift++;
    }
    // |value| = scaled / 2^shift = scaled * 5^shift / 10^shift
    const digits = (BigInt(scaled) * 5n ** BigInt(shift)).toString().padStart(shift + 1, "0");
    const whole = digits.slice(0, digits.length - shift);
    const fraction = digits.slice(digits.length - shift);
    return `${negative ? "-" : ""}${whole}${fraction ? `.${fraction}` : ""}`;
}

// Where a pointer leads, as { text, target, string }: a variable of a frame shown
// ("main: table[1]", with target { base, name, address, size } naming it and the object
// reached), a global ("buffer[12]"), a string in constant data (its text, and `string`,
// its bytes), or null. A string literal is an unnamed global to some compilers.
function pointerTarget(map, step, address, type, memory) {
    if (address === 0)
        return { text: "null" };
    const to = type.to === null ? null : map.types[type.to];
    for (let i = step.frames.length - 1; i >= 0; i--) {
        const frame = step.frames[i];
        const fn = map.functions[frame.fn];
        for (const v of fn.vars) {
            if (v.frame === undefined || v.type === null)
                continue;
            const start = frame.base + v.frame;
            const size = map.types[v.type].size;
            if (address >= start && address < start + size)
                return { text: `${fn.name}: ${v.name}${path(map, v.type, address - start, to?.size ?? 0)}`,
                         target: { base: frame.base, name: v.name, address, size: to?.size || 1 } };
        }
    }
    for (const global of map.globals) {
        const size = map.types[global.type].size;
        if (global.name && address >= global.address && address < global.address + size)
            return { text: `${global.name}${path(map, global.type, address - global.address, to?.size ?? 0)}` };
    }
    // Only constant data never changes: any other bytes in memory now may be what a
    // later step wrote, not what this step's pointer reached.
    const constant = map.constants?.find(([from, end]) => address >= from && address < end);
    if (memory && constant && to && to.size === 1) {
        const limit = Math.min(constant[1], memory.length);
        const end = memory.subarray(0, limit).indexOf(0, address);
        if (end >= 0 && end - address <= 256) {
            const string = memory.slice(address, end);
            return { text: `"${stringText(string).replace(/"/g, "\\\"")}"`, string };
        }
    }
    return { text: `0x${address.toString(16)}` };
}

// The text of a string's bytes: its UTF-8 characters, and the bytes that are not
// printable ASCII or part of a character escaped.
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
function path(map, index, offset, size) {
    const type = map.types[index];
    if (offset === 0 && type.size <= size)
        return "";
    if (type.kind === "array") {
        const element = map.types[type.of].size;
        const i = Math.floor(offset / element);
        return `[${i}]${path(map, type.of, offset - i * element, size)}`;
    }
    if (type.kind === "struct") {
        const field = [...type.fields].reverse().find((f) => f.offset <= offset);
        return field ? `.${field.name}${path(map, field.type, offset - field.offset, size)}` : "";
    }
    return "";
}
