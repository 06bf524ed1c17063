// A run of a program, shipped or edited, on the page's side. The program itself runs in
// a worker of its own (run_worker.js), never on the page's thread: a person's code may
// loop for ever without reading or writing, and Stop ends the worker at once. Reads
// and writes cross as messages; output flows by credit, so that the worker writes on
// without waiting for a reply until the terminal falls a megabyte behind.
//
// A traced run's steps are kept here for going back and forth, and the program stops
// where the mode says until Next or Continue. Step over, Step out and a run to a line
// send the worker a target instead: it runs on, the view following, to the first step
// that meets it, stops there once, and stops where the mode says again after. While a live run goes on unwatched, the
// worker sends only its newest step, ten times a second (the page could not take in
// half a million steps a second); whenever the program stops, waits for input or ends,
// or the person goes back, it sends every step that it has not. No DOM: the memory view
// draws what a session holds, and the tests drive one under Node with a fake worker.
import { KEEP, keepLatest } from "../trace/recorder.js";
import { Text } from "../i18n/text.js";
import { CREDIT, fromRun, receiver, toRun } from "./protocol.js";
import { MODES, shownIn, stopsAt } from "./stops.js";
import { RunFailed } from "./run_failed.js";

/** @typedef {import("../trace/types.js").Step} Step */
/** @typedef {import("./stops.js").Target} Target */
/** @typedef {import("./stops.js").Mode} Mode */
/** @typedef {import("../trace/types.js").Fault} Fault */
/** @typedef {import("./protocol.js").ToRun} ToRun */
/** @typedef {{ status: number, stopped?: undefined } | { stopped: true, status?: undefined }} RunEnd */

export { CREDIT, MODES, RunFailed };
const STOP_GRACE_MS = 100; // a traced run ends by itself this soon after Stop, its steps sent

export class RunSession {
    // `worker`: a run worker not yet started; `terminal`: { read(limit) (a promise of
    // bytes), write(bytes) (may return a promise that resolves once they are taken) };
    // `run`: { module, map (null for mode off), mode, memoryLimit, drift (the name of
    // main's float whose changes are counted, or null) }; `changed(what)` hears of
    // "steps" (the run went on), "shown" (the step shown or the buttons changed),
    // "waiting" and "ended".
    /**
     * @param {Worker} worker
     * @param {{ read: (limit: number) => Promise<Uint8Array>, write: (bytes: Uint8Array) => unknown }} terminal
     * @param {{ module: WebAssembly.Module, map: import("../trace/types.js").TraceMap | null,
     *           mode: import("./stops.js").Mode, memoryLimit: number, drift?: string | null, goOn?: boolean,
     *           args?: string[] }} run  `args` the program's command line, argv[0] first
     * @param {(what: "steps" | "shown" | "waiting" | "ended") => void} [changed]
     */
    constructor(
        worker,
        terminal,
        { module, map, mode, memoryLimit, drift = null, goOn = false, args },
        changed = () => {},
    ) {
        this.worker = worker;
        this.terminal = terminal;
        this.map = map;
        this.drift = drift;
        this.mode = mode; // the person's mode: which steps Back, Next and the count go through
        this.stopping = mode; // where the program stops: its mode, or live once Continue is pressed
        this.changed = changed;
        /** @type {Step[]} */
        this.steps = []; // the steps kept, the newest last, without gaps
        /** @type {Step | null} */
        this.newest = null; // the newest step heard of, kept or not
        this.behind = false; // steps after the last kept were made and not yet sent
        this.backs = 0; // Backs pressed while they were coming
        this.total = 0; // steps made
        this.changes = 0; // steps made that changed memory
        /** @type {Step | null} */
        this.shown = null; // the step the view shows
        this.following = true; // the view shows each newest step
        this.paused = false; // the program waits at the newest step for Next
        this.waiting = false; // the program waits for input
        this.ended = false;
        this.finished = false; // the worker has said its last
        /** @type {Uint8Array | null} */
        this.memory = null; // the program's bytes as it started: constant data included
        /** @type {Fault[]} */
        this.faults = []; // the memory errors found, { kind, sentence, address, size, site, step }
        /** @type {Fault | null} */
        this.stoppedBy = null; // the one of them that stopped the run
        /** @type {(value: RunEnd | null, error?: RunFailed) => void} */
        this.settle = () => {};
        /** @type {Promise<RunEnd>} */
        this.result = new Promise((resolve, reject) => {
            this.settle = (value, error) => {
                if (this.ended) return;
                this.ended = true;
                this.paused = this.waiting = false;
                if (this.following) this.shown = this.newestShown() ?? this.newest;
                this.changed("ended");
                if (error) reject(error);
                else resolve(/** @type {RunEnd} */ (value));
            };
        });
        /** @type {ReturnType<typeof setTimeout> | undefined} */
        this.graceTimer = undefined; // ends the worker of a traced run that Stop did not end
        this.heard = receiver(fromRun, {
            steps: (data) => this.add(data),
            read: (data) => this.read(data.limit),
            write: (data) => this.write(data.bytes),
            memory: (data) => {
                this.memory = data.bytes;
            },
            exit: (data) => {
                this.settle(data.stopped ? { stopped: true } : { status: data.status });
                this.finish();
            },
            warning: (data) => {
                this.faults.push(data.fault);
                this.changed("shown");
            },
            failed: (data) => {
                if (data.fault) {
                    this.faults.push(data.fault);
                    this.stoppedBy = data.fault;
                }
                this.settle(null, new RunFailed(data.message, data.where ?? null, data.fault ?? null));
                this.finish();
            },
        });
        worker.addEventListener("message", ({ data }) => this.receive(data));
        worker.addEventListener("error", (event) => {
            this.finish();
            this.settle(null, new RunFailed(event.message ?? new Text("fault.worker"), null));
        });
        worker.postMessage(toRun.start({ module, map, mode, memoryLimit, drift, goOn, args }));
    }

