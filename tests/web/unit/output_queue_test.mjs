// The terminal's output under Node, on a screen that parses only when told to: the order
// of the program's bytes, the page's text and jobs; how much is handed out before the
// screen has parsed it; when the program must wait; a stop; and the alerts taken out of
// the output, escape sequences and all.
//
// Usage: node output_queue_test.mjs
import assert from "node:assert/strict";
import {
    AlertFilter,
    HIGH_WATER,
    IN_FLIGHT,
    LOW_WATER,
    OutputQueue,
    PIECE,
    SLICE_MS,
} from "../../../web/ui/output_queue.js";
import { check, finish } from "./check.mjs";

/** @typedef {import("../../../web/ui/output_queue.js").Output} Output */

const encoder = new TextEncoder();
const decoder = new TextDecoder();
const bytes = (/** @type {string} */ text) => encoder.encode(text);

// A screen and a clock for a queue. The screen notes each write, the program's bytes as
// "p:" and their text, the page's text as "t:"; parse() parses what it was given until
// then. The clock's time and frames move only when told.
/** @param {{ before?: (bytes: Uint8Array) => string }} [screenOptions] */
function started({ before = () => "" } = {}) {
    const screen = {
        written: /** @type {string[]} */ ([]),
        unparsed: /** @type {(() => void)[]} */ ([]),
        inFlight: 0,
        most: 0,
        idles: 0,
        alerted: /** @type {number[]} */ ([]),
        /**
         * @param {Uint8Array | string} item
         * @param {() => void} parsed
         */
        write(item, parsed) {
            this.written.push(typeof item === "string" ? `t:${item}` : `p:${decoder.decode(item)}`);
            this.inFlight += item.length;
            this.most = Math.max(this.most, this.inFlight);
            this.unparsed.push(() => {
                this.inFlight -= item.length;
                parsed();
            });
        },
        before,
        idle() {
            this.idles++;
        },
        /** @param {number} count */
        alerts(count) {
            this.alerted.push(count);
        },
        parse() {
            const parsing = this.unparsed;
            this.unparsed = [];
            for (const parsed of parsing) parsed();
        },
        // Parses until nothing is left to parse.
        parseAll() {
            while (this.unparsed.length) this.parse();
        },
        // What was written since the last look.
        take() {
            return this.written.splice(0);
        },
    };
    const clock = {
        time: 0,
        frames: /** @type {((() => void) | null)[]} */ ([]),
        now() {
            return this.time;
        },
        /** @param {() => void} callback */
        frame(callback) {
            return this.frames.push(callback);
        },
        /** @param {number} id */
        cancelFrame(id) {
            if (id) this.frames[id - 1] = null;
        },
        turn: () => Promise.resolve(),
        // Runs the frames asked for.
        nextFrame() {
            const frames = this.frames;
            this.frames = [];
            for (const frame of frames) frame?.();
        },
    };
    return { queue: new OutputQueue(screen, clock), screen, clock };
}

/**
 * Whether `promise` has settled by the end of the microtasks queued now.
 * @param {Promise<unknown>} promise
 */
async function settledYet(promise) {
    let settled = false;
    promise.then(() => {
        settled = true;
    });
    await new Promise((resolve) => setTimeout(resolve, 0));
    return settled;
}

check("order: bytes, text and jobs in the order queued; a job once the output before it is parsed", () => {
    for (const [what, items, rounds] of /** @type {[string, Output[], string[][]][]} */ ([
        [
            "bytes, text, a job, then text behind it",
            [bytes("ab"), "cd", () => "ef", "gh"],
            [
                ["p:ab", "t:cd"],
                ["t:ef", "t:gh"],
            ],
        ],
        ["a job first runs at once, and bytes need not wait for its text", [() => "x", bytes("a")], [["t:x", "p:a"]]],
        ["a job after a job waits for it", [() => "x", () => "y"], [["t:x"], ["t:y"]]],
        [
            "a job that writes nothing lets what follows go out",
            [bytes("a"), () => "", () => undefined, "b"],
            [["p:a"], ["t:b"]],
        ],
        ["nothing empty is written", [bytes(""), "", "a"], [["t:a"]]],
    ])) {
        const { queue, screen } = started();
        for (const item of items) queue.enqueue(item);
        const seen = [];
        while (screen.written.length) {
            seen.push(screen.take());
            screen.parse();
        }
        assert.deepEqual(seen, rounds, what);
    }
});

