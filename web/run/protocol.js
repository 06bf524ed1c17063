// The messages between the page and its two workers, written once: the run worker
// (run_worker.js, driven by session.js) and the compiler worker (compiler_worker.js,
// driven by compiler_client.js). A sender makes each message with its constructor here
// and a receiver takes them with receiver(), which refuses a handler for a message that
// does not exist: a misspelt name fails at once, where a compared string would fail
// silently. Plain JavaScript without the DOM.

/** @typedef {import("../trace/types.js").Step} Step */
/** @typedef {import("../trace/types.js").TraceMap} TraceMap */
/** @typedef {import("../trace/types.js").Fault} Fault */
/** @typedef {import("./stops.js").Mode} Mode */
/** @typedef {import("./stops.js").Target} Target */
/** @typedef {{ key: string, params?: object }} TextLike  a Text of the catalogues, as it crosses */

// Bytes the run worker may write that the terminal has not taken: output flows by
// credit, and `credit` messages give it back.
export const CREDIT = 1 << 20;

/**
 * The page to the run worker. `start` runs `module`, traced if `map` is given (goOn: a
 * memory error is only reported and the run goes on); `input` answers a read; `credit`
 * gives back the bytes that the terminal has taken; `mode` changes where the program
 * stops, giving up a target; `resume` lets a stopped program go on, to `target` if
 * given; `send` asks for every step not yet sent; `stop` ends a traced run, its steps sent.
 * @typedef {{ type: "start", module: WebAssembly.Module, map: TraceMap | null, mode: Mode,
 *             memoryLimit: number, drift: string | null, goOn: boolean, args?: string[] }
 *   | { type: "input", bytes: Uint8Array }
 *   | { type: "credit", bytes: number }
 *   | { type: "mode", mode: Mode }
 *   | { type: "resume", target?: Target }
 *   | { type: "send" }
 *   | { type: "stop" }} ToRun
 */
export const toRun = {
    /** @param {{ module: WebAssembly.Module, map: TraceMap | null, mode: Mode, memoryLimit: number, drift: string | null,
                   goOn: boolean, args?: string[] }} run  `args` the command line, argv[0] first
        @returns {ToRun} */
    start: ({ module, map, mode, memoryLimit, drift, goOn, args }) => ({
        type: "start",
        module,
        map,
        mode,
        memoryLimit,
        drift,
        goOn,
        args,
    }),
    /** @param {Uint8Array} bytes @returns {ToRun} */
    input: (bytes) => ({ type: "input", bytes }),
    /** @param {number} bytes @returns {ToRun} */
    credit: (bytes) => ({ type: "credit", bytes }),
    /** @param {Mode} mode @returns {ToRun} */
    mode: (mode) => ({ type: "mode", mode }),
    /** @param {Target} [target] @returns {ToRun} */
    resume: (target) => (target ? { type: "resume", target } : { type: "resume" }),
    /** @returns {ToRun} */
    send: () => ({ type: "send" }),
    /** @returns {ToRun} */
    stop: () => ({ type: "stop" }),
};

/**
 * The run worker to the page. `read` asks for at most `limit` bytes typed; `write`
 * shows bytes; `memory` is what memory holds at the start (constant data included);
 * `steps` are the steps not yet sent (with `newest`, only a live run's newest; with
 * `paused`, the program waits at the last); `warning` a memory error the run went on
 * past; `exit` the end, with its status or stopped; `failed` a run that failed, with the
 * { file, line } of its last step if traced, and the memory error that stopped it.
 * @typedef {{ type: "read", limit: number }
 *   | { type: "write", bytes: Uint8Array }
 *   | { type: "memory", bytes: Uint8Array }
 *   | { type: "steps", steps: Step[], newest: boolean, paused: boolean, total: number, changes: number }
 *   | { type: "warning", fault: Fault }
 *   | { type: "exit", status: number } | { type: "exit", stopped: true }
 *   | { type: "failed", message: TextLike | string, where: { file: string, line: number } | null,
 *       fault?: Fault }} FromRun
 */
