// A program runs here, shipped or edited, in a worker of its own, not on the page's
// thread: a person's code may loop forever without reading or writing, and Stop then
// ends the worker at once. The terminal stays on the page (session.js); reads and
// writes cross as messages. Writes go out without waiting for a reply while the page's
// credit lasts: it gives back what the terminal has taken. A traced run records its
// steps here (trace/recorder.js) and sends them on: every step whenever the program stops at
// one, waits for input or ends, or the page asks; meanwhile, ten times a second, only
// the newest, which is all that a live view shows.
//
// A resume may carry a target (stops.js): the program then runs on to the first step
// that meets it, whatever the mode, stops there, and the mode rules again.
//
// The messages in and out are protocol.js's toRun and fromRun.
import { runProgram } from "./wasi.js";
import { CREDIT, fromRun, receiver, toRun } from "./protocol.js";
import { stopsAt } from "./stops.js";
import { KEEP, Recorder, keepLatest, touches } from "../trace/recorder.js";
import { faultSentence } from "./faults.js";
import { MemoryError } from "../trace/checks.js";
import { Text } from "../i18n/text.js";

/** @typedef {import("../trace/types.js").Step} Step */
/** @typedef {import("../trace/types.js").Frame} Frame */
/** @typedef {import("../trace/types.js").Region} Region */
/** @typedef {import("../trace/types.js").TraceMap} TraceMap */
/** @typedef {import("../trace/types.js").Fault} Fault */
/** @typedef {import("./stops.js").Mode} Mode */
/** @typedef {import("./stops.js").Target} Target */

const YIELD_MS = 12; // a live run hears the page's messages this often
const NEWEST_MS = 100; // a live run's newest step is sent this often
const OUTPUT_KEPT = 1024; // the end of what a program wrote, for the sentence of its fault
const decoder = new TextDecoder();

/** @type {((bytes: Uint8Array) => void) | null} */
let answer = null; // resolves the read waiting for the page
/** @type {(() => void) | null} */
let resume = null; // resolves a stop at a step
/** @type {(() => void) | null} */
let credited = null; // resolves a write waiting for credit
let credit = CREDIT;
let stopped = false;
/** @type {Mode} */
let mode = "live"; // where the program stops
/** @type {Target | null} */
let target = null; // where it stops once instead, until it gets there (stops.js)
/** @type {TraceMap | null} */
let map = null;
/** @type {Recorder | null} */
let recorder = null;
/** @type {Step[]} */
let unsent = []; // the steps not yet sent, oldest first

/**
 * The page's reply to a read.
 * @param {import("./protocol.js").FromRun} message
 * @returns {Promise<Uint8Array>}
 */
function ask(message) {
    return new Promise((resolve) => {
        answer = resolve;
        postMessage(message);
    });
}

/**
 * Sends `bytes` to the terminal; a promise when the page has yet to take earlier ones.
 * @param {Uint8Array} bytes
 * @returns {Promise<void> | undefined}
 */
function send(bytes) {
    credit -= bytes.length;
    postMessage(fromRun.write(bytes));
    return credit >= 0 || stopped
        ? undefined
        : new Promise((resolve) => {
              credited = resolve;
          });
}

// A copy of steps whose frames own their bytes, for posting: the recorder cuts them
// from large shared blocks. A frame shared by several steps is copied once.
/**
 * @param {Step[]} steps
 * @returns {Step[]}
 */
function portable(steps) {
    /** @type {Map<Frame | Region, Frame | Region>} */
    const copies = new Map();
    /** @type {<T extends Frame | Region>(frame: T) => T} */
    const copy = (frame) => {
        if (!copies.has(frame))
            copies.set(frame, {
                ...frame,
                bytes: frame.bytes.slice(),
                written: frame.written.slice(),
                diff: frame.diff?.slice() ?? null,
                wrote: frame.wrote?.slice() ?? null,
                held: "held" in frame && frame.held ? copy(frame.held) : /** @type {Frame} */ (frame).held,
            });
        return /** @type {any} */ (copies.get(frame));
    };
    return steps.map((step) => ({ ...step, frames: step.frames.map(copy) }));
}

// Sends every step not yet sent; `paused` if the program waits at the last of them.
function sendSteps(paused = false) {
    if (!recorder || (!unsent.length && !paused)) return;
    postMessage(
        fromRun.steps({
            steps: portable(unsent),
            newest: false,
            paused,
            total: recorder.total,
            changes: recorder.changes,
        }),
    );
    unsent = [];
}

// Whether the program stops at `step`: at the target, which is then met, else where
// the mode says.
/** @param {Step} step */
function stops(step) {
    if (!stopsAt(map, { mode, target }, step)) return false;
    target = null;
    return true;
}

// Lets a program stopped at a step go on.
function goOn() {
    const waiting = resume;
    resume = null;
    waiting?.();
}

// The n of n/100 for float_step's x: each step that changed main's `drift` variable
// counts, from the step's own changed bytes.
/**
 * @param {TraceMap} map
 * @param {string} drift
 * @returns {(step: Step) => void}
 */