    get traced() {
        return this.map !== null;
    }

    // Resolves to { status } when the program exits, or { stopped: true }; rejects with
    // a RunFailed when it fails.
    done() {
        return this.result;
    }

    // Ends the run now. A traced program is asked to stop, and its steps come for Back;
    // one that does not end at once, or a plain one, has its worker ended.
    stop() {
        if (this.ended) return;
        this.settle({ stopped: true });
        if (!this.traced) {
            this.finish();
            return;
        }
        this.worker.postMessage(toRun.stop());
        this.graceTimer = setTimeout(() => this.finish(), STOP_GRACE_MS);
    }

    // Ends the worker: the run is over, and nothing more is wanted of it.
    finish() {
        if (!this.finished) {
            this.finished = true;
            clearTimeout(this.graceTimer);
            this.worker.terminate(); // its listeners go with it
        }
    }

    // Ends the run, if it goes on, and everything it holds: its worker, its timer and
    // its listeners. The session is not used after.
    dispose() {
        this.settle({ stopped: true });
        this.finish();
    }

    /**
     * A message of the worker's (protocol.js's fromRun).
     * @param {import("./protocol.js").FromRun} data
     */
    receive(data) {
        if (!this.finished) return this.heard(data);
        return undefined;
    }

    /**
     * The program waits for at most `limit` bytes typed.
     * @param {number} limit
     */
    async read(limit) {
        this.setWaiting(true);
        const bytes = await this.terminal.read(limit);
        this.setWaiting(false);
        if (!this.ended) this.worker.postMessage(toRun.input(bytes));
    }

    /**
     * The program wrote `bytes`: credit goes back once the terminal has taken them.
     * @param {Uint8Array} bytes
     */
    async write(bytes) {
        if (this.ended) return;
        await this.terminal.write(bytes);
        if (!this.ended) this.worker.postMessage(toRun.credit(bytes.length));
    }

    /** @param {boolean} on  whether the program waits for input */
    setWaiting(on) {
        if (this.waiting !== on && !this.ended) {
            this.waiting = on;
            this.changed("waiting");
        }
    }

    // Steps from the worker ({ steps, newest, paused, total, changes }): with `newest`,
    // only the newest step of a live run, else every step since the last sent; with
    // `paused`, the program waits at the last of them.
    /** @param {{ steps: Step[], newest: boolean, paused: boolean, total: number, changes: number }} batch */
    add(batch) {
        this.total = batch.total;
        this.changes = batch.changes;
        const last = batch.steps[batch.steps.length - 1];
        this.newest = last ?? this.newest;
        if (batch.newest) {
            this.behind = true;
            if (this.following) this.shown = last;
            this.changed("steps");
            return;
        }
        // A gap: the steps kept before it cannot be gone back to across it.
        const kept = this.steps[this.steps.length - 1];
        if (kept && batch.steps.length && batch.steps[0].number !== kept.number + 1) this.steps.length = 0;
        for (const step of batch.steps) this.steps.push(step);
        keepLatest(this.steps, KEEP);
        this.behind = false;
        if (batch.paused) this.paused = true;
        if ((this.following || this.backs) && last) this.shown = this.ended ? (this.newestShown() ?? last) : last;
        // Back pressed while these steps were coming goes back from the newest of them.
        for (; this.backs > 0; this.backs--) this.back(false);
        this.changed(batch.paused || !this.following ? "shown" : "steps");
    }

    /**
     * The steps that Back and Next go through in this mode: every step, or in change
     * mode those that changed memory.
     * @param {Step} step
     * @returns {boolean}
     */
    visible(step) {
        return shownIn(this.mode, step);
    }

