// The steps of a traced run, recorded. The trace build calls trace.line(frame_base,
// site) before each statement, and binaryen's memory instrumentation reports every
// store. At each call the recorder reads the frames of the running functions from the
// program's memory, compares them with what they held at the step before, and keeps
// the step (FORMAT.md says what a step holds).
// Plain JavaScript without the DOM: the page and the tests under Node use it alike.

import { Checker } from "./checks.js";

export const KEEP = 20000;  // steps kept for going back; older ones are let go
const ARENA = 1 << 20;  // the bytes of a block that snapshots are cut from
// The most bytes of a heap block kept at each step, and the largest global kept: a
// step copies what changed of them, and a buffer of megabytes would cost a copy each.
export const KEPT = 4096;
// What the trace hook's trace.heap says (trace_hook.cpp).
const FREEING = 0, GIVEN = 1, ZEROED = 2, RESIZING = 3, RESIZED = 4, ALLOCATING = 5, FREED = 6;

// Drops the oldest of `steps` beyond the latest `keep`. A batch at a time: dropping one
// a step would move the whole list each step.
export function keepLatest(steps, keep) {
    if (steps.length >= keep * 1.25)
        steps.splice(0, steps.length - keep);
}

// Whether a run in `mode` (live, change or line) stops at `step`.
export function stopsAt(mode, step) {
    return mode === "line" || (mode === "change" && step.changed);
}

// The size in bytes of map type `index` (0 for void).
function typeSize(map, index) {
    return index === null ? 0 : map.types[index].size ?? 0;
}

// Each function's frame bytes that its variables cover: [lo, hi) from the frame base.
function frameSpans(map) {
    return map.functions.map((fn) => {
        let lo = Infinity, hi = -Infinity;
        for (const variable of fn.vars) {
            if (variable.frame === undefined)
                continue;
            lo = Math.min(lo, variable.frame);
            hi = Math.max(hi, variable.frame + typeSize(map, variable.type));
        }
        return lo < hi ? [lo, hi] : [0, 0];
    });
}

// `ranges` ([from, to) pairs of a frame's bytes, or null) with byte `at` added: bytes
// come in order, so a range mostly grows at its end.
function widen(ranges, at) {
    if (!ranges)
        return [at, at + 1];
    if (ranges[ranges.length - 1] === at)
        ranges[ranges.length - 1] = at + 1;
    else
        ranges.push(at, at + 1);
    return ranges;
}

// Whether `ranges` reach any of the `size` bytes at `at`.
export function touches(ranges, at, size) {
    if (ranges)
        for (let i = 0; i < ranges.length; i += 2)
            if (ranges[i] < at + size && ranges[i + 1] > at)
                return true;
    return false;
}

export class Recorder {
    // `checks(fault)`, if given, hears of each memory error (checks.js) and says whether
    // the run stops there.
    constructor(map, { keep = KEEP, checks = null } = {}) {
        this.map = map;
        this.checker = checks && map.layout ? new Checker(map, this, checks) : null;
        this.keep = keep;
        this.spans = frameSpans(map);
        // Each function's variable that lies outside its frame, where a wasm local
        // points (a record it returns through a hidden pointer): { size } or undefined.
        this.heldVars = map.functions.map((fn) => {
            const held = fn.vars.find((v) => v.local !== undefined && v.type !== null);
            return held ? { size: typeSize(map, held.type), param: held.param } : undefined;
        });
        this.heldAt = null;    // where the hook said the running function's such variable lies
        // A function without locals has no frame of its own: it runs at its caller's base.
        this.frameless = map.functions.map((fn) => fn.base?.global !== undefined);
        this.calling = false;  // the hook said that a call begins
        this.memory = null;
        this.written = new Uint8Array(0);  // for each byte of memory: 0 never written, 2 since the last step, 1 before
        this.fresh = [];                   // [from, to) pairs written since the last step
        this.near = [];                    // those of them that reach the running frames
        this.frames = [];                  // the running functions, outermost first
        this.steps = [];                   // the latest steps, oldest first
        this.total = 0;                    // steps made
        this.changes = 0;                  // steps that changed memory
        this.lastSite = -1;
        this.low = 0;          // the bytes stored into since the last step lie in [low, high)
        this.high = Infinity;
        this.arena = new Uint8Array(0);
        this.used = 0;
        // The heap's live blocks by address, { address, size, site, entry } with `entry`
        // what the last step kept of it; those freed since the last step, shown once more.
        this.blocks = new Map();
        this.gone = [];
        this.heap = [];
        this.heapMoved = false;  // a block was given or taken back since the last step
        this.globals = map.globals.map(() => null);
    }