check(
    "in flight: at most 64 KiB handed out and not yet parsed, in pieces of at most 16 KiB, all of it in order",
    () => {
        for (const size of [1, PIECE, PIECE + 1, IN_FLIGHT, 3 * IN_FLIGHT + 5]) {
            for (const kind of ["bytes", "text"]) {
                const { queue, screen } = started();
                const text = Array.from({ length: size }, (_, i) => String.fromCharCode(97 + (i % 26))).join("");
                queue.enqueue(kind === "bytes" ? bytes(text) : text);
                queue.enqueue(() => "end");
                const rounds = [];
                while (screen.written.length) {
                    rounds.push(screen.take());
                    screen.parse();
                }
                const written = rounds.flat();
                const what = `${size} bytes of ${kind}`;
                assert.equal(written.pop(), "t:end", `${what}: the job last`);
                assert.equal(written.map((item) => item.slice(2)).join(""), text, `${what}: all of it, in order`);
                assert.ok(
                    written.every((item) => item.length - 2 <= PIECE),
                    `${what}: pieces of at most ${PIECE}`,
                );
                assert.ok(screen.most <= IN_FLIGHT, `${what}: ${screen.most} in flight at most`);
                if (size >= IN_FLIGHT)
                    assert.equal(screen.most, IN_FLIGHT, `${what}: the screen given all it may have`);
                assert.equal(rounds.length, Math.ceil(size / IN_FLIGHT) + 1, `${what}: rounds of parsing`);
            }
        }
    },
);

check(
    "the program's bytes: what the screen asks goes before each piece, and the screen hears when the queue is empty",
    () => {
        /** @type {number[]} */
        const seen = [];
        const { queue, screen } = started({
            before: (piece) => {
                seen.push(piece.length);
                return "<";
            },
        });
        queue.write(bytes("x".repeat(PIECE + 1)));
        queue.enqueue("text");
        screen.parseAll();
        assert.deepEqual(seen, [PIECE, 1], "the pieces told of");
        assert.deepEqual(
            screen.written.map((item) => item.slice(0, 3)),
            ["t:<", "p:x", "t:<", "p:x", "t:t"],
            "what was written",
        );
        const idles = screen.idles;
        queue.enqueue("a");
        assert.equal(screen.idles, idles + 1, "told once the queue is empty");
        queue.enqueue(() => "job");
        assert.equal(screen.idles, idles + 1, "not while a job waits");
        assert.equal(typeof queue.last(), "function", "the job is the last queued");
        screen.parse();
        assert.equal(screen.idles, idles + 2, "told once the job has run");
        assert.equal(queue.last(), undefined, "nothing left queued");
    },
);

// Bytes that leave more than the high water queued once the screen has taken what it may.
const BIG = HIGH_WATER + IN_FLIGHT + 1;

await check("pace: the program waits while much is queued or its turn is long, and goes on", async () => {
    for (const [what, sizes, waits] of /** @type {[string, number[], boolean[]][]} */ ([
        ["writes within the high water go on", [HIGH_WATER / 2, HIGH_WATER / 2], [false, false]],
        ["a write past the high water waits", [BIG], [true]],
        ["every write past it waits", [HIGH_WATER + IN_FLIGHT, 1, 1], [false, true, true]],
    ])) {
        const { queue, screen } = started();
        const written = sizes.map((size) => queue.write(new Uint8Array(size).fill(120)));
        assert.deepEqual(
            written.map((promise) => promise !== undefined),
            waits,
            `${what}: which wait`,
        );
        const waiting = written.filter((promise) => promise !== undefined);
        // The screen parses round by round: the writes go on once the queue is down to the low water.
        while (waiting.length && screen.unparsed.length) {
            const goneOn = await Promise.all(waiting.map(settledYet));
            assert.ok(
                goneOn.every((settled) => settled === queue.queued <= LOW_WATER),
                `${what}: gone on only at the low water (${queue.queued} queued)`,
            );
            if (goneOn.every(Boolean)) break;
            screen.parse();
        }
        assert.ok((await Promise.all(waiting.map(settledYet))).every(Boolean), `${what}: all gone on`);
    }

    const { queue, clock } = started();
    assert.equal(queue.write(bytes("a")), undefined, "a write early in the turn");
    clock.time += SLICE_MS + 1;
    const turn = queue.write(bytes("b"));
    assert.ok(turn, "a write late in the turn waits for the page's next turn");
    await turn;
    assert.equal(queue.write(bytes("c")), undefined, "after that turn, a new one");
    clock.time += SLICE_MS + 1;
    queue.resumeSlice();
    assert.equal(queue.write(bytes("d")), undefined, "a turn begun anew, as after a read");
});