function driftCounter(map, drift) {
    /** @type {import("../trace/types.js").Variable | null | undefined} */
    let variable;
    let n = 0;
    return (step) => {
        const main = step.frames[0];
        variable ??= map.functions[main.fn].vars.find((v) => v.name === drift) ?? null;
        if (variable && touches(main.diff, (variable.frame ?? 0) - main.lo, 4)) n++;
        step.n = n;
    };
}

// Runs `module`, traced if `map` is given, with the command line `args` if given;
// `memoryLimit` is the most memory it was linked to have.
/** @param {Extract<import("./protocol.js").ToRun, { type: "start" }>} data */
async function start({ module, map: traceMap, mode: first, memoryLimit, drift, goOn = false, args }) {
    mode = first;
    map = traceMap;
    // A memory error stops the run, but a value used before it is set only warns in a
    // live run; with goOn none stops it. What does not stop is told to the page.
    /** @param {Fault} fault */
    const checks = (fault) => {
        const stop = !goOn && !(fault.kind === "unset" && mode === "live" && !target);
        if (!stop) {
            sendSteps();
            postMessage(fromRun.warning({ ...fault, step: recorder?.total }));
        }
        return stop;
    };
    recorder = map ? new Recorder(map, { keep: 1, checks }) : null;
    const count = map && drift ? driftCounter(map, drift) : null;
    /** @type {WebAssembly.Memory | null} */
    let memory = null;
    let output = "";
    let yielded = performance.now();
    let newestAt = yielded;
    const trace = recorder?.hooks(
        (step) => {
            count?.(step);
            unsent.push(step);
            keepLatest(unsent, KEEP);
            if (stops(step)) {
                sendSteps(true);
                return new Promise((resolve) => {
                    resume = resolve;
                });
            }
            // The clock is read every few steps: reading it costs as much as a step.
            if ((step.number & 63) !== 0) return undefined;
            const now = performance.now();
            if (now - newestAt >= NEWEST_MS) {
                newestAt = now;
                postMessage(
                    fromRun.steps({
                        steps: portable([step]),
                        newest: true,
                        paused: false,
                        total: step.number,
                        changes: step.change,
                    }),
                );
            }
            if (now - yielded < YIELD_MS) return undefined;
            yielded = now;
            // A moment for the page's messages: a new mode, Back, Stop.
            return new Promise((resolve) => setTimeout(resolve, 0));
        },
        (m) => postMessage(fromRun.memory(new Uint8Array(m.buffer).slice())),
    );
    try {
        const result = await runProgram(
            module,
            {
                read: (limit) => {
                    sendSteps(); // the view is brought up to date before the program waits
                    return ask(fromRun.read(limit));
                },
                readNow: () => null,
                write: (bytes) => {
                    output = (output + decoder.decode(bytes.subarray(-OUTPUT_KEPT))).slice(-OUTPUT_KEPT);
                    return send(bytes);
                },
                stopped: () => stopped,
                attach: (m) => {
                    memory = m;
                },
            },
            trace,
            args ? { args } : {},
        );
        sendSteps();
        postMessage(fromRun.exit(result));
    } catch (error) {
        sendSteps();
        // An allocation that the limit refused ends the program (operator new aborts),
        // with its memory close to the limit: within what one allocation may ask.
        const grown = /** @type {WebAssembly.Memory | null} */ (memory); // set by attach, which tsc does not follow
        const full = grown !== null && grown.buffer.byteLength >= memoryLimit - 16 * 2 ** 20;
        const site = recorder && map && recorder.lastSite >= 0 ? map.sites[recorder.lastSite] : null;
        const where = site && map ? { file: map.files[site.file], line: site.line } : null;
        const calls = recorder ? recorder.frames.map((frame) => frame.fn) : null;
        if (error instanceof MemoryError) {
            postMessage(fromRun.failed(error.fault.sentence, where, { ...error.fault, step: recorder?.total }));
            return;
        }
        postMessage(
            fromRun.failed(
                full
                    ? new Text("fault.memoryFull", { limit: memoryLimit / 2 ** 20 })
                    : faultSentence(error, { output, where, calls }),
                where,
            ),
        );
    }
}

// What the page says, by protocol.js's toRun.
const heard = receiver(toRun, {
    start,
    input: ({ bytes }) => {
        const waiting = answer;
        answer = null;
        waiting?.(bytes);
    },
    credit: ({ bytes }) => {
        credit += bytes;
        if (credit >= 0 && credited) {
            const waiting = credited;
            credited = null;
            waiting();
        }
    },
    mode: (data) => {
        mode = data.mode;
        target = null;
        if (mode === "live") goOn();
    },
    resume: (data) => {
        target = data.target ?? null;
        goOn();
    },
    send: () => sendSteps(),
    stop: () => {
        // Each wait ends, and the program stops at its next call or step.
        stopped = true;
        answer?.(new Uint8Array(0));
        answer = null;
        credited?.();
        credited = null;
        goOn();
    },
});

addEventListener("message", ({ data }) => heard(data));
