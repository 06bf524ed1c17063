// The program's output on its way to the screen, without a screen: bytes, the page's own
// text and jobs go out in order, at most 64 KiB in flight at once; the program waits when
// too much is queued or it has had the page for long enough; alerts are counted and taken
// out; and a stop drops what is not yet shown.
//
// Alert bytes never reach the screen, since xterm.js would run its bell handler once for
// each; a BEL that ends an operating system command (ESC ] … BEL) is no alert, and goes
// on. The terminal (ui/terminal.js) gives the queue its screen and hears of the alerts.

export const IN_FLIGHT = 64 * 1024; // bytes handed to the screen and not yet parsed
export const PIECE = 16 * 1024; // the most handed over at once
export const HIGH_WATER = 256 * 1024; // bytes queued: beyond this the program waits
export const LOW_WATER = 64 * 1024;
export const SLICE_MS = 25; // the longest a program runs before the page gets a turn
const BEL = 7;
const ESC = 0x1b;
// Where the program's output stands, as far as a BEL cares: in text or a control
// sequence, after an ESC, in an operating system command, in another control string.
const TEXT = 0;
const ESCAPE = 1;
const COMMAND = 2;
const STRING = 3;
const STRINGS_ESC = [0x50, 0x58, 0x5e, 0x5f]; // ESC P, X, ^ and _ start DCS, SOS, PM and APC
const STRINGS_C1 = [0x90, 0x98, 0x9e, 0x9f]; // the same as C1 controls

/**
 * What the queue hands out: the program's bytes, text of the page's own (echoed lines),
 * or a job, run once everything before it is on the screen, which returns what to write.
 * @typedef {Uint8Array | string | (() => (string | void))} Output
 */

/**
 * The screen the queue writes to.
 * @typedef {object} OutputScreen
 * @property {(item: Uint8Array | string, parsed: () => void) => void} write
 *   shows `item`, calling `parsed` once it is on the screen
 * @property {(bytes: Uint8Array) => string} before
 *   hears of the program's bytes about to go out; returns what to write before them
 * @property {() => void} idle  hears that everything queued has been handed out
 * @property {(count: number) => void} alerts
 *   hears, at most once a frame while alerts come, of the count so far
 */

/**
 * The page's clock, for the queue's pace; the browser's unless a test gives its own.
 * @typedef {object} OutputClock
 * @property {() => number} now  milliseconds, as performance.now()
 * @property {(callback: () => void) => number} frame  as requestAnimationFrame
 * @property {(id: number) => void} cancelFrame  as cancelAnimationFrame
 * @property {() => Promise<void>} turn  resolves on the page's next turn, after timers and input
 */

/** @type {OutputClock} */
const PAGE_CLOCK = {
    now: () => performance.now(),
    frame: (callback) => requestAnimationFrame(callback),
    cancelFrame: (id) => cancelAnimationFrame(id),
    turn: () => new Promise((resolve) => setTimeout(resolve, 0)),
};

// The alerts in the program's output, taken out of it. Where an escape sequence stands
// is kept from write to write, since a sequence may be split between two.
export class AlertFilter {
    constructor() {
        this.reset();
    }

    // Output that starts afresh, in text.
    reset() {
        /** @type {number} where the output stands in an escape sequence: TEXT, ESCAPE, COMMAND or STRING */
        this.sequence = TEXT;
        /** @type {boolean} */
        this.afterC2 = false; // the output's last byte was C2, maybe the start of a C1 control
    }

    /**
     * The alerts in `bytes`, and `bytes` without them.
     * @param {Uint8Array} bytes
     * @returns {{ alerts: number, bytes: Uint8Array }}
     */
    take(bytes) {
        if (this.sequence !== TEXT || this.afterC2 || bytes.indexOf(ESC) !== -1 || bytes.indexOf(0xc2) !== -1)
            return this.sequenced(bytes);
        // Plain text, as most output is: every BEL alerts.
        let alerts = 0;
        for (let i = bytes.indexOf(BEL); i !== -1; i = bytes.indexOf(BEL, i + 1)) alerts++;
        if (alerts) bytes = alerts === bytes.length ? bytes.subarray(0, 0) : bytes.filter((byte) => byte !== BEL);
        return { alerts, bytes };
    }

    /**
     * Output that has escape sequences, or is in one. A BEL ends an operating system
     * command (ESC ] or C1 OSC), which xterm.js must see; in a DCS, SOS, PM or APC string
     * it is data; anywhere else it alerts. C1 controls come as UTF-8, C2 and a byte below A0.
     * @param {Uint8Array} bytes
     * @returns {{ alerts: number, bytes: Uint8Array }}
     */
    sequenced(bytes) {
        const kept = new Uint8Array(bytes.length);
        let length = 0;
        let alerts = 0;
        let state = this.sequence;
        let afterC2 = this.afterC2;
        for (const byte of bytes) {
            const c1 = afterC2 && byte >= 0x80 && byte < 0xa0;
            afterC2 = byte === 0xc2;
            if (byte === BEL) {
                if (state === COMMAND) {
                    state = TEXT;
                } else if (state !== STRING) {
                    alerts++;
                    continue;
                }
            } else if (byte === ESC) {
                state = ESCAPE;
            } else if (byte === 0x18 || byte === 0x1a) {
                // CAN and SUB end any sequence
                state = TEXT;
            } else if (c1) {
                state = byte === 0x9d ? COMMAND : STRINGS_C1.includes(byte) ? STRING : TEXT;
            } else if (state === ESCAPE && byte >= 0x20 && byte !== 0x7f) {
                state = byte === 0x5d ? COMMAND : STRINGS_ESC.includes(byte) ? STRING : TEXT;
            }
            kept[length++] = byte;
        }
        this.sequence = state;
        this.afterC2 = afterC2;
        return { alerts, bytes: kept.subarray(0, length) };
    }
}