await check(
    "a stop: what is queued is dropped, a waiting write goes on, the last run's parsing changes nothing",
    async () => {
        const { queue, screen } = started();
        const waiting = queue.write(new Uint8Array(BIG).fill(120));
        queue.enqueue(() => "job");
        queue.discard();
        assert.ok(waiting && (await settledYet(waiting)), "the waiting write");
        assert.deepEqual([queue.last(), queue.queued], [undefined, 0], "nothing queued");
        const lastRun = screen.unparsed.splice(0);
        screen.take();
        queue.enqueue("new");
        queue.enqueue(() => "after");
        assert.deepEqual(screen.take(), ["t:new"], "the next run's output goes out at once");
        for (const parsed of lastRun) parsed();
        assert.deepEqual(screen.take(), [], "the job waits for the new text, whatever the last run's parsing");
        screen.parse();
        assert.deepEqual(screen.take(), ["t:after"], "the job, once the new text is parsed");
    },
);

check("alerts: BELs counted and taken out, but those that end an operating system command or are in a string", () => {
    const C1_OSC = [0xc2, 0x9d];
    for (const [what, writes, alerts, kept] of /** @type {[string, (string | number[])[], number, string][]} */ ([
        ["plain text", ["a\x07b\x07"], 2, "ab"],
        ["BELs alone", ["\x07\x07\x07"], 3, ""],
        ["no BEL", ["abc"], 0, "abc"],
        ["after a colour", ["\x1b[31m\x07x"], 1, "\x1b[31mx"],
        ["a title ended by BEL, then one", ["\x1b]0;title\x07x\x07"], 1, "\x1b]0;title\x07x"],
        ["a title split across writes", ["\x1b]0;ti", "tle\x07", "\x07"], 1, "\x1b]0;title\x07"],
        ["an ESC at a write's end", ["a\x1b", "]0;t\x07"], 0, "a\x1b]0;t\x07"],
        ["a BEL inside a DCS string is data", ["\x1bPq\x07\x1b\\\x07"], 1, "\x1bPq\x07\x1b\\"],
        ["CAN ends a command", ["\x1b]0;t\x18\x07"], 1, "\x1b]0;t\x18"],
        ["SUB ends a string", ["\x1b_x\x1a\x07"], 1, "\x1b_x\x1a"],
        ["a C1 command ended by BEL", [[...C1_OSC, 0x30, 0x3b, 0x74, 0x07]], 0, "\u009d0;t\x07"],
        ["a C1 command split after C2", [[0xc2], [0x9d, 0x74, 0x07, 0x07]], 1, "\u009dt\x07"],
        ["a no-break space is no C1 control", [[0xc2, 0xa0, 0x07]], 1, "\u00a0"],
        ["Korean and a BEL", ["가\x07나"], 1, "가나"],
    ])) {
        const filter = new AlertFilter();
        let counted = 0;
        const out = [];
        for (const write of writes) {
            const result = filter.take(typeof write === "string" ? bytes(write) : Uint8Array.from(write));
            counted += result.alerts;
            out.push(...result.bytes);
        }
        assert.deepEqual([counted, decoder.decode(Uint8Array.from(out))], [alerts, kept], what);
    }
});

check("alerts: the count so far, said at most once a frame; a new run's count starts afresh", () => {
    const { queue, screen, clock } = started();
    queue.write(bytes("\x07a\x07"));
    queue.write(bytes("\x07"));
    assert.deepEqual(screen.written, ["p:a"], "the output without them");
    clock.nextFrame();
    clock.nextFrame();
    assert.deepEqual(screen.alerted, [3], "one frame, the count");
    queue.write(bytes("\x07\x07"));
    clock.nextFrame();
    assert.deepEqual(screen.alerted, [3, 5], "the next frame, the count so far");
    queue.write(bytes("\x07"));
    queue.reset();
    clock.nextFrame();
    assert.deepEqual([screen.alerted, queue.alerts], [[3, 5], 0], "an alert before a new run is not said in it");
    queue.write(bytes("\x1b]0;"));
    queue.reset();
    queue.write(bytes("\x07"));
    assert.equal(queue.alerts, 1, "a new run's output starts in text");
});

finish();