    // `length` zero bytes of their own. Snapshots are cut from large blocks: a typed
    // array of its own costs a microsecond, a piece of a block a tenth of that.
    take(length) {
        if (this.used + length > this.arena.length) {
            this.arena = new Uint8Array(Math.max(ARENA, length));
            this.used = 0;
        }
        const piece = this.arena.subarray(this.used, this.used + length);
        this.used += length;
        return piece;
    }

    // A copy of source[from, from + length).
    copy(source, from, length) {
        const piece = this.take(length);
        piece.set(source.subarray(from, from + length));
        return piece;
    }

    attach(memory) {
        this.memory = memory;
        this.view = null;
        // Globals and constant data are set before the program starts.
        const data = this.map.layout?.data;
        if (data)
            this.marks(data[1]).fill(1, data[0], data[1]);
    }

    // The marks of memory's bytes, grown to reach `end` at least.
    marks(end) {
        if (end > this.written.length) {
            const grown = new Uint8Array(Math.max(end, this.memory?.buffer.byteLength ?? 0, this.written.length * 2));
            grown.set(this.written);
            this.written = grown;
        }
        return this.written;
    }

    // The heap hook (trace.heap): a block given, zeroed or resized, or about to be
    // freed or resized. Returns what the hook answers: 0, the allocator may go on; 1, the
    // block is not one that may be freed (the checks said so, and the run goes on).
    heapHook(kind, address, size, old) {
        const checker = this.checker;
        if (kind === FREEING || kind === RESIZING) {
            if (checker && !checker.freeing(address))
                return 1;
            const block = this.blocks.get(address);
            if (block && kind === FREEING)
                this.release(block);
        } else if (kind === GIVEN || kind === ZEROED) {
            checker?.allocating(false);
            if (address) {
                this.give(address, size, kind === ZEROED ? 1 : 0);
                checker?.given(address, size);
            }
        } else if (kind === RESIZED) {
            checker?.allocating(false);
            const before = old ? this.blocks.get(old) : undefined;
            if (!address) {
                if (before)
                    checker?.given(old, before.size);  // refused: the old block stays
                return 0;
            }
            if (before)
                this.release(before);
            this.give(address, size, 0, before && address === old ? Math.min(before.size, size) : 0);
            checker?.given(address, size);
        } else {
            checker?.allocating(kind === ALLOCATING);
        }
        return 0;
    }

    // A block of `size` bytes at `address` is the program's, at the statement running:
    // its bytes set if `mark` is 1, else not, but for the first `kept` (a block resized
    // where it was keeps what it held; one moved was copied by stores).
    give(address, size, mark, kept = 0) {
        this.marks(address + size).fill(mark, address + kept, address + size);
        this.blocks.set(address, { address, size, site: this.lastSite, entry: null });
        this.heapMoved = true;
    }

    // A block is taken back: the next step shows it freed.
    release(block) {
        this.blocks.delete(block.address);
        if (block.entry)
            this.gone.push({ ...block.entry, freed: true, diff: null, wrote: null });
        this.heapMoved = true;
    }

    // The heap at this step: each live block as a region of its bytes with its size and
    // the site that allocated it, then those freed since the last step; the step
    // before's list itself while nothing in it changed. Whether any block changed.
    heapStep() {
        if (!this.heapMoved && !this.blocks.size)
            return [this.heap, false];
        let changed = this.heapMoved;
        const list = [];
        for (const block of this.blocks.values()) {
            const before = block.entry;
            const region = this.region(block.address, Math.min(block.size, KEPT), before);
            if (region !== before) {
                block.entry = { ...region, size: block.size, site: block.site };
                changed ||= region.wrote !== null;
            }
            list.push(block.entry);
        }
        list.sort((a, b) => a.address - b.address);
        list.push(...this.gone);
        this.gone = [];
        this.heapMoved = false;
        if (changed || list.length !== this.heap.length || list.some((entry, i) => entry !== this.heap[i]))
            this.heap = list;
        return [this.heap, changed];
    }

