// The frames of a traced program's running functions at each step: which calls have
// begun or returned since the step before, and each frame's bytes and marks, the same
// object as before while no store has reached it. Plain JavaScript without the DOM.

import { typeSize, widen } from "./marks.js";

/** @typedef {import("./types.js").TraceMap} TraceMap */
/** @typedef {import("./types.js").Frame} Frame */
/** @typedef {import("./types.js").Region} Region */
/** @typedef {import("./marks.js").Marks} Marks */

/**
 * Each function's frame bytes that its variables cover: [lo, hi) from the frame base.
 * @param {TraceMap} map
 * @returns {[number, number][]}
 */
function frameSpans(map) {
    return map.functions.map((fn) => {
        let lo = Infinity,
            hi = -Infinity;
        for (const variable of fn.vars) {
            if (variable.frame === undefined) continue;
            lo = Math.min(lo, variable.frame);
            hi = Math.max(hi, variable.frame + typeSize(map, variable.type));
        }
        return lo < hi ? [lo, hi] : [0, 0];
    });
}

export class FrameKeeper {
    /**
     * @param {TraceMap} map
     * @param {Marks} marks  the program's memory and its marks
     */
    constructor(map, marks) {
        this.map = map;
        this.marks = marks;
        this.spans = frameSpans(map);
        // Each function's variable that lies outside its frame, where a wasm local
        // points (a record it returns through a hidden pointer): { size } or undefined.
        this.heldVars = map.functions.map((fn) => {
            const held = fn.vars.find((v) => v.local !== undefined && v.type !== null);
            return held ? { size: typeSize(map, held.type), param: held.param } : undefined;
        });
        /** @type {number | null} */
        this.heldAt = null; // where the hook said the running function's such variable lies
        // A function without locals has no frame of its own: it runs at its caller's base.
        this.frameless = map.functions.map((fn) => "global" in (fn.base ?? {}));
        // A function that calls nothing is no caller of a call that begins.
        this.leaf = map.functions.map((fn) => fn.leaf === true);
        this.calling = false; // the hook said that a call begins
        this.callTop = 0; // and where the stack's top was then (0: not told)
        /** @type {number[]} */
        this.near = []; // the ranges written since the last step that reach the running frames
        // The lowest and highest byte that any function's variables take from its base.
        this.lowest = Math.min(0, ...this.spans.map((span) => span[0]));
        this.highest = Math.max(0, ...this.spans.map((span) => span[1]));
        /** @type {number[]} */
        this.watched = []; // the frames, by index, that marked a change at the last step or hold a record
        // The first frame whose base lies above its caller's, or Infinity: while there is
        // none, the frames lie by their bases, highest first, and a range that a store
        // wrote is found among them by halves.
        this.unorderedFrom = Infinity;
        /** @type {Frame[]} */
        this.frames = []; // the running functions, outermost first
    }

