// The page's side of the compiler (compiler_worker.js): the worker, started on first
// use, and the builds asked of it. Stop ends a build at once by ending the worker; the
// next build starts a fresh one, whose files come from the browser's cache. A worker
// whose compiler failed to load is ended too, so that the next Edit or Run tries again.
// What it says of a failure is a Text (i18n/text.js), drawn in the page's language.
import { Text, TextError, isText } from "../i18n/text.js";
import { fromCompiler, receiver, toCompiler } from "../run/protocol.js";

/** @typedef {import("../run/protocol.js").BuildRequest} BuildRequest */
/** @typedef {import("../run/protocol.js").BuildResult} BuildResult */
/**
 * A build's result with its modules compiled.
 * @typedef {BuildResult & { plainModule?: WebAssembly.Module, traceModule?: WebAssembly.Module }} Build
 */
/** @typedef {{ resolve: (result: BuildResult) => void, reject: (error: Error) => void }} Waiting */

// Thrown by a build that stop() ended.
export class BuildStopped extends Error {
    constructor() {
        super("the build was stopped");
    }
}

export class CompilerClient {
    // `progress(done, total)` hears of the compiler's download, `progress(null)` of its end;
    // `failed(message)` of a worker that failed, whether or not a build waited on it.
    /**
     * @param {(done: number | null, total?: number) => void} progress
     * @param {(message: Text) => void} [failed]
     */
    constructor(progress, failed = () => {}) {
        this.progress = progress;
        this.failed = failed;
        /** @type {Worker | null} */
        this.worker = null;
        /** @type {Promise<void>} */
        this.loaded = Promise.resolve(); // resolves once the worker's compiler is there
        /** @type {Map<string, Waiting>} */
        this.pending = new Map(); // id -> { resolve, reject } of the builds asked for
        /** @type {{ key: string, promise: Promise<Build> } | null} */
        this.last = null; // the last build asked for
        this.count = 0;
    }

    // The worker, started if there is none; it fetches the compiler at once. One whose
    // compiler did not load is not kept: the next start() tries again with a fresh one.
    /** @returns {Worker} */
    start() {
        if (this.worker) return this.worker;
        const worker = new Worker(new URL("./compiler_worker.js", import.meta.url), { type: "module" });
        this.worker = worker;
        // Never rejects: a failure rejects the builds waiting on it instead (fail()).
        this.loaded = new Promise((resolve) => {
            // The build that a message answers, no longer pending.
            /** @param {{ id?: string }} data */
            const answered = (data) => {
                const waiting = this.pending.get(data.id ?? "");
                this.pending.delete(data.id ?? "");
                return waiting;
            };
            worker.addEventListener("message", ({ data }) => heard(data));
            /** @type {(data: any) => void} */
            const heard = receiver(fromCompiler, {
                progress: (data) => this.progress(data.done, data.total),
                loaded: () => {
                    this.progress(null);
                    resolve();
                },
                compiled: (data) => answered(data)?.resolve(data),
                failed: (data) => {
                    if (data.id === undefined)
                        this.fail(worker, new Text("compiler.notLoaded", { reason: data.message }));
                    else
                        answered(data)?.reject(
                            isText(data.message) ? new TextError(data.message) : new Error(data.message),
                        );
                },
            });
            worker.addEventListener("error", (event) =>
                this.fail(
                    worker,
                    new Text("compiler.workerFailed", { reason: event.message || new Text("compiler.notStarted") }),
                ),
            );
        });
        worker.postMessage(toCompiler.load());
        return worker;
    }

    // The build of `request` (compiler_worker.js's "compile" message without its id),
    // with its modules compiled: the same request as the last one shares its build.
    /**
     * @param {BuildRequest} request
     * @returns {Promise<Build>}
     */
    build(request) {
        const key = JSON.stringify(request);
        if (this.last?.key === key) return this.last.promise;
        const worker = this.start();
        const loaded = this.loaded;
        const id = `${request.name}:${++this.count}`;
        // Pending from the start, so that a stop while the compiler is still coming ends it too.
        const promise = new Promise((/** @type {(result: BuildResult) => void} */ resolve, reject) => {
            this.pending.set(id, { resolve, reject });
            loaded.then(() => worker.postMessage(toCompiler.compile(id, request)));
        }).then(async (/** @type {Build} */ result) => {
            if (result.plain) result.plainModule = await WebAssembly.compile(result.plain);
            if (result.trace) result.traceModule = await WebAssembly.compile(result.trace);
            return result;
        });
        const last = { key, promise };
        this.last = last;
        promise.catch(() => {
            if (this.last === last) this.last = null;
        });
        return promise;
    }

    // Ends the builds going on, at once: their promises reject with BuildStopped. A
    // worker with no build to do is left to fetch the compiler.
    stop() {
        if (this.pending.size) this.end(new BuildStopped());
    }

    // Ends `worker` if it is the one in use, as it failed: the builds waiting on it
    // reject with `message` (a Text), and failed() hears of it.
    /**
     * @param {Worker} worker
     * @param {Text} message
     */
    fail(worker, message) {
        if (this.worker !== worker) return;
        this.end(new TextError(message));
        this.failed(message);
    }

    // Ends the worker, if there is one, and every build waiting on it: the client is not
    // used after.
    dispose() {
        if (this.worker) this.end(new BuildStopped());
    }

    // Ends the worker and rejects every build waiting on it with `error`.
    /** @param {Error} error */
    end(error) {
        this.worker?.terminate();
        this.worker = null;
        this.progress(null);
        for (const { reject } of this.pending.values()) reject(error);
        this.pending.clear();
        this.last = null;
    }
}
