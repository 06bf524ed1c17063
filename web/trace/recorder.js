// The steps of a traced run, recorded. The trace build calls trace.line(frame_base,
// site) before each statement, and binaryen's memory instrumentation reports every
// store. At each call the recorder makes the step (FORMAT.md says what a step holds)
// of its parts: the frames of the running functions (frames.js), the heap's blocks
// (heap.js) and the globals (globals.js), each compared with what it held at the step
// before, over the program's memory and its marks (marks.js).
// Plain JavaScript without the DOM: the page and the tests under Node use it alike.

import { Checker } from "./checks.js";
import { FrameKeeper } from "./frames.js";
import { GlobalKeeper } from "./globals.js";
import { HeapKeeper, KEPT } from "./heap.js";
import { Marks, touches } from "./marks.js";

/** @typedef {import("./types.js").TraceMap} TraceMap */
/** @typedef {import("./types.js").Step} Step */
/** @typedef {import("./types.js").Frame} Frame */
/** @typedef {import("./types.js").Fault} Fault */
/** @typedef {import("./types.js").Layout} Layout */
/**
 * The `trace` that runProgram (wasi.js) takes.
 * @typedef {{ env: Record<string, Function>, stored: (address: number, size: number) => void,
 *             attach: (memory: WebAssembly.Memory) => void,
 *             heap: (kind: number, address: number, size: number, old: number) => number,
 *             call: (kind: number, a: number, b: number, size: number) => number,
 *             bounds: () => void, depth: () => number,
 *             line: (base: number, site: number) => Promise<void> | undefined }} Trace
 */

export { KEPT, touches };
export const KEEP = 20000; // steps kept for going back; older ones are let go

/**
 * Drops the oldest of `steps` beyond the latest `keep`. A batch at a time: dropping one
 * a step would move the whole list each step.
 * @param {unknown[]} steps
 * @param {number} keep
 */
export function keepLatest(steps, keep) {
    if (steps.length >= keep * 1.25) steps.splice(0, steps.length - keep);
}

export class Recorder {
    /**
     * `checks(fault)`, if given, hears of each memory error (checks.js) and says whether
     * the run stops there.
     * @param {TraceMap} map
     * @param {{ keep?: number, checks?: ((fault: Fault) => boolean) | null }} [options]
     */
    constructor(map, { keep = KEEP, checks = null } = {}) {
        this.map = map;
        this.keep = keep;
        this.marks = new Marks();
        this.checker =
            checks && map.layout ? new Checker(/** @type {TraceMap & { layout: Layout }} */ (map), this, checks) : null;
        this.frameKeeper = new FrameKeeper(map, this.marks);
        this.heapKeeper = new HeapKeeper(this.marks, this.checker);
        this.globalKeeper = new GlobalKeeper(map, this.marks);
        /** @type {Step[]} */
        this.steps = []; // the latest steps, oldest first
        this.total = 0; // steps made
        this.changes = 0; // steps that changed memory
        this.lastSite = -1;
    }

    // What the checks and the run worker read of the run as it goes.
    get memory() {
        return this.marks.memory;
    }
    /** For each byte of memory: 0 never written, 2 since the last step, 1 before. */
    get written() {
        return this.marks.written;
    }
    /** @returns {Frame[]} the running functions, outermost first */
    get frames() {
        return this.frameKeeper.frames;
    }
    /** The heap's live blocks by address. */
    get blocks() {
        return this.heapKeeper.blocks;
    }

    /** @returns {Uint8Array} the program's bytes */
    bytes() {
        return this.marks.bytes();
    }

    /**
     * The store hook: `size` bytes at `address` were written.
     * @param {number} address
     * @param {number} size
     */
    stored(address, size) {
        this.marks.stored(address, size);
    }