    /** @returns {Step | null} the newest step kept that Back and Next go through */
    newestShown() {
        for (let i = this.steps.length - 1; i >= 0; i--) if (this.visible(this.steps[i])) return this.steps[i];
        return null;
    }

    // The person's mode from now on: in a step mode the program stops at its steps, and
    // live lets it run on. Off takes effect at the next run, with the plain build.
    /** @param {Mode} mode */
    setMode(mode) {
        if (mode === "off") return;
        this.mode = mode;
        this.stopAt(mode);
        if (mode === "live") this.continue();
        else this.changed("shown");
    }

    /**
     * Where the program stops from now on: at the steps of `mode`.
     * @param {Mode} mode
     */
    stopAt(mode) {
        if (this.stopping !== mode) {
            this.stopping = mode;
            this.post(toRun.mode(mode));
        }
    }

    /** @param {ToRun} message  told to the worker of a traced run going on */
    post(message) {
        if (this.traced && !this.ended) this.worker.postMessage(message);
    }

    // Lets a paused program go on.
    release() {
        if (this.paused) {
            this.paused = false;
            this.post(toRun.resume());
        }
    }

    // The step before the one shown. While steps are still to come from a live run,
    // they are asked for, and Back is done when they come.
    back(ask = true) {
        if (this.behind && ask && !this.ended) {
            this.backs++;
            this.following = false;
            this.post(toRun.send());
            return;
        }
        for (let i = this.shownAt() - 1; i >= 0; i--) {
            if (this.visible(this.steps[i])) {
                this.shown = this.steps[i];
                this.following = false;
                if (ask) this.changed("shown");
                return;
            }
        }
    }

    // The next step kept; at the newest, the program makes the next one, stopping
    // again at the steps of the mode if Continue had let it run on.
    next() {
        const steps = this.steps;
        for (let i = this.shownAt() + 1; i < steps.length; i++) {
            if (this.visible(steps[i])) {
                this.shown = steps[i];
                this.following = i === steps.length - 1;
                this.changed("shown");
                return;
            }
        }
        this.following = true;
        if (this.mode !== "live" && !this.ended) this.stopAt(this.mode);
        this.release();
        this.changed("shown");
    }

    // Runs on without stopping, the view following.
    continue() {
        this.following = true;
        this.stopAt("live");
        this.shown = this.newestShown() ?? this.newest;
        this.release();
        this.changed("shown");
    }

    // Runs the call about to be made on the shown step's line to its end: to the next
    // step in this function or its callers.
    stepOver() {
        if (this.can.over) this.runTo({ depth: /** @type {Step} */ (this.shown).frames.length, below: false });
    }

    // Runs to the caller of the shown step's function.
    stepOut() {
        if (this.can.out) this.runTo({ depth: /** @type {Step} */ (this.shown).frames.length, below: true });
    }

    /**
     * Runs to the first step after the one shown about to run `line` of `file`.
     * @param {string} file
     * @param {number} line
     */
    runToLine(file, line) {
        if (this.can.line) this.runTo({ file, line });
    }

    // Shows the first step after the one shown that meets `target`: one kept at once,
    // else the program runs on to it, the view following as Continue has it.
    /** @param {Target} target */
    runTo(target) {
        const steps = this.steps;
        for (let i = this.shownAt() + 1; i < steps.length; i++) {
            if (stopsAt(this.map, { mode: this.mode, target }, steps[i])) {
                this.shown = steps[i];
                this.following = i === steps.length - 1;
                this.changed("shown");
                return;
            }
        }
        this.following = true;
        this.shown = steps[steps.length - 1];
        this.paused = false;
        this.post(toRun.resume(target));
        this.changed("shown");
    }

    /** @returns {number} where the step shown is among those kept, or -1 */
    shownAt() {
        return this.shown ? this.steps.indexOf(this.shown) : -1;
    }

    // What the step buttons may do now.
    get can() {
        const at = this.shownAt();
        // Over, out and to a line need a program paused at a step, the shown one kept.
        const steering = this.paused && !this.ended && at >= 0;
        return {
            over: steering,
            out: steering && (this.shown?.frames.length ?? 0) > 1,
            line: steering,
            back:
                (this.behind && !this.ended && this.total > 1) ||
                this.steps.slice(0, Math.max(at, 0)).some((step) => this.visible(step)),
            next: at >= 0 && (at < this.steps.length - 1 || this.paused),
            continue: !this.ended && !(this.following && this.stopping === "live" && !this.paused),
        };
    }

    // The step shown is the oldest kept in this mode, and not the run's first.
    get oldest() {
        const step = this.shown;
        if (!step || this.steps.indexOf(step) < 0) return false;
        const first = this.mode === "change" ? step.change === 1 : step.number === 1;
        return !first && !this.steps.slice(0, this.steps.indexOf(step)).some((s) => this.visible(s));
    }
}
