// An edited program runs here, in a worker of its own, not on the page's thread: a
// person's code may loop forever without reading or writing, and Stop then ends the
// worker at once. The terminal stays on the page; reads and writes cross as messages.
// A traced run records its steps here (steps.js) and sends them to the memory view in
// batches, stopping where the view's mode says until the page says to go on.
//
// Messages in: { type: "start", module, map, policy, memoryLimit }, { type: "input", bytes },
// { type: "written" }, { type: "policy", policy } and { type: "resume" }.
// Messages out: { type: "read", limit }, { type: "write", bytes },
// { type: "memory", bytes } (what memory holds at the start, constant data included),
// { type: "steps", steps, paused, total, changes }, { type: "exit", status } and
// { type: "failed", message, where } (where: the { file, line } of the last step, if traced).
import { runProgram } from "./wasi.js";
import { Recorder, stopsAt } from "../trace/steps.js";
import { faultSentence } from "./faults.js";

const BATCH_MS = 16;  // a live run sends its steps about once a frame
const OUTPUT_KEPT = 1024;  // the end of what a program wrote, for the sentence of its fault

let answer = null;   // resolves the read or write waiting for the page
let resume = null;   // resolves a stop at a step
let policy = "live";

// The page's reply to a read or write request.
function ask(message) {
    return new Promise((resolve) => {
        answer = resolve;
        postMessage(message);
    });
}

// A copy of a step's frames that owns its bytes, for posting: the recorder cuts them
// from large shared blocks. A frame shared by several steps is copied once.
function portable(steps) {
    const copies = new Map();
    const copy = (frame) => {
        if (!copies.has(frame))
            copies.set(frame, { ...frame, bytes: frame.bytes.slice(), written: frame.written.slice(),
                                diff: frame.diff?.slice() ?? null, wrote: frame.wrote?.slice() ?? null });
        return copies.get(frame);
    };
    return steps.map((step) => ({ ...step, frames: step.frames.map(copy) }));
}

// Lets a program stopped at a step go on.
function goOn() {
    const waiting = resume;
    resume = null;
    waiting?.();
}

// Runs `module`, traced if `map` is given; `memoryLimit` is the most memory it was
// linked to have.
async function start({ module, map, policy: first, memoryLimit }) {
    policy = first;
    const recorder = map ? new Recorder(map, { keep: 1 }) : null;
    let batch = [];
    let sent = performance.now();
    let memory = null;
    let output = "";
    const flush = (paused) => {
        postMessage({ type: "steps", steps: portable(batch), paused, total: recorder.total, changes: recorder.changes });
        batch = [];
        sent = performance.now();
    };
    // The view is brought up to date before the program waits on the page, and at its end.
    const catchUp = () => {
        if (batch.length)
            flush(false);
    };
    const trace = recorder?.hooks((step) => {
        batch.push(step);
        if (stopsAt(policy, step)) {
            flush(true);
            return new Promise((resolve) => { resume = resolve; });
        }
        if (performance.now() - sent < BATCH_MS)
            return undefined;
        flush(false);
        // A moment for the page's messages: a new mode, or Stop.
        return new Promise((resolve) => setTimeout(resolve, 0));
    }, (m) => postMessage({ type: "memory", bytes: new Uint8Array(m.buffer).slice() }));
    try {
        const waitOn = (message) => {
            catchUp();
            return ask(message);
        };
        const result = await runProgram(module, {
            read: (limit) => waitOn({ type: "read", limit }),
            readNow: () => null,
            write: (bytes) => {
                output = (output + new TextDecoder().decode(bytes)).slice(-OUTPUT_KEPT);
                return waitOn({ type: "write", bytes });
            },
            stopped: () => false,
            attach: (m) => { memory = m; },
        }, trace);
        catchUp();
        postMessage({ type: "exit", status: result.status });
    } catch (error) {
        catchUp();
        // An allocation that the limit refused ends the program (operator new aborts),
        // with its memory close to the limit: within what one allocation may ask.
        const full = memory && memory.buffer.byteLength >= memoryLimit - 16 * 2 ** 20;
        const site = recorder && recorder.lastSite >= 0 ? map.sites[recorder.lastSite] : null;
        const where = site ? { file: map.files[site.file], line: site.line } : null;
        const calls = recorder ? recorder.frames.map((frame) => frame.fn) : null;
        postMessage({ type: "failed", where, message: full
            ? `it used all the memory it may have, ${memoryLimit / 2 ** 20} MiB, and was stopped`
            : faultSentence(error, { output, where, calls }) });
    }
}

addEventListener("message", ({ data }) => {
    if (data.type === "start") {
        start(data);
    } else if (data.type === "input" || data.type === "written") {
        const waiting = answer;
        answer = null;
        waiting?.(data.type === "input" ? data.bytes : undefined);
    } else if (data.type === "policy") {
        policy = data.policy;
        if (policy === "live")
            goOn();
    } else if (data.type === "resume") {
        goOn();
    }
});