export class OutputQueue {
    /**
     * @param {OutputScreen} screen
     * @param {OutputClock} [clock]
     */
    constructor(screen, clock = PAGE_CLOCK) {
        this.screen = screen;
        this.clock = clock;
        this.filter = new AlertFilter();
        /** @type {Output[]} output not yet handed to the screen, in order */
        this.items = [];
        this.queued = 0; // the program's bytes in it
        this.inFlight = 0; // bytes handed to the screen and not yet parsed
        this.generation = 0; // counts stops: a write of an earlier run is not counted
        /** @type {(() => void)[]} writes waiting for the queue to be short again */
        this.drained = [];
        this.alertFrame = 0;
        this.alerts = 0; // the run's alerts so far
        this.sliceStart = 0; // when the program's turn began
        this.reset();
    }

    // A new run's output: no alerts yet, in text, with the page's turn just begun.
    reset() {
        this.alerts = 0;
        this.clock.cancelFrame(this.alertFrame); // an alert of the last run is not said in this one
        this.alertFrame = 0;
        this.filter.reset();
        this.resumeSlice();
    }

    /**
     * The last item queued and not yet handed out, for a job that would rather be
     * brought up to date than followed by another.
     * @returns {Output | undefined}
     */
    last() {
        return this.items[this.items.length - 1];
    }

    /**
     * Queues `item` after what is queued already, and hands out what there is room for.
     * @param {Output} item
     */
    enqueue(item) {
        this.items.push(item);
        this.pump();
    }

    // Hands queued output to the screen while it has room for it.
    pump() {
        while (this.items.length && this.inFlight < IN_FLIGHT) {
            const item = this.items[0];
            /** @type {Uint8Array | string} */
            let out;
            if (typeof item === "function") {
                if (this.inFlight > 0) return; // it reads the cursor where the output before it leaves it
                this.items.shift();
                const written = item();
                if (!written) continue;
                out = written;
            } else if (item.length > PIECE) {
                this.items[0] = typeof item === "string" ? item.slice(PIECE) : item.subarray(PIECE);
                out = typeof item === "string" ? item.slice(0, PIECE) : item.subarray(0, PIECE);
            } else {
                this.items.shift();
                out = item;
            }
            if (typeof out !== "string") {
                this.queued -= out.length;
                this.hand(this.screen.before(out));
            }
            this.hand(out);
        }
        if (!this.items.length) this.screen.idle();
        if (this.drained.length && this.queued <= LOW_WATER) this.release();
    }

    /**
     * Gives `item` to the screen, counted in flight until it is parsed.
     * @param {Uint8Array | string} item
     */
    hand(item) {
        if (!item.length) return;
        const size = item.length;
        this.inFlight += size;
        const generation = this.generation;
        this.screen.write(item, () => {
            if (generation !== this.generation) return;
            this.inFlight -= size;
            this.pump();
        });
    }

    /**
     * Queues the program's output, counting and taking out its alerts.
     * @param {Uint8Array} output
     * @returns {Promise<void> | undefined} a promise when the program should wait: the
     *   screen is behind, or the program has had the page for long enough
     */
    write(output) {
        const { alerts, bytes } = this.filter.take(output);
        if (alerts) {
            this.alerts += alerts;
            this.alertFrame ||= this.clock.frame(() => {
                this.alertFrame = 0;
                this.screen.alerts(this.alerts);
            });
        }
        if (bytes.length) {
            this.queued += bytes.length;
            this.enqueue(bytes);
        }
        if (this.queued > HIGH_WATER)
            return new Promise((resolve) => this.drained.push(() => resolve(undefined))).then(() => this.resumeSlice());
        if (this.clock.now() - this.sliceStart > SLICE_MS) return this.clock.turn().then(() => this.resumeSlice());
        return undefined;
    }

    // The program's turn starts now: it has waited for input, or for the page.
    resumeSlice() {
        this.sliceStart = this.clock.now();
    }

    // Lets the writes that wait go on.
    release() {
        const waiting = this.drained;
        this.drained = [];
        for (const resolve of waiting) resolve();
    }

    // Drops the output that the screen has not yet been given, at a stop; a write that
    // waits goes on.
    discard() {
        this.generation++;
        this.items = [];
        this.queued = 0;
        this.inFlight = 0;
        this.release();
    }
}