export const fromRun = {
    /** @param {number} limit @returns {FromRun} */
    read: (limit) => ({ type: "read", limit }),
    /** @param {Uint8Array} bytes @returns {FromRun} */
    write: (bytes) => ({ type: "write", bytes }),
    /** @param {Uint8Array} bytes @returns {FromRun} */
    memory: (bytes) => ({ type: "memory", bytes }),
    /** @param {{ steps: Step[], newest: boolean, paused: boolean, total: number, changes: number }} batch
        @returns {FromRun} */
    steps: ({ steps, newest, paused, total, changes }) => ({ type: "steps", steps, newest, paused, total, changes }),
    /** @param {Fault} fault @returns {FromRun} */
    warning: (fault) => ({ type: "warning", fault }),
    /** @param {{ status: number } | { stopped: true }} result  what runProgram resolved to
        @returns {FromRun} */
    exit: (result) => ("status" in result ? { type: "exit", status: result.status } : { type: "exit", stopped: true }),
    /** @param {TextLike | string} message @param {{ file: string, line: number } | null} where @param {Fault} [fault]
        @returns {FromRun} */
    failed: (message, where, fault) =>
        fault ? { type: "failed", where, message, fault } : { type: "failed", where, message },
};

/**
 * The page to the compiler worker: `load` fetches the compiler (its progress is told);
 * `compile` builds `files` (path -> text) into programs/NAME, the builds in `kinds`;
 * its `source` is the file to compile if not FOLDER/NAME.cpp (a .c file is C).
 * @typedef {{ name: string, folder: string, files: Record<string, string>, hookSource?: string,
 *             asyncify: boolean, kinds?: ("plain" | "trace")[], source?: string }} BuildRequest
 * @typedef {{ type: "load" } | ({ type: "compile", id: string } & BuildRequest)} ToCompiler
 */
export const toCompiler = {
    /** @returns {ToCompiler} */
    load: () => ({ type: "load" }),
    /** @param {string} id @param {BuildRequest} request @returns {ToCompiler} */
    compile: (id, request) => ({ type: "compile", id, ...request }),
};

/**
 * The compiler worker to the page: `progress` of the compiler's download, `loaded` once
 * it is there, `compiled` a build's result (`ok` false with diagnostics for code that
 * did not compile), `failed` a build that could not be made, or without an id, a
 * compiler that did not load.
 * `language` is what the source was compiled as, `note` what a failure's messages mean
 * in a learner's terms where clang's own words need it.
 * @typedef {{ id: string, ok: boolean, diagnostics: string, times: Record<string, number>,
 *             memoryLimit: number, plain?: Uint8Array, trace?: Uint8Array, map?: TraceMap,
 *             language?: "C" | "C++", note?: import("../i18n/text.js").TextLike }} BuildResult
 * @typedef {{ type: "progress", done: number, total: number } | { type: "loaded" }
 *   | ({ type: "compiled" } & BuildResult) | { type: "failed", id?: string, message: TextLike | string }} FromCompiler
 */
export const fromCompiler = {
    /** @param {number} done @param {number} total @returns {FromCompiler} */
    progress: (done, total) => ({ type: "progress", done, total }),
    /** @returns {FromCompiler} */
    loaded: () => ({ type: "loaded" }),
    /** @param {BuildResult} result @returns {{ type: "compiled" } & BuildResult} */
    compiled: (result) => ({ type: "compiled", ...result }),
    /** @param {string | undefined} id @param {TextLike | string} message @returns {FromCompiler} */
    failed: (id, message) => ({ type: "failed", id, message }),
};

/**
 * A listener's body for the messages that `messages` (one of the tables above) makes:
 * each message goes to the handler of its type, with the message, and what the handler
 * returns is returned. A handler for a type that the table has no constructor for is
 * refused here, at once.
 * @template {Record<string, Function>} M
 * @param {M} messages
 * @param {Partial<Record<keyof M, (data: any) => any>>} handlers
 * @returns {(data: { type: string }) => any}
 */
export function receiver(messages, handlers) {
    for (const type of Object.keys(handlers))
        if (!Object.hasOwn(messages, type)) throw new TypeError(`no message is named ${type}`);
    return (data) => {
        const handler = handlers[data?.type];
        return handler ? handler(data) : undefined;
    };
}
