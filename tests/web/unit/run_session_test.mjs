// The page's side of a run under Node, with a fake worker that says what a run worker
// would: output given back as credit, reads answered, the steps of a live run taken in
// without a gap, Back while they are still to come, Next at the newest step letting
// the program go on, and Stop.
//
// Usage: node run_session_test.mjs
import assert from "node:assert/strict";
import { CREDIT, RunFailed, RunSession } from "../../../web/run/session.js";
import { check, finish } from "./check.mjs";

// A worker that the test speaks for: `say(message)` is what the worker posts, `heard`
// what the page posted to it.
class FakeWorker extends EventTarget {
    constructor() {
        super();
        /** @type {{ type: string }[]} */
        this.heard = [];
        this.terminated = false;
        /** @type {Worker["onmessage"]} */
        this.onmessage = null;
        /** @type {Worker["onerror"]} */
        this.onerror = null;
        /** @type {Worker["onmessageerror"]} */
        this.onmessageerror = null;
    }
    /** @param {{ type: string }} message */
    postMessage(message) {
        if (!this.terminated) this.heard.push(message);
    }
    terminate() {
        this.terminated = true;
    }
    /** @param {import("../../../web/run/protocol.js").FromRun} data */
    say(data) {
        this.dispatchEvent(new MessageEvent("message", { data }));
    }
    types() {
        return this.heard.map((message) => message.type);
    }
}

// A step numbered `number`, changing memory if `changed`.
/** @typedef {import("../../../web/trace/types.js").Step} Step */
/** @typedef {import("../../../web/run/protocol.js").FromRun} FromRun */
/** @typedef {{ newest?: boolean, paused?: boolean, total?: number, changes?: number }} BatchFields */

/**
 * @param {number} number
 * @param {boolean} [changed]
 * @param {{ site?: number, from?: number, depth?: number }} [at]  `depth` frames, empty, deep
 * @returns {Step}
 */
function step(number, changed = true, { site = 0, from = -1, depth = 0 } = {}) {
    const frame = {
        base: 0,
        lo: 0,
        bytes: new Uint8Array(0),
        written: new Uint8Array(0),
        diff: null,
        wrote: null,
        fn: 0,
        at: -1,
        held: null,
    };
    return { number, change: number, changed, site, from, frames: Array(depth).fill(frame), heap: [], globals: [] };
}

/**
 * Steps `from` to `to` as the worker sends them.
 * @param {number} from
 * @param {number} to
 * @param {BatchFields} [fields]
 * @returns {FromRun}
 */
function batch(from, to, fields = {}) {
    const steps = [];
    for (let n = from; n <= to; n++) steps.push(step(n));
    return { type: "steps", steps, newest: false, paused: false, total: to, changes: to, ...fields };
}

const settled = () => new Promise((resolve) => setTimeout(resolve, 0));

/** @typedef {import("../../../web/trace/types.js").TraceMap} TraceMap */
/**
 * A map of the sites alone, which is all that the session reads.
 * @param {string[]} files
 * @param {{ file: number, line: number }[]} sites
 * @returns {TraceMap}
 */
const mapOf = (files, sites) => ({
    files,
    functions: [],
    globals: [],
    types: [],
    constants: [],
    layout: null,
    sites: sites.map((site, address) => ({ fn: 0, ...site, address })),
});
// The smallest module there is: its magic number and version.
const module = new WebAssembly.Module(new Uint8Array([0, 0x61, 0x73, 0x6d, 1, 0, 0, 0]));

/**
 * A session over a fake worker and terminal: { session, worker, terminal, changes }.
 * @param {import("../../../web/run/stops.js").Mode} [mode]
 * @param {boolean} [traced]
 * @param {TraceMap} [map]
 */
function started(mode = "live", traced = true, map = mapOf([], [])) {
    const worker = new FakeWorker();
    /** @type {{ limit: number, resolve: (bytes: Uint8Array) => void }[]} */
    const reads = [];
    const terminal = {
        written: /** @type {Uint8Array[]} */ ([]),
        reads,
        read(/** @type {number} */ limit) {
            return new Promise((resolve) => this.reads.push({ limit, resolve }));
        },
        write(/** @type {Uint8Array} */ bytes) {
            this.written.push(bytes);
        },
    };
    /** @type {string[]} */
    const changes = [];
    const session = new RunSession(
        worker,
        terminal,
        { module, map: traced ? map : null, mode, memoryLimit: 1, drift: null },
        (what) => changes.push(what),
    );
    return { session, worker, terminal, changes };
}