    /**
     * The frames at the step before `site` runs in the frame at `base`, `lastSite` the
     * one before: those of the step before, shared while unchanged. Each frame of a
     * caller keeps `at`, the site it called from, for the scopes it is in. Whether a
     * call began or a store changed a frame.
     * @param {number} base
     * @param {number} site
     * @param {number} lastSite
     * @returns {boolean}
     */
    step(base, site, lastSite) {
        const fn = this.map.sites[site].fn;
        const calling = this.calling;
        this.calling = false;
        // Frames deeper than this one have returned. One at the same base is this
        // function's, unless another function is there, which has returned, or a call
        // begins: then the same function there has returned, and another function is
        // the caller if only this one has no frame of its own.
        let depth = this.frames.length;
        // A frame below the stack's top where a call began has returned: a caller's
        // frame lies at or above it, and a call that the C library makes back into the
        // program comes from above the frames that it called before. So has a frame of
        // a function that calls nothing, which the library may call back from deeper.
        if (calling)
            while (depth > 0 && (this.frames[depth - 1].base < this.callTop || this.leaf[this.frames[depth - 1].fn]))
                depth--;
        for (; depth > 0; depth--) {
            const top = this.frames[depth - 1];
            if (top.base > base) break;
            if (top.base < base) continue;
            if (calling ? top.fn !== fn && this.frameless[fn] && !this.frameless[top.fn] : top.fn === fn) break;
        }
        /** @type {(Frame | null)[]} a call that begins has its frame made below */
        let frames = depth === this.frames.length ? this.frames : this.frames.slice(0, depth);
        if (this.unorderedFrom >= depth) this.unorderedFrom = Infinity;
        const top = frames[depth - 1];
        const entered = calling || !(top && top.base === base && top.fn === fn);
        if (entered) {
            this.forget(fn, base);
            // A record that the call returns through a hidden pointer is not set yet.
            const held = this.heldVars[fn];
            const written = this.marks.written;
            if (held && !held.param && this.heldAt !== null)
                written.fill(0, this.heldAt, Math.min(this.heldAt + held.size, written.length));
            if (frames === this.frames) frames = frames.slice();
            // The caller stopped last where it called, unless a call it made just returned.
            const from = lastSite >= 0 ? this.map.sites[lastSite] : null;
            if (top && from?.fn === top.fn && top.at !== lastSite) frames[depth - 1] = { ...top, at: lastSite };
            if (top && base > top.base) this.unorderedFrom = Math.min(this.unorderedFrom, depth);
            frames.push(null);
        }
        let changed = entered;
        const last = frames.length - 1;
        const checked = this.toCheck(frames, fn, base);
        /** @type {number[]} */
        const watched = [];
        for (const at of checked) {
            const before = frames[at];
            const frame = before ? this.keptFrame(before, at === last) : this.newFrame(fn, base, site);
            if (frame !== before) {
                if (frames === this.frames) frames = frames.slice();
                frames[at] = frame;
                changed ||= frame.wrote !== null || frame.held?.wrote != null;
            }
            if (frame.wrote !== null || frame.held !== null) watched.push(at);
        }
        this.watched = watched;
        this.heldAt = null;
        this.frames = /** @type {Frame[]} */ (frames);
        return changed;
    }

    // The ranges written since the last step that reach the frames' bytes, in `near`:
    // most stores of a step go elsewhere (a global buffer, the C library's own frames).
    /**
     * @param {(Frame | null)[]} frames  null for the frame of a call that begins
     * @param {number} fn  that call's function
     * @param {number} base  and its frame's base
     */
    nearFrames(frames, fn, base) {
        let low = Infinity,
            high = 0;
        if (this.unorderedFrom === Infinity && frames.length) {
            low = (frames[frames.length - 1]?.base ?? base) + this.lowest;
            high = (frames[0]?.base ?? base) + this.highest;
        } else
            for (const frame of frames) {
                const span = this.spans[frame?.fn ?? fn],
                    lo = span[0],
                    hi = span[1];
                const frameBase = frame?.base ?? base;
                low = Math.min(low, frameBase + lo);
                high = Math.max(high, frameBase + hi);
            }
        const { near } = this;
        const { fresh } = this.marks;
        near.length = 0;
        if (low >= this.marks.high || high <= this.marks.low) return;
        for (let i = 0; i < fresh.length; i += 2)
            if (fresh[i] < high && fresh[i + 1] > low) near.push(fresh[i], fresh[i + 1]);
    }

    // The frames, by index in order, that may have changed since the step before: the
    // innermost, those that marked a change then or hold a record outside their frame,
    // and those that a range written since reaches. The others are the same objects as
    // before, and a step of a deep recursion costs no more than one of a shallow one.
    /**
     * @param {(Frame | null)[]} frames  null for the frame of a call that begins
     * @param {number} fn  that call's function
     * @param {number} base  and its frame's base
     * @returns {number[]}
     */
    toCheck(frames, fn, base) {
        const last = frames.length - 1;
        const found = new Set(this.watched.filter((at) => at < last));
        found.add(last);
        this.nearFrames(frames, fn, base);
        const { near } = this;
        for (let i = 0; i < near.length; i += 2) {
            const from = near[i],
                to = near[i + 1];
            let at = 0;
            if (this.unorderedFrom === Infinity) {
                // The first frame whose base lies below where a frame could hold `to`.
                let hi = last;
                while (at < hi) {
                    const mid = (at + hi) >> 1;
                    if (/** @type {Frame} */ (frames[mid]).base + this.lowest >= to) at = mid + 1;
                    else hi = mid;
                }
            }
            for (; at < last; at++) {
                const frame = /** @type {Frame} */ (frames[at]);
                if (this.unorderedFrom === Infinity && frame.base + this.highest <= from) break;
                const span = this.spans[frame.fn];
                if (frame.base + span[0] < to && frame.base + span[1] > from) found.add(at);
            }
        }
        return [...found].sort((a, b) => a - b);
    }

