// Runs the suite's programs and a learner's own in the page, on the WASI calls of
// wasi_calls.js. A program may have to wait: for a line typed in the terminal, or for the
// terminal to catch up with its output. The programs are built with binaryen's
// asyncify (wasm-opt --asyncify), so a call to fd_read or fd_write can unwind the
// program's stack, let the page wait without blocking, and rewind it where it was.
// A module built without asyncify (an edited program, compiled in the page) waits
// through the browser's JavaScript Promise Integration instead, where it has it.
import { ERRNO_SUCCESS, ENVIRONMENT, Exit, Stopped, wasiCalls } from "./wasi_calls.js";
import { StackRanOut, missingSentence } from "./faults.js";
import { Text, TextError } from "../i18n/text.js";

export { ENVIRONMENT, Exit, Stopped };

// Room for the stack that asyncify saves as the program unwinds: at first enough for
// thousands of calls, and more whenever the calls running may need it. asyncify checks
// the room only once the stack is unwound, having written past its end meanwhile, so the
// room is made larger before an unwind rather than after one. A page of memory that
// the program never touches takes no memory of the machine's.
const SAVE_ROOM = 2 ** 20;
const PAGE = 65536;

/**
 * The browser's JavaScript Promise Integration, where it has it (TypeScript's lib has
 * it not yet): Suspending wraps an import that may return a promise, promising an
 * export that may then be suspended.
 * @typedef {object} PromiseIntegration
 * @property {new (fn: Function) => Function} [Suspending]
 * @property {(fn: Function) => () => Promise<unknown>} promising
 */
const jspi = /** @type {typeof WebAssembly & PromiseIntegration} */ (WebAssembly);

// Whether this browser has the promise integration.
/** @returns {boolean} */
export function hasPromiseIntegration() {
    return typeof jspi.Suspending === "function";
}

/**
 * The program's terminal (runProgram says what each does).
 * @typedef {object} ProgramTerminal
 * @property {(limit: number) => Promise<Uint8Array>} read
 * @property {(limit: number) => Uint8Array | null} readNow
 * @property {(bytes: Uint8Array) => Promise<unknown> | number | void} write
 * @property {() => boolean} stopped
 * @property {(memory: WebAssembly.Memory) => void} [attach]
 */
/**
 * What a traced program calls besides its WASI (runProgram says what each does).
 * @typedef {object} ProgramTrace
 * @property {(base: number, site: number) => Promise<unknown> | void} line
 * @property {WebAssembly.ModuleImports} env
 * @property {(memory: WebAssembly.Memory) => void} attach
 * @property {(address: number, size: number) => void} [stored]
 * @property {(kind: number, address: number, size: number, old: number) => number} [heap]
 * @property {() => void} [bounds]
 * @property {(kind: number, a: number, b: number, size: number) => number} [call]
 * @property {() => number} [depth]
 */
/**
 * How a run ended: the program's exit status, or stopped from outside.
 * @typedef {{ status: number } | { stopped: true }} RunEnd
 */
/**
 * What the suite's programs export: asyncify's functions only in a build made with it.
 * @typedef {object} ProgramExports
 * @property {WebAssembly.Memory} memory
 * @property {WebAssembly.Global} [__stack_pointer]  exported by the page's builds of edits
 * @property {() => void} _start
 * @property {(data: number) => void} asyncify_start_unwind
 * @property {() => void} asyncify_stop_unwind
 * @property {(data: number) => void} asyncify_start_rewind
 * @property {() => void} asyncify_stop_rewind
 */

