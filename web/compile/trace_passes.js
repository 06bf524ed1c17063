// binaryen's passes over a program's modules, stated once for the site's build (under
// Node, make_passes.mjs) and the page's compiler (compiler_worker.js): the trace build
// after its hooks (trace.js), and asyncify for a plain module. `binaryen` is binaryen.js,
// which the caller imports from where it has it. Plain JavaScript without the DOM.

/** @typedef {typeof import("binaryen").default} Binaryen */

// The calls that may wait on the page: reads and writes, and in a trace build its hook.
export const WAITING = ["wasi_snapshot_preview1.fd_read", "wasi_snapshot_preview1.fd_write"];
const TRACE_WAITING = [...WAITING, "trace.line"];

// asyncify's own clean-up of the code it instruments costs about the square of a
// function's size: one of 800 statements took it minutes. A module with a function of
// more statements than this is instrumented without it, which makes it about twice as
// big and slower to run, but takes time that grows with the program.
const CLEAN_UP_SITES = 200;

// The most statement sites in one function of the trace build's `map`.
/**
 * @param {import("../trace/types.js").TraceMap} map
 * @returns {number}
 */
function mostSites(map) {
    /** @type {Map<number, number>} */
    const counts = new Map();
    for (const site of map.sites) counts.set(site.fn, (counts.get(site.fn) ?? 0) + 1);
    return Math.max(0, ...counts.values());
}

// Runs `steps` on module `bytes`: each a pass name, or "optimize" for binaryen's -O2;
// `waiting` are the imports that asyncify lets wait. The module's bytes after them.
/**
 * @param {Binaryen} binaryen
 * @param {Uint8Array} bytes
 * @param {(string | [string, number])[]} steps
 * @param {string[]} waiting
 * @returns {Uint8Array}
 */
function run(binaryen, bytes, steps, waiting) {
    const b = binaryen;
    const module = b.readBinary(bytes);
    try {
        // The features that Clang 21 emits.
        const features =
            b.Features.MVP |
            b.Features.MutableGlobals |
            b.Features.BulkMemory |
            (b.Features.BulkMemoryOpt ?? 0) |
            b.Features.SignExt |
            b.Features.NontrappingFPToInt;
        module.setFeatures(features);
        b.setShrinkLevel(0);
        b.setPassArgument("asyncify-imports", waiting.join(","));
        for (const step of steps) {
            const [name, level = 2] = Array.isArray(step) ? step : [step];
            b.setOptimizeLevel(level);
            if (name === "optimize") module.optimize();
            else module.runPasses([name]);
            // Once bulk copies are lowered to loops, no pass may bring them back.
            if (name === "llvm-memory-copy-fill-lowering")
                module.setFeatures(features & ~(b.Features.BulkMemoryOpt ?? 0));
        }
        return module.emitBinary();
    } finally {
        module.dispose();
        b.setOptimizeLevel(2);
    }
}

// The trace build of `hooked` (trace.js's module): memory.copy and memory.fill made
// loops of byte stores, so that a struct copied or an array filled is reported as
// stored like any other store; every store reported (instrument-memory); optimized;
// and able to pause at each hook, read and write (asyncify). `map` is its map.
/**
 * @param {Binaryen} binaryen
 * @param {Uint8Array} hooked
 * @param {import("../trace/types.js").TraceMap} map
 * @returns {Uint8Array}
 */
export function traceModulePasses(binaryen, hooked, map) {
    // A large function is not optimized before either: inlining would make it larger
    // still, and V8 too takes longer the larger a function is.
    const small = mostSites(map) <= CLEAN_UP_SITES;
    /** @type {(string | [string, number])[]} */
    const steps = [
        "llvm-memory-copy-fill-lowering",
        "instrument-memory",
        ...(small ? ["optimize", "asyncify"] : [/** @type {[string, number]} */ (["asyncify", 0])]),
    ];
    return run(binaryen, hooked, steps, TRACE_WAITING);
}

// A plain module made able to wait on reads and writes without the browser's promise
// integration.
/**
 * @param {Binaryen} binaryen
 * @param {Uint8Array} plain
 * @returns {Uint8Array}
 */
export function asyncifyPasses(binaryen, plain) {
    return run(binaryen, plain, ["optimize", "asyncify"], WAITING);
}