    // The globals at this step, each a region of its bytes (null for one larger than
    // KEPT), the same objects while unchanged; whether a store reached any.
    globalsStep() {
        let changed = false;
        const { map, globals } = this;
        for (let i = 0; i < globals.length; i++) {
            const global = map.globals[i];
            const before = globals[i];
            // Only a global that a store reached since the last step may have changed.
            if (before && !before.diff && !before.wrote &&
                (global.address >= this.high || global.address + before.bytes.length <= this.low))
                continue;
            const size = typeSize(map, global.type);
            if (size > KEPT || !size)
                continue;
            const region = this.region(global.address, size, before);
            if (region !== before) {
                if (!changed)
                    this.globals = this.globals.slice();
                this.globals[i] = region;
                changed ||= region.wrote !== null;
            }
        }
        return [this.globals, changed];
    }

    // The program's bytes; a view is made again only when memory has grown, which
    // empties the views of its old buffer (asking memory for its buffer at each step
    // would cost more than the step).
    bytes() {
        if (this.view === null || this.view.length === 0)
            this.view = new Uint8Array(this.memory.buffer);
        return this.view;
    }

    // The store hook: `size` bytes at `address` were written. A byte written since the
    // last step is marked 2 until that step is made, then 1: set, and once written.
    stored(address, size) {
        const end = address + size;
        const written = this.marks(end);
        for (let at = address; at < end; at++)
            written[at] = 2;
        const fresh = this.fresh;
        if (fresh.length && fresh[fresh.length - 1] === address)
            fresh[fresh.length - 1] = end;
        else
            fresh.push(address, end);
        if (address < this.low)
            this.low = address;
        if (end > this.high)
            this.high = end;
    }

    // The line hook: records the step before `site` runs, in the frame at `base`. Each
    // frame of a caller keeps `at`, the site it called from, for the scopes it is in.
    line(base, site) {
        this.checker?.settle();
        const fn = this.map.sites[site].fn;
        const calling = this.calling;
        this.calling = false;
        // Frames deeper than this one have returned. One at the same base is this
        // function's, unless another function is there, which has returned, or a call
        // begins: then the same function there has returned, and another function is
        // the caller if only this one has no frame of its own.
        let depth = this.frames.length;
        for (; depth > 0; depth--) {
            const top = this.frames[depth - 1];
            if (top.base > base)
                break;
            if (top.base < base)
                continue;
            if (calling ? top.fn !== fn && this.frameless[fn] && !this.frameless[top.fn] : top.fn === fn)
                break;
        }
        // The frames of this step: those of the step before, shared while unchanged.
        let frames = depth === this.frames.length ? this.frames : this.frames.slice(0, depth);
        const top = frames[depth - 1];
        const entered = calling || !(top && top.base === base && top.fn === fn);
        if (entered) {
            this.forget(fn, base);
            // A record that the call returns through a hidden pointer is not set yet.
            const held = this.heldVars[fn];
            if (held && !held.param && this.heldAt !== null)
                this.written.fill(0, this.heldAt, Math.min(this.heldAt + held.size, this.written.length));
            if (frames === this.frames)
                frames = frames.slice();
            // The caller stopped last where it called, unless a call it made just returned.
            const from = this.lastSite >= 0 ? this.map.sites[this.lastSite] : null;
            if (top && from?.fn === top.fn && top.at !== this.lastSite)
                frames[depth - 1] = { ...top, at: this.lastSite };
            frames.push(null);
        }
        let changed = entered;
        this.nearFrames(frames, fn, base);
        for (let at = 0; at < frames.length; at++) {
            const frame = frames[at] ? this.keptFrame(frames[at], at === frames.length - 1) : this.newFrame(fn, base, site);
            if (frame !== frames[at]) {
                if (frames === this.frames)
                    frames = frames.slice();
                frames[at] = frame;
                changed ||= frame.wrote !== null || frame.held?.wrote != null;
            }
        }
        this.heldAt = null;
        const [heap, heapChanged] = this.heapStep();
        const [globals, globalsChanged] = this.globalsStep();
        changed ||= heapChanged || globalsChanged;
        this.settle();
        this.frames = frames;
        this.total++;
        if (changed)
            this.changes++;
        const step = { number: this.total, change: this.changes, changed, site, from: this.lastSite, frames,
                       heap, globals };
        this.lastSite = site;
        this.steps.push(step);
        keepLatest(this.steps, this.keep);
        return step;
    }

