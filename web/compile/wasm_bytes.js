// The bytes of a WebAssembly module, read and written: a cursor with the readings that
// wasm and DWARF use, LEB128 numbers written, and the module's sections, imports,
// globals, exports and data segments as the trace build needs them.

/** @typedef {{ id: number, name: string, start: number, contentStart: number, end: number }} Section */

// A cursor over bytes, with the readings that wasm and DWARF use.
export class Reader {
    /**
     * @param {Uint8Array} bytes
     * @param {number} [at]
     */
    constructor(bytes, at = 0) {
        this.bytes = bytes;
        this.at = at;
    }
    /** @returns {number} */
    u8() {
        return this.bytes[this.at++];
    }
    /** @returns {number} */
    u16() {
        return this.u8() | (this.u8() << 8);
    }
    /** @returns {number} */
    u32() {
        return (this.u16() | (this.u16() << 16)) >>> 0;
    }
    /** @returns {number} */
    uleb() {
        return this.leb(false);
    }
    /** @returns {number} */
    sleb() {
        return this.leb(true);
    }
    /**
     * A LEB128 number, signed or not.
     * @param {boolean} signed
     * @returns {number}
     */
    leb(signed) {
        let value = 0,
            shift = 0,
            byte;
        do {
            byte = this.u8();
            value += (byte & 0x7f) * 2 ** shift;
            shift += 7;
        } while (byte & 0x80);
        return signed && byte & 0x40 ? value - 2 ** shift : value;
    }
    /** @returns {string} */
    cstring() {
        const end = this.bytes.indexOf(0, this.at);
        const text = new TextDecoder().decode(this.bytes.subarray(this.at, end));
        this.at = end + 1;
        return text;
    }
    /** @returns {string} a name as wasm writes it, its length first */
    name() {
        return new TextDecoder().decode(this.take(this.uleb()));
    }
    /**
     * @param {number} n
     * @returns {Uint8Array}
     */
    take(n) {
        const part = this.bytes.subarray(this.at, this.at + n);
        this.at += n;
        return part;
    }
}

/**
 * `value` as unsigned LEB128.
 * @param {number} value
 * @returns {number[]}
 */
export function uleb(value) {
    const out = [];
    do {
        let byte = value & 0x7f;
        value = Math.floor(value / 128);
        if (value) byte |= 0x80;
        out.push(byte);
    } while (value);
    return out;
}

/**
 * `value` as signed LEB128.
 * @param {number} value
 * @returns {number[]}
 */
export function sleb(value) {
    const out = [];
    for (;;) {
        const byte = value & 0x7f;
        value = Math.floor(value / 128);
        if ((value === 0 && !(byte & 0x40)) || (value === -1 && byte & 0x40)) {
            out.push(byte);
            return out;
        }
        out.push(byte | 0x80);
    }
}

/**
 * The module's sections, with the contents' bounds: `start` after the section's size,
 * `contentStart` after a custom section's name as well.
 * @param {Uint8Array} bytes
 * @returns {Section[]}
 */
export function sections(bytes) {
    if (bytes[0] !== 0 || bytes[1] !== 0x61 || bytes[2] !== 0x73 || bytes[3] !== 0x6d)
        throw new Error("not a WebAssembly module");
    const list = [];
    const r = new Reader(bytes, 8);
    while (r.at < bytes.length) {
        const id = r.u8();
        const size = r.uleb();
        const start = r.at;
        let name = "";
        if (id === 0) name = r.name();
        list.push({ id, name, start, contentStart: r.at, end: start + size });
        r.at = start + size;
    }
    return list;
}

/**
 * The contents of the custom section `name`, or null if the module has none.
 * @param {Uint8Array} bytes
 * @param {Section[]} list
 * @param {string} name
 * @returns {Uint8Array | null}
 */
export function customSection(bytes, list, name) {
    const s = list.find((section) => section.id === 0 && section.name === name);
    return s ? bytes.subarray(s.contentStart, s.end) : null;
}