// Runs `module` to its end. `terminal` is the program's terminal:
//   read(limit)  a promise of the next bytes typed, at most `limit`; an empty array
//                for the end of input;
//   readNow(limit)  the same, if typed bytes are waiting, else null;
//   write(bytes) shows bytes; may return a promise to wait on before going on, or a
//                WASI error number if the bytes could not be written;
//   stopped()    true once the run is to stop;
//   attach(memory)  if given, called with the program's memory before it starts.
// A traced program (trace/recorder.js) also takes `trace`:
//   line(base, site)  its hook before each statement; may return a promise to wait on;
//   env               the imports of binaryen's memory instrumentation;
//   attach(memory)    called with the program's memory before it starts;
//   stored(address, size)  if given, told of the bytes that a read puts in memory;
//   heap(kind, address, size, old)  if given, the hook of the heap's blocks
//                     (trace_hook.cpp); its answer is the hook's;
//   call(kind, a, b, size)  if given, hears of a call of the C library whose
//                     arguments the checks read (trace_hook.cpp); its answer is the hook's;
//   bounds()          if given, hears that an index is past an array's bounds;
//   depth()           if given, how many of the program's own calls are running.
// `home.args` are the program's command line, argv[0] first (its name); `home.env` its
// environment, ENVIRONMENT if not given.
// Resolves to { status } when the program exits, or { stopped: true }.
/**
 * @param {WebAssembly.Module} module
 * @param {ProgramTerminal} terminal
 * @param {ProgramTrace | null} [trace]
 * @param {{ args?: string[], env?: string[] }} [home]
 * @returns {Promise<RunEnd>}
 */