    /**
     * The line hook: records the step before `site` runs, in the frame at `base`.
     * @param {number} base
     * @param {number} site
     * @returns {Step}
     */
    line(base, site) {
        this.checker?.settle();
        const before = this.frameKeeper.frames;
        let changed = this.frameKeeper.step(base, site, this.lastSite);
        if (this.checker && this.frameKeeper.frames !== before) this.checker.framesNow(before, this.frameKeeper.frames);
        const [heap, heapChanged] = this.heapKeeper.step();
        const [globals, globalsChanged] = this.globalKeeper.step();
        changed ||= heapChanged || globalsChanged;
        this.marks.settle();
        this.total++;
        if (changed) this.changes++;
        const step = {
            number: this.total,
            change: this.changes,
            changed,
            site,
            from: this.lastSite,
            frames: this.frameKeeper.frames,
            heap,
            globals,
        };
        this.lastSite = site;
        this.steps.push(step);
        keepLatest(this.steps, this.keep);
        return step;
    }

    /**
     * The `trace` that runProgram (wasi.js) takes for a program recorded here:
     * `onStep(step, memory)` hears of each step and may return a promise to wait on;
     * `onAttach(memory)` hears of the program's memory before it starts.
     * @param {(step: Step, memory: WebAssembly.Memory) => Promise<void> | undefined} onStep
     * @param {(memory: WebAssembly.Memory) => void} [onAttach]
     * @returns {Trace}
     */
    hooks(onStep, onAttach = () => {}) {
        const frames = this.frameKeeper;
        return {
            env: memoryHooks(this.marks, this.checker),
            stored: (address, size) => this.marks.stored(address, size),
            attach: (memory) => {
                // Globals and constant data are set before the program starts.
                this.marks.attach(memory, this.map.layout?.data);
                onAttach(memory);
            },
            heap: (kind, address, size, old) => this.heapKeeper.hook(kind, address, size, old, this.lastSite),
            bounds: () => this.checker?.bounds(),
            call: (kind, a, b, size) => this.checker?.called(kind, a, b, size) ?? 0,
            // What the run's pauses take room by: the calls running at the last step.
            depth: () => frames.frames.length,
            // Sites -1 and -2 are no steps: the hook tells where the next step's function
            // holds a variable outside its frame, or that a call begins (and the stack's
            // top then).
            line: (base, site) => {
                if (site === -1) frames.heldAt = base;
                else if (site === -2) {
                    frames.calling = true;
                    frames.callTop = base;
                } else return onStep(this.line(base, site), /** @type {WebAssembly.Memory} */ (this.marks.memory));
                return undefined;
            },
        };
    }
}

// The imports that binaryen's memory instrumentation adds: loads pass through, stores
// tell `marks` what they write, and with checks each access is checked first. A
// store's address is heard before its value is computed, which may take calls of its
// own (`x = f()`), so the store is told when its value comes, just before it is made:
// the addresses wait on a stack meanwhile.
/**
 * @param {Marks} marks
 * @param {Checker | null} checker
 * @returns {Record<string, Function>}
 */
function memoryHooks(marks, checker) {
    /** @type {(id: number, value: number) => number} */
    const pass = (id, value) => value;
    /** @type {number[]} */
    const pending = []; // address, size of each store whose value is being computed
    /** @type {(id: number, value: number) => number} */
    const store = (id, value) => {
        const size = pending.pop(),
            address = pending.pop();
        if (size !== undefined) {
            marks.stored(/** @type {number} */ (address), size);
            checker?.storedValue(/** @type {number} */ (address), size, value, marks.written);
        }
        return value;
    };
    /** @type {(id: number, value: number) => number} */
    const loaded = checker
        ? (id, value) => {
              checker.loadValue(value);
              return value;
          }
        : pass;
    /** @typedef {(id: number, bytes: number, offset: number, address: number) => number} Access */
    /** @type {Access} */
    const load = checker
        ? (id, bytes, offset, address) => {
              checker.access(id, address + offset, bytes, false);
              checker.loaded(address + offset, bytes, marks.written);
              return address;
          }
        : (id, bytes, offset, address) => address;
    /** @type {Access} */
    const storeAt = (id, bytes, offset, address) => {
        checker?.access(id, address + offset, bytes, true);
        pending.push(address + offset, bytes);
        return address;
    };
    return {
        load_ptr: load,
        load_val_i32: loaded,
        load_val_i64: loaded,
        load_val_f32: loaded,
        load_val_f64: loaded,
        memory_grow_pre: pass,
        memory_grow_post: pass,
        store_ptr: storeAt,
        store_val_i32: store,
        store_val_i64: store,
        store_val_f32: store,
        store_val_f64: store,
    };
}