/**
 * The index of the imported function module.name, or -1 if the module does not
 * import it.
 * @param {Uint8Array} bytes
 * @param {Section[]} list
 * @param {string} module
 * @param {string} name
 * @returns {number}
 */
export function importedFunction(bytes, list, module, name) {
    const section = list.find((s) => s.id === 2);
    if (!section) return -1;
    const r = new Reader(bytes, section.start);
    let functions = 0,
        found = -1;
    for (let count = r.uleb(); count > 0; count--) {
        const from = r.name(),
            field = r.name(),
            kind = r.u8();
        if (kind === 0) {
            if (from === module && field === name) found = functions;
            functions++;
            r.uleb();
        } else if (kind === 1) {
            r.u8();
            const flags = r.u8();
            r.uleb();
            if (flags & 1) r.uleb();
        } else if (kind === 2) {
            const flags = r.u8();
            r.uleb();
            if (flags & 1) r.uleb();
        } else {
            r.u8();
            r.u8();
        }
    }
    return found;
}

/**
 * The module's own globals: whether each is mutable, and its start if that is an
 * i32.const (null otherwise).
 * @param {Uint8Array} bytes
 * @param {Section[]} list
 * @returns {{ mutable: boolean, value: number | null }[]}
 */
export function globalsOf(bytes, list) {
    const section = list.find((s) => s.id === 6);
    const globals = [];
    if (section) {
        const r = new Reader(bytes, section.start);
        for (let count = r.uleb(); count > 0; count--) {
            r.u8(); // the value's type
            const mutable = r.u8() === 1;
            const op = r.u8();
            const value = op === 0x41 ? r.sleb() >>> 0 : null;
            while (r.u8() !== 0x0b); // the rest of the initializer
            globals.push({ mutable, value });
        }
    }
    return globals;
}

/**
 * The exported globals: name -> global index.
 * @param {Uint8Array} bytes
 * @param {Section[]} list
 * @returns {Map<string, number>}
 */
export function exportedGlobals(bytes, list) {
    const section = list.find((s) => s.id === 7);
    const exported = new Map();
    if (section) {
        const r = new Reader(bytes, section.start);
        for (let count = r.uleb(); count > 0; count--) {
            const name = r.name();
            const kind = r.u8(),
                index = r.uleb();
            if (kind === 3) exported.set(name, index);
        }
    }
    return exported;
}

/**
 * The module's data segments, offset null for a passive one.
 * @param {Uint8Array} bytes
 * @param {Section[]} list
 * @returns {{ offset: number | null, size: number }[]}
 */
export function dataSegments(bytes, list) {
    const data = list.find((s) => s.id === 11);
    if (!data) return [];
    const segments = [];
    const r = new Reader(bytes, data.start);
    for (let count = r.uleb(); count > 0; count--) {
        const flags = r.uleb();
        /** @type {number | null} */
        let offset = null;
        if (flags === 2) r.uleb(); // the memory's index
        if (flags !== 1) {
            // an active segment: its offset is i32.const N, end
            const op = r.u8();
            const value = r.sleb();
            if (op === 0x41 && r.u8() === 0x0b) offset = value >>> 0;
        }
        const size = r.uleb();
        r.at += size;
        segments.push({ offset, size });
    }
    return segments;
}

/**
 * The names that the name section gives data segments, as [index, name] in its
 * order; none if the module has no name section.
 * @param {Uint8Array} bytes
 * @param {Section[]} list
 * @returns {[number, string][]}
 */
export function dataSegmentNames(bytes, list) {
    const names = list.find((s) => s.id === 0 && s.name === "name");
    /** @type {[number, string][]} */
    const out = [];
    if (!names) return out;
    const n = new Reader(bytes, names.contentStart);
    while (n.at < names.end) {
        const id = n.u8();
        const end = n.uleb() + n.at;
        if (id === 9) {
            // data segment names
            for (let count = n.uleb(); count > 0; count--) {
                const index = n.uleb();
                out.push([index, n.name()]);
            }
        }
        n.at = end;
    }
    return out;
}