export async function runProgram(module, terminal, trace = null, { args = ["program"], env = ENVIRONMENT } = {}) {
    const asyncify = WebAssembly.Module.exports(module).some((e) => e.name === "asyncify_start_unwind");
    const Suspending = jspi.Suspending;
    if (!asyncify && typeof Suspending !== "function") throw new TextError(new Text("fault.noPause"));
    /** @type {ProgramExports} */
    let exports;
    /** @type {WebAssembly.Memory} */
    let memory;
    let rewinding = false;
    /** @type {Promise<any> | null} */
    let waiting = null; // the promise that an unwound call waits on
    /** @type {any} */
    let waited; // what it resolved to, for the call to use when rewound
    /** @type {(value: any) => number | undefined} */
    let then = () => undefined; // what the unwound call does with it
    let data = 0; // asyncify's data: two pointers, then the room where the unwound stack goes
    let room = 0; // that room's bytes
    let used = 0; // the most bytes that an unwind has taken so far
    let perCall = 0; // and the most a call of the program's own took, of those running then

    const view = () => new DataView(memory.buffer);

    // Has the call wait on `promise`, then return `after(value)`. With asyncify the
    // program unwinds, and the call does `after` when it is rewound; with JSPI the
    // call returns a promise, and the browser suspends the program until it settles.
    /**
     * @template T
     * @param {Promise<T>} promise
     * @param {(value: T) => number | undefined} after
     * @returns {number | Promise<number | undefined>}
     */
    function wait(promise, after) {
        if (!asyncify) return promise.then(after);
        waiting = promise;
        then = after;
        const calls = trace?.depth?.() ?? 0;
        makeRoom(Math.max(2 * used, 2 * perCall * calls));
        const v = view();
        v.setUint32(data, data + 8, true);
        v.setUint32(data + 4, data + 8 + room, true);
        exports.asyncify_start_unwind(data);
        return ERRNO_SUCCESS;
    }

    // Gives asyncify a room of at least `bytes`, in pages of its own at the memory's end
    // if the room it has is smaller, at least twice that one: the room left behind is
    // the program's no more than the room was, and rooms that double waste as much as
    // the last one at most.
    /** @param {number} bytes */
    function makeRoom(bytes) {
        if (bytes <= room) return;
        const pages = Math.ceil((Math.max(bytes, 2 * room, SAVE_ROOM) + 8) / PAGE);
        try {
            data = memory.grow(pages) * PAGE;
        } catch {
            throw new StackRanOut(0); // the memory's limit leaves no room to pause at this depth
        }
        room = pages * PAGE - 8;
    }

    // Ends an unwind, the room it took learnt from: an unwind that went past the room's
    // end has written over what lay beyond, and the run cannot go on.
    function unwound() {
        const taken = view().getUint32(data, true) - (data + 8);
        if (taken > room) throw new StackRanOut(0);
        used = Math.max(used, taken);
        const calls = trace?.depth?.() ?? 0;
        if (calls > 0) perCall = Math.max(perCall, taken / calls);
        exports.asyncify_stop_unwind();
    }

    // If this call is the one being rewound, ends the rewind and returns { result }:
    // what the call does with the value waited for; else null.
    /** @returns {{ result: number | undefined } | null} */
    function rewound() {
        if (!rewinding) return null;
        exports.asyncify_stop_rewind();
        rewinding = false;
        return { result: then(waited) };
    }

    const { wasi, checkStopped } = wasiCalls({ memory: () => memory, terminal, trace, args, env, wait, rewound });

    /** @type {Record<string, Record<string, Function>>} */
    const imports = { wasi_snapshot_preview1: wasi };
    if (trace) {
        const hooks = trace;
        imports.env = /** @type {Record<string, Function>} */ (hooks.env);
        imports.trace = {
            /**
             * @param {number} base
             * @param {number} site
             */
            line(base, site) {
                if (rewound()) return; // the step was recorded before the wait
                checkStopped();
                const pending = hooks.line(base >>> 0, site);
                return pending ? wait(pending, () => (checkStopped(), undefined)) : undefined;
            },
            heap: (
                /** @type {number} */ kind,
                /** @type {number} */ address,
                /** @type {number} */ size,
                /** @type {number} */ old,
            ) => hooks.heap?.(kind, address >>> 0, size >>> 0, old >>> 0) ?? 0,
            bounds: () => hooks.bounds?.(),
            call: (
                /** @type {number} */ kind,
                /** @type {number} */ a,
                /** @type {number} */ b,
                /** @type {number} */ size,
            ) => hooks.call?.(kind, a >>> 0, b >>> 0, size >>> 0) ?? 0,
        };
    }
    if (Suspending && !asyncify) {
        for (const name of ["fd_read", "fd_write"]) wasi[name] = new Suspending(wasi[name]);
        if (trace) imports.trace.line = new Suspending(imports.trace.line);
    }
    // What the program imports and the page does not offer is named, not left to fail
    // somewhere inside the program.
    const missing = WebAssembly.Module.imports(module)
        .filter((wanted) => wanted.kind === "function" && !imports[wanted.module]?.[wanted.name])
        .map((wanted) => `${wanted.module}.${wanted.name}`);
    if (missing.length) throw new TextError(missingSentence(missing));
    const instance = await WebAssembly.instantiate(module, /** @type {WebAssembly.Imports} */ (imports));
    exports = /** @type {ProgramExports} */ (/** @type {unknown} */ (instance.exports));
    memory = exports.memory;
    trace?.attach(memory);
    terminal.attach?.(memory);

    // The stack grows down from its top to address 0: a stack pointer above the top, once
    // memory was read out of bounds, has wrapped past the stack's end.
    const stackTop = exports.__stack_pointer ? exports.__stack_pointer.value >>> 0 : null;
    /** @type {(error: unknown) => RunEnd} */
    const ended = (error) => {
        if (error instanceof Exit) return { status: error.code };
        if (error instanceof Stopped) return { stopped: true };
        // A trap while the stack unwinds is asyncify's room running past the memory's
        // end, not the program's doing.
        if (waiting !== null && error instanceof WebAssembly.RuntimeError) throw new StackRanOut(0);
        const pointer = exports.__stack_pointer ? exports.__stack_pointer.value >>> 0 : null;
        if (
            error instanceof WebAssembly.RuntimeError &&
            /out of bounds/i.test(error.message) &&
            stackTop !== null &&
            pointer !== null &&
            pointer > stackTop
        )
            throw new StackRanOut(2 ** 32 - pointer);
        throw error;
    };
    if (!asyncify) {
        try {
            await jspi.promising(exports._start)();
            return { status: 0 };
        } catch (error) {
            return ended(error);
        }
    }
    makeRoom(SAVE_ROOM);
    for (;;) {
        try {
            exports._start();
        } catch (error) {
            return ended(error);
        }
        if (waiting === null) return { status: 0 }; // _start returned without proc_exit
        unwound();
        waited = await waiting;
        waiting = null;
        rewinding = true;
        exports.asyncify_start_rewind(data);
    }
}
