// A traced program's memory as the recorder sees it: its bytes, which of them a store
// has set (and which since the last step), and copies of a span of them kept as a step
// keeps a frame's bytes. Plain JavaScript without the DOM.

/** @typedef {import("./types.js").TraceMap} TraceMap */
/** @typedef {import("./types.js").Region} Region */

const ARENA = 1 << 20; // the bytes of a block that snapshots are cut from

/**
 * The size in bytes of map type `index` (0 for void).
 * @param {TraceMap} map
 * @param {number | null} index
 * @returns {number}
 */
export function typeSize(map, index) {
    return index === null ? 0 : (map.types[index].size ?? 0);
}

/**
 * `ranges` ([from, to) pairs of a span's bytes, or null) with byte `at` added: bytes
 * come in order, so a range mostly grows at its end.
 * @param {number[] | null} ranges
 * @param {number} at
 * @returns {number[]}
 */
export function widen(ranges, at) {
    if (!ranges) return [at, at + 1];
    if (ranges[ranges.length - 1] === at) ranges[ranges.length - 1] = at + 1;
    else ranges.push(at, at + 1);
    return ranges;
}

/**
 * Whether `ranges` reach any of the `size` bytes at `at`.
 * @param {number[] | null} ranges
 * @param {number} at
 * @param {number} size
 * @returns {boolean}
 */
export function touches(ranges, at, size) {
    if (ranges) for (let i = 0; i < ranges.length; i += 2) if (ranges[i] < at + size && ranges[i + 1] > at) return true;
    return false;
}

export class Marks {
    constructor() {
        this.memory = null;
        this.view = null;
        this.written = new Uint8Array(0); // for each byte of memory: 0 never written, 2 since the last step, 1 before
        /** @type {number[]} */
        this.fresh = []; // [from, to) pairs written since the last step
        this.low = 0; // the bytes stored into since the last step lie in [low, high)
        this.high = Infinity;
        this.arena = new Uint8Array(0);
        this.used = 0;
    }

    /**
     * `length` zero bytes of their own. Snapshots are cut from large blocks: a typed
     * array of its own costs a microsecond, a piece of a block a tenth of that.
     * @param {number} length
     * @returns {Uint8Array}
     */
    take(length) {
        if (this.used + length > this.arena.length) {
            this.arena = new Uint8Array(Math.max(ARENA, length));
            this.used = 0;
        }
        const piece = this.arena.subarray(this.used, this.used + length);
        this.used += length;
        return piece;
    }

    /**
     * A copy of source[from, from + length).
     * @param {Uint8Array} source
     * @param {number} from
     * @param {number} length
     * @returns {Uint8Array}
     */
    copy(source, from, length) {
        const piece = this.take(length);
        piece.set(source.subarray(from, from + length));
        return piece;
    }

    /**
     * The program's memory, before it starts; `data`, the [from, to) of its globals and
     * constant data, is set already.
     * @param {WebAssembly.Memory} memory
     * @param {[number, number] | undefined} data
     */
    attach(memory, data) {
        this.memory = memory;
        this.view = null;
        if (data) this.marks(data[1]).fill(1, data[0], data[1]);
    }

    /**
     * The marks of memory's bytes, grown to reach `end` at least.
     * @param {number} end
     * @returns {Uint8Array}
     */
    marks(end) {
        if (end > this.written.length) {
            const grown = new Uint8Array(Math.max(end, this.memory?.buffer.byteLength ?? 0, this.written.length * 2));
            grown.set(this.written);
            this.written = grown;
        }
        return this.written;
    }

    /**
     * The program's bytes; a view is made again only when memory has grown, which
     * empties the views of its old buffer (asking memory for its buffer at each step
     * would cost more than the step).
     * @returns {Uint8Array}
     */
    bytes() {
        if (this.view === null || this.view.length === 0)
            this.view = new Uint8Array(/** @type {WebAssembly.Memory} */ (this.memory).buffer);
        return this.view;
    }

    /**
     * The store hook: `size` bytes at `address` were written. A byte written since the
     * last step is marked 2 until that step is made, then 1: set, and once written.
     * @param {number} address
     * @param {number} size
     */
    stored(address, size) {
        const end = address + size;
        const written = this.marks(end);
        for (let at = address; at < end; at++) written[at] = 2;
        const fresh = this.fresh;
        if (fresh.length && fresh[fresh.length - 1] === address) fresh[fresh.length - 1] = end;
        else fresh.push(address, end);
        if (address < this.low) this.low = address;
        if (end > this.high) this.high = end;
    }

    /**
     * The `size` bytes at `address` as a frame's bytes are kept: `before` if no store
     * has reached them since.
     * @param {number} address
     * @param {number} size
     * @param {Region | null | undefined} before
     * @returns {Region}
     */
    region(address, size, before) {
        const { written, fresh } = this;
        const end = address + size;
        if (
            before?.address === address &&
            before.bytes.length === size &&
            (address >= this.high ||
                end <= this.low ||
                !fresh.some((to, i) => i % 2 === 0 && to < end && fresh[i + 1] > address))
        )
            return before.diff || before.wrote ? { ...before, diff: null, wrote: null } : before;
        const bytes = this.bytes().slice(address, end);
        const marks = new Uint8Array(size);
        /** @type {number[] | null} */
        let wrote = null;
        /** @type {number[] | null} */
        let diff = null;
        for (let k = 0; k < size; k++) {
            const mark = written[address + k] ?? 0;
            marks[k] = mark !== 0 ? 1 : 0;
            if (mark === 2) wrote = widen(wrote, k);
            if (before?.address === address && before.bytes[k] !== bytes[k]) diff = widen(diff, k);
        }
        return { address, base: address, lo: 0, bytes, written: marks, diff, wrote };
    }

    /** The bytes written since the last step become bytes written before. */
    settle() {
        const { written, fresh } = this;
        for (let i = 0; i < fresh.length; i += 2)
            for (let at = fresh[i]; at < fresh[i + 1]; at++) if (written[at] === 2) written[at] = 1;
        fresh.length = 0;
        this.low = Infinity;
        this.high = 0;
    }
}