await check("output comes back as credit, input goes in, the exit status ends the run", async () => {
    const { session, worker, terminal } = started("off", false);
    assert.deepEqual(worker.heard[0].type, "start");
    const bytes = new Uint8Array(CREDIT / 2);
    worker.say({ type: "write", bytes });
    await settled();
    assert.equal(terminal.written[0], bytes);
    assert.deepEqual(worker.heard[1], { type: "credit", bytes: CREDIT / 2 });
    worker.say({ type: "read", limit: 16 });
    assert.equal(terminal.reads[0].limit, 16);
    terminal.reads[0].resolve(new Uint8Array([65, 10]));
    await settled();
    assert.deepEqual(worker.heard[2], { type: "input", bytes: new Uint8Array([65, 10]) });
    worker.say({ type: "exit", status: 3 });
    assert.deepEqual(await session.done(), { status: 3 });
    assert.ok(worker.terminated, "the worker ends with the program");
});

await check("a failure says its sentence and where; a plain run's Stop ends its worker at once", async () => {
    const failing = started();
    failing.worker.say({ type: "failed", message: "it ran out of stack", where: { file: "a.cpp", line: 4 } });
    await assert.rejects(failing.session.done(), (error) => error instanceof RunFailed && error.where?.line === 4);
    const plain = started("off", false);
    plain.session.stop();
    assert.deepEqual(await plain.session.done(), { stopped: true });
    assert.ok(plain.worker.terminated);
});

await check("a live run's newest steps are shown; its steps kept stay without a gap", async () => {
    const { session, worker } = started("live");
    worker.say(batch(1, 3));
    assert.equal(session.shown?.number, 3);
    worker.say({ type: "steps", steps: [step(900)], newest: true, paused: false, total: 900, changes: 900 });
    assert.equal(session.shown?.number, 900, "the newest shown");
    assert.deepEqual(
        session.steps.map((s) => s.number),
        [1, 2, 3],
        "not kept: steps before it are missing",
    );
    // Steps 4 to 899 were let go by the worker: what comes next starts a run of steps of its own.
    worker.say(batch(950, 1000));
    assert.equal(session.steps[0].number, 950);
    assert.equal(session.steps.length, 51);
});

await check("Back while a live run's steps are still to come asks for them, and goes back once they came", async () => {
    const { session, worker } = started("live");
    worker.say(batch(1, 10));
    worker.say({ type: "steps", steps: [step(500)], newest: true, paused: false, total: 500, changes: 500 });
    assert.ok(session.can.back);
    session.back();
    session.back();
    assert.equal(worker.types().at(-1), "send");
    assert.equal(session.shown?.number, 500, "nothing to go back to yet");
    worker.say(batch(11, 520));
    assert.equal(session.shown?.number, 518, "two steps back from the newest");
    assert.equal(session.following, false);
});

await check(
    "a step mode: paused at a step, Back and Next go through those kept, Next at the newest lets the program go on",
    async () => {
        const { session, worker, changes } = started("line");
        worker.say(batch(1, 3, { paused: true }));
        assert.ok(session.paused);
        assert.equal(changes.at(-1), "shown", "a stop is drawn at once");
        session.back();
        assert.equal(session.shown?.number, 2);
        session.next();
        assert.equal(session.shown?.number, 3);
        assert.ok(!worker.types().includes("resume"), "Next to a kept step does not run the program");
        session.next();
        assert.equal(worker.types().at(-1), "resume");
        assert.ok(!session.paused);
    },
);

await check("change mode: Back and the count go through the steps that changed memory", async () => {
    const { session, worker } = started("change");
    worker.say({
        type: "steps",
        steps: [step(1), step(2, false), step(3, false), step(4)],
        newest: false,
        paused: true,
        total: 4,
        changes: 2,
    });
    session.back();
    assert.equal(session.shown?.number, 1, "steps 2 and 3 changed nothing");
    assert.ok(!session.can.back);
});

await check("Continue runs on in live mode; a new mode is told to the worker", async () => {
    const { session, worker } = started("line");
    worker.say(batch(1, 2, { paused: true }));
    session.continue();
    assert.deepEqual(worker.heard.slice(-2), [{ type: "mode", mode: "live" }, { type: "resume" }]);
    session.setMode("change");
    assert.deepEqual(worker.heard.at(-1), { type: "mode", mode: "change" });
});

await check("Stop of a traced run asks the worker to stop, keeps the steps it sends, then ends it", async () => {
    const { session, worker } = started("live");
    worker.say(batch(1, 5));
    session.stop();
    assert.deepEqual(await session.done(), { stopped: true });
    assert.equal(worker.types().at(-1), "stop");
    worker.say(batch(6, 8));
    worker.say({ type: "exit", stopped: true });
    assert.equal(session.steps.length, 8, "the steps sent after Stop are kept for Back");
    assert.ok(worker.terminated);
    session.back();
    assert.equal(session.shown?.number, 7);
});