    // A running frame as this step finds it, the innermost if `top`: `before` itself
    // while no store has reached it since. Every store is reported (the program's, its bulk copies lowered to
    // stores, and the bytes that a read brings), so only the bytes written are compared.
    /**
     * @param {Frame} before
     * @param {boolean} top
     * @returns {Frame}
     */
    keptFrame(before, top) {
        const span = this.spans[before.fn],
            lo = span[0],
            hi = span[1];
        const from = before.base + lo,
            to = before.base + hi;
        const { near, marks } = this;
        const written = marks.written;
        /** @type {number[] | null} */
        let diff = null;
        /** @type {number[] | null} */
        let wrote = null;
        let marksSame = true;
        if (near.length) {
            const bytes = marks.bytes();
            for (let i = 0; i < near.length; i += 2) {
                const end = Math.min(near[i + 1], to);
                for (let k = Math.max(near[i], from); k < end; k++) {
                    if (written[k] !== 2) continue; // a new call's own variable, not set again yet
                    wrote = widen(wrote, k - from);
                    if (bytes[k] !== before.bytes[k - from]) diff = widen(diff, k - from);
                    if (before.written[k - from] !== 1) marksSame = false;
                }
            }
        }
        const held = this.heldRegion(before, top);
        if (!wrote) {
            if (held === before.held && !before.diff && !before.wrote) return before;
            return {
                fn: before.fn,
                base: before.base,
                at: before.at,
                held,
                lo,
                bytes: before.bytes,
                written: before.written,
                diff: null,
                wrote: null,
            };
        }
        let kept = before.written;
        if (!marksSame) {
            kept = marks.copy(before.written, 0, hi - lo);
            for (let i = 0; i < wrote.length; i += 2) kept.fill(1, wrote[i], wrote[i + 1]);
        }
        return {
            fn: before.fn,
            base: before.base,
            at: before.at,
            held,
            lo,
            bytes: diff ? marks.copy(marks.bytes(), from, hi - lo) : before.bytes,
            written: kept,
            diff,
            wrote,
        };
    }

    /**
     * The frame of a call that begins: its bytes, and its marks, 1 where set.
     * @param {number} fn
     * @param {number} base
     * @param {number} site
     * @returns {Frame}
     */
    newFrame(fn, base, site) {
        const span = this.spans[fn],
            lo = span[0],
            hi = span[1];
        const from = base + lo,
            to = base + hi;
        const { marks } = this;
        const { written, fresh } = marks;
        const kept = marks.copy(written, from, hi - lo);
        for (let i = 0; i < fresh.length; i += 2) {
            const end = Math.min(fresh[i + 1], to);
            for (let k = Math.max(fresh[i], from); k < end; k++) kept[k - from] = written[k] !== 0 ? 1 : 0;
        }
        /** @type {Frame} */
        const frame = {
            fn,
            base,
            at: site,
            held: null,
            lo,
            bytes: marks.copy(marks.bytes(), from, hi - lo),
            written: kept,
            diff: null,
            wrote: null,
        };
        frame.held = this.heldRegion(frame, true);
        return frame;
    }

    // The bytes of the variable that `frame`'s function holds outside its frame, kept
    // as a frame's own are, or null; where it lies the hook says before each step of
    // the function running (`running`), and a caller's stays where it was.
    /**
     * @param {Frame} frame
     * @param {boolean} running
     * @returns {Region | null}
     */
    heldRegion(frame, running) {
        const held = this.heldVars[frame.fn];
        if (!held) return null;
        const address = running && this.heldAt !== null ? this.heldAt : frame.held?.address;
        return address === undefined ? null : this.marks.region(address, held.size, frame.held);
    }

    // A new call's own variables are not set yet: what they hold is left from before.
    // Its parameters were stored by the call itself.
    /**
     * @param {number} fn
     * @param {number} base
     */
    forget(fn, base) {
        const written = this.marks.written;
        for (const variable of this.map.functions[fn].vars) {
            if (variable.param || variable.frame === undefined) continue;
            const start = base + variable.frame;
            const end = Math.min(start + typeSize(this.map, variable.type), written.length);
            if (start < end) written.fill(0, start, end);
        }
    }
}