    // The ranges written since the last step that reach the frames' bytes, in `near`:
    // most stores of a step go elsewhere (a global buffer, the C library's own frames).
    nearFrames(frames, fn, base) {
        let low = Infinity, high = 0;
        for (const frame of frames) {
            const span = this.spans[frame?.fn ?? fn], lo = span[0], hi = span[1];
            const frameBase = frame?.base ?? base;
            low = Math.min(low, frameBase + lo);
            high = Math.max(high, frameBase + hi);
        }
        const { fresh, near } = this;
        near.length = 0;
        if (low >= this.high || high <= this.low)
            return;
        for (let i = 0; i < fresh.length; i += 2)
            if (fresh[i] < high && fresh[i + 1] > low)
                near.push(fresh[i], fresh[i + 1]);
    }

    // A running frame as this step finds it, the innermost if `top`: `before` itself
    // while no store has reached it since. Every store is reported (the program's, its bulk copies lowered to
    // stores, and the bytes that a read brings), so only the bytes written are compared.
    keptFrame(before, top) {
        const span = this.spans[before.fn], lo = span[0], hi = span[1];
        const from = before.base + lo, to = before.base + hi;
        const { written, near } = this;
        let diff = null, wrote = null, marksSame = true;
        if (near.length) {
            const bytes = this.bytes();
            for (let i = 0; i < near.length; i += 2) {
                const end = Math.min(near[i + 1], to);
                for (let k = Math.max(near[i], from); k < end; k++) {
                    if (written[k] !== 2)
                        continue;  // a new call's own variable, not set again yet
                    wrote = widen(wrote, k - from);
                    if (bytes[k] !== before.bytes[k - from])
                        diff = widen(diff, k - from);
                    if (before.written[k - from] !== 1)
                        marksSame = false;
                }
            }
        }
        const held = this.heldRegion(before, top);
        if (!wrote) {
            if (held === before.held && !before.diff && !before.wrote)
                return before;
            return { fn: before.fn, base: before.base, at: before.at, held, lo, bytes: before.bytes,
                     written: before.written, diff: null, wrote: null };
        }
        let marks = before.written;
        if (!marksSame) {
            marks = this.copy(before.written, 0, hi - lo);
            for (let i = 0; i < wrote.length; i += 2)
                marks.fill(1, wrote[i], wrote[i + 1]);
        }
        return { fn: before.fn, base: before.base, at: before.at, held, lo,
                 bytes: diff ? this.copy(this.bytes(), from, hi - lo) : before.bytes, written: marks, diff, wrote };
    }

    // The frame of a call that begins: its bytes, and its marks, 1 where set.
    newFrame(fn, base, site) {
        const span = this.spans[fn], lo = span[0], hi = span[1];
        const from = base + lo, to = base + hi;
        const { written, fresh } = this;
        const marks = this.copy(written, from, hi - lo);
        for (let i = 0; i < fresh.length; i += 2) {
            const end = Math.min(fresh[i + 1], to);
            for (let k = Math.max(fresh[i], from); k < end; k++)
                marks[k - from] = written[k] !== 0 ? 1 : 0;
        }
        const frame = { fn, base, at: site, held: null, lo, bytes: this.copy(this.bytes(), from, hi - lo),
                        written: marks, diff: null, wrote: null };
        frame.held = this.heldRegion(frame, true);
        return frame;
    }

    // The bytes of the variable that `frame`'s function holds outside its frame, kept
    // as a frame's own are, or null; where it lies the hook says before each step of
    // the function running (`running`), and a caller's stays where it was.
    heldRegion(frame, running) {
        const held = this.heldVars[frame.fn];
        if (!held)
            return null;
        const address = running && this.heldAt !== null ? this.heldAt : frame.held?.address;
        return address === undefined ? null : this.region(address, held.size, frame.held);
    }