// A program whose steps are [depth, line] pairs, in a.cpp: a map of its lines and the
// batch of its steps `from` to `to` (numbered from 1).
const PATH = [
    [1, 10],
    [1, 11],
    [2, 20],
    [3, 30],
    [3, 31],
    [2, 21],
    [1, 12],
    [1, 13],
];
const LINES = mapOf(
    ["a.cpp"],
    PATH.map(([, line]) => ({ file: 0, line })),
);
/**
 * Steps `from` to `to` of PATH, each paused.
 * @param {number} from
 * @param {number} to
 * @param {BatchFields} [fields]
 * @returns {FromRun}
 */
function walked(from, to, fields = {}) {
    const steps = [];
    for (let n = from; n <= to; n++) steps.push(step(n, true, { site: n - 1, from: n - 2, depth: PATH[n - 1][0] }));
    return { type: "steps", steps, newest: false, paused: true, total: to, changes: to, ...fields };
}

await check("over, out and to a line: the target posted, the stop at it shown, Back through the steps between", () => {
    /** @type {{ name: string, at: number, act: (session: RunSession) => void, target: object, stop: number }[]} */
    const cases = [
        { name: "over", at: 2, act: (s) => s.stepOver(), target: { depth: 1, below: false }, stop: 7 },
        { name: "out", at: 4, act: (s) => s.stepOut(), target: { depth: 3, below: true }, stop: 6 },
        {
            name: "to a line",
            at: 1,
            act: (s) => s.runToLine("a.cpp", 31),
            target: { file: "a.cpp", line: 31 },
            stop: 5,
        },
    ];
    for (const { name, at, act, target, stop } of cases) {
        const { session, worker, changes } = started("line", true, LINES);
        worker.say(walked(1, at));
        act(session);
        assert.deepEqual(worker.heard.at(-1), { type: "resume", target }, `${name}: what is posted`);
        assert.ok(!session.paused && !session.can.over, `${name}: not paused while it runs on`);
        worker.say(walked(at + 1, stop));
        assert.equal(session.shown?.number, stop, `${name}: the stop shown`);
        assert.equal(changes.at(-1), "shown", `${name}: drawn at once`);
        assert.ok(session.can.over && session.can.next, `${name}: paused at the target`);
        session.back();
        assert.equal(session.shown?.number, stop - 1, `${name}: Back goes to the step before`);
        for (let n = stop - 2; n >= 1; n--) session.back();
        assert.equal(session.shown?.number, 1, `${name}: Back goes through every step between`);
    }
});

await check("over, out and to a line go to a kept step at once, without running the program", () => {
    const { session, worker } = started("line", true, LINES);
    worker.say(walked(1, 8));
    for (let i = 0; i < 5; i++) session.back();
    assert.equal(session.shown?.number, 3);
    const posted = worker.heard.length;
    session.stepOver();
    assert.equal(session.shown?.number, 6, "over from depth 2: the next step at depth 2 or less");
    assert.ok(!session.following, "not the newest");
    session.back();
    session.back();
    session.stepOut();
    assert.equal(session.shown?.number, 6, "out of depth 3: the first step at depth 2");
    session.stepOut();
    assert.equal(session.shown?.number, 7, "out of depth 2: the first step in main");
    session.runToLine("a.cpp", 13);
    assert.equal(session.shown?.number, 8);
    assert.ok(session.following, "the newest kept: the view follows again");
    assert.equal(worker.heard.length, posted, "nothing posted");
    session.runToLine("a.cpp", 10);
    assert.deepEqual(
        worker.heard.at(-1),
        { type: "resume", target: { file: "a.cpp", line: 10 } },
        "a line not kept after the shown step: the program runs on to it",
    );
});

await check("over, out and to a line: only at a paused step of a running program; out not from main", () => {
    const { session, worker } = started("line", true, LINES);
    worker.say(walked(1, 2, { paused: false }));
    assert.deepEqual([session.can.over, session.can.out, session.can.line], [false, false, false], "running");
    worker.say(walked(3, 3));
    assert.deepEqual([session.can.over, session.can.out, session.can.line], [true, true, true], "paused in a call");
    session.back();
    assert.equal(session.can.out, false, "main has no caller");
    const posted = worker.heard.length;
    session.stepOut();
    assert.equal(worker.heard.length, posted, "nothing posted for out of main");
    worker.say({ type: "exit", status: 0 });
    assert.deepEqual([session.can.over, session.can.line], [false, false], "ended");
});

finish();
