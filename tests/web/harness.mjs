// What the Node tests share to build a program as the page does and run it as the page
// runs it: the page's own compiler from the built site, and a module run through the
// page's WASI on a fixed input, traced through the page's recorder when it has a map.
import { readFileSync } from "node:fs";
import path from "node:path";
import { pathToFileURL } from "node:url";
import { runProgram } from "../../web/run/wasi.js";
import { Recorder } from "../../web/trace/recorder.js";

/** @typedef {import("../../web/trace/types.js").TraceMap} TraceMap */
/** @typedef {import("../../web/trace/types.js").Step} Step */

/**
 * The page's compiler in the built site `site`: its build(), with the trace hook's
 * source that every build takes already given.
 * @param {string} site
 */
export async function pageCompiler(site) {
    const worker = await import(pathToFileURL(path.join(site, "compile/compiler_worker.js")).href);
    const hookSource = readFileSync(path.join(site, "compile/trace_hook.cpp"), "utf8");
    /** @param {Omit<Parameters<typeof worker.build>[0], "hookSource">} args */
    const build = (args) => worker.build({ ...args, hookSource });
    return { build, hookSource };
}

/**
 * Standard input that holds `input` and then ends, given as the program asks for it.
 * @param {string | Uint8Array} input
 */
export function fixedInput(input) {
    let left = typeof input === "string" ? new TextEncoder().encode(input) : input;
    /** @param {number} limit */
    const take = (limit) => {
        const part = left.subarray(0, limit);
        left = left.subarray(part.length);
        return part;
    };
    return { read: async (/** @type {number} */ limit) => take(limit), readNow: take };
}

/**
 * Runs `module` (its bytes, or compiled) on `input` with the command line `args`
 * (argv[0] first; the page's own if not given) through the page's WASI; with a `map`,
 * traced through a Recorder made with `recorder` (keep 1 step unless it says),
 * `onStep(step, memory, recorder)` called at each step, and the run stopped once it
 * returns true (then `stopped`), or paused until the promise it returns settles, as a
 * live run pauses. With `writesWait`, each write waits a turn, as a terminal that takes
 * its time makes it. `io` takes the place of the terminal's parts it names:
 * a run that writes without end writes to nowhere, or one stopped by the clock.
 * Never throws for what the program does: its exit `status`, or the `error` that
 * ended it (a trap, a memory error, a call the page lacks), with what it wrote before
 * (`output`, decoded as UTF-8, and its `bytes`).
 * @param {Uint8Array | WebAssembly.Module} module
 * @param {{ input?: string | Uint8Array, args?: string[], map?: TraceMap | null,
 *           recorder?: ConstructorParameters<typeof Recorder>[1],
 *           onStep?: (step: Step, memory: Uint8Array, recorder: Recorder) => boolean | void | Promise<void>,
 *           writesWait?: boolean,
 *           io?: Partial<{ read: (limit: number) => Promise<Uint8Array>, readNow: (limit: number) => Uint8Array | null,
 *                          write: (bytes: Uint8Array) => number | undefined, stopped: () => boolean }> }} [how]
 */
export async function runModule(
    module,
    { input = "", args, map = null, recorder: settings = {}, onStep, writesWait = false, io = {} } = {},
) {
    const compiled = module instanceof WebAssembly.Module ? module : await WebAssembly.compile(module);
    const recorder = map ? new Recorder(map, { keep: 1, ...settings }) : null;
    /** @type {Uint8Array[]} */
    const written = [];
    let stopped = false;
    const terminal = {
        ...fixedInput(input),
        write: (/** @type {Uint8Array} */ bytes) => {
            written.push(bytes.slice());
            return writesWait ? Promise.resolve() : undefined;
        },
        stopped: () => stopped,
        ...io,
    };
    const hooks = recorder?.hooks((step, memory) => {
        const told = onStep?.(step, new Uint8Array(memory.buffer), recorder);
        if (told === true) stopped = true;
        return told instanceof Promise ? told : undefined;
    });
    /** @type {{ status?: number, stopped?: boolean }} */
    let ended = {};
    /** @type {unknown} */
    let error = null;
    try {
        ended = await runProgram(compiled, terminal, hooks, args ? { args } : undefined);
    } catch (caught) {
        error = caught;
    }
    const bytes = new Uint8Array(written.reduce((sum, part) => sum + part.length, 0));
    written.reduce((at, part) => (bytes.set(part, at), at + part.length), 0);
    return {
        status: ended.status ?? null,
        stopped: Boolean(ended.stopped),
        error,
        output: new TextDecoder().decode(bytes),
        bytes,
        recorder,
    };
}