    // The `size` bytes at `address` as a frame's bytes are kept ({ address, lo: 0,
    // bytes, written, diff, wrote }): `before` if no store has reached them since.
    region(address, size, before) {
        const { written, fresh } = this;
        const end = address + size;
        if (before?.address === address && before.bytes.length === size &&
            (address >= this.high || end <= this.low ||
             !fresh.some((to, i) => i % 2 === 0 && to < end && fresh[i + 1] > address)))
            return before.diff || before.wrote ? { ...before, diff: null, wrote: null } : before;
        const bytes = this.bytes().slice(address, end);
        const marks = new Uint8Array(size);
        let wrote = null, diff = null;
        for (let k = 0; k < size; k++) {
            const mark = written[address + k] ?? 0;
            marks[k] = mark !== 0 ? 1 : 0;
            if (mark === 2)
                wrote = widen(wrote, k);
            if (before?.address === address && before.bytes[k] !== bytes[k])
                diff = widen(diff, k);
        }
        return { address, base: address, lo: 0, bytes, written: marks, diff, wrote };
    }

    // The bytes written since the last step become bytes written before.
    settle() {
        const { written, fresh } = this;
        for (let i = 0; i < fresh.length; i += 2)
            for (let at = fresh[i]; at < fresh[i + 1]; at++)
                if (written[at] === 2)
                    written[at] = 1;
        fresh.length = 0;
        this.low = Infinity;
        this.high = 0;
    }

    // The `trace` that runProgram (wasi.js) takes for a program recorded here:
    // `onStep(step, memory)` hears of each step and may return a promise to wait on;
    // `onAttach(memory)` hears of the program's memory before it starts.
    hooks(onStep, onAttach = () => {}) {
        return {
            env: memoryHooks(this),
            stored: (address, size) => this.stored(address, size),
            attach: (memory) => {
                this.attach(memory);
                onAttach(memory);
            },
            heap: (kind, address, size, old) => this.heapHook(kind, address, size, old),
            bounds: () => this.checker?.bounds(),
            // Sites -1 and -2 are no steps: the hook tells where the next step's function
            // holds a variable outside its frame, or that a call begins.
            line: (base, site) => {
                if (site === -1)
                    this.heldAt = base;
                else if (site === -2)
                    this.calling = true;
                else
                    return onStep(this.line(base, site), this.memory);
                return undefined;
            },
        };
    }

    // A new call's own variables are not set yet: what they hold is left from before.
    // Its parameters were stored by the call itself.
    forget(fn, base) {
        for (const variable of this.map.functions[fn].vars) {
            if (variable.param || variable.frame === undefined)
                continue;
            const start = base + variable.frame;
            const end = Math.min(start + typeSize(this.map, variable.type), this.written.length);
            if (start < end)
                this.written.fill(0, start, end);
        }
    }
}

// The imports that binaryen's memory instrumentation adds: loads pass through, stores
// tell `recorder` what they write, and with checks each access is checked first. A
// store's address is heard before its value is computed, which may take calls of its
// own (`x = f()`), so the store is told when its value comes, just before it is made:
// the addresses wait on a stack meanwhile.
function memoryHooks(recorder) {
    const checker = recorder.checker;
    const pass = (id, value) => value;
    const pending = [];  // address, size of each store whose value is being computed
    const store = (id, value) => {
        const size = pending.pop(), address = pending.pop();
        if (size !== undefined) {
            recorder.stored(address, size);
            checker?.storedValue(address, size, value, recorder.written);
        }
        return value;
    };
    const loaded = checker ? (id, value) => {
        checker.loadValue(value);
        return value;
    } : pass;
    return {
        load_ptr: checker ? (id, bytes, offset, address) => {
            checker.access(id, address + offset, bytes, false);
            checker.loaded(address + offset, bytes, recorder.written);
            return address;
        } : (id, bytes, offset, address) => address,
        load_val_i32: loaded, load_val_i64: loaded, load_val_f32: loaded, load_val_f64: loaded,
        memory_grow_pre: pass, memory_grow_post: pass,
        store_ptr: (id, bytes, offset, address) => {
            checker?.access(id, address + offset, bytes, true);
            pending.push(address + offset, bytes);
            return address;
        },
        store_val_i32: store, store_val_i64: store, store_val_f32: store, store_val_f64: store,
    };
}
