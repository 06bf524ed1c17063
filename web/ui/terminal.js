// The page's terminal: an xterm.js terminal that fills its box, in line mode as a console
// is. Typed text is echoed and can be edited before Enter sends it: ← → Home End move,
// Backspace and Delete take whole characters, ↑ ↓ bring back earlier lines. Ctrl-D sends
// what is typed without a line feed, or at the start of a line ends the input; Ctrl-C
// stops the program, or copies when text is selected.
//
// This file is the glue: xterm.js, its fit and its keys, and the line being typed as the
// screen shows it. What is typed and sent is ui/input_queue.js's, the line itself
// ui/line_editor.js's; the program's output, its pace and its alerts are
// ui/output_queue.js's; where the line falls on the rows, and the escape sequences that
// redraw it, are ui/line_layout.js's; none needs a screen, so all are tested under Node.
// The screen reader's log is ui/terminal_log.js's.
import { Terminal as XTerm } from "../vendor/xterm.js";
import { FitAddon } from "../vendor/addon-fit.js";
import { LINE_LIMIT } from "./line_editor.js";
import * as layout from "./line_layout.js";
import { InputQueue } from "./input_queue.js";
import { OutputQueue } from "./output_queue.js";
import { TerminalLog } from "./terminal_log.js";
import { Text } from "../i18n/text.js";

const LOG_LINES = 200; // lines the log keeps

/**
 * What the terminal tells the page.
 * @typedef {object} TerminalEvents
 * @property {() => void} interrupt  Ctrl-C without a selection
 * @property {(count: number) => void} [alerts]
 *   at most once a frame while alerts come, with the count so far
 * @property {(text: Text) => void} [refused]  typed or pasted text does not fit in the line
 */

/**
 * A queued redraw of the line being typed, which a later one before it runs updates
 * rather than queue another.
 * @typedef {(() => string) & { render: true, text: string, cursor: number }} RenderJob
 */

export class Terminal {
    /**
     * @param {HTMLElement} box  the element the terminal fills
     * @param {HTMLElement} log  the element for screen readers
     * @param {string} fontFamily
     * @param {TerminalEvents} events
     */
    constructor(box, log, fontFamily, events) {
        this.box = box;
        this.log = new TerminalLog(log, LOG_LINES);
        this.events = events;
        /** @type {Set<() => void>} what waits in settled(), let go at a stop */
        this.settling = new Set();
        this.fitFrame = 0; // the frame that refits the terminal, or 0
        this.growFrame = 0; // the frame that gives the box its height, or 0
        /** @type {ReturnType<typeof setTimeout> | undefined} ends the flash of an alert */
        this.flashTimer = undefined;
        // Ends at dispose() what the terminal listens to on elements that outlive it.
        this.ending = new AbortController();
        this.xterm = new XTerm({
            convertEol: true, // the programs end lines with a line feed alone
            cursorBlink: true,
            scrollback: 2000, // float_step writes without end; keep the last lines
            fontFamily,
            fontSize: 15,
            theme: { background: "#000000", foreground: "#e8e8e8" },
        });
        this.fit = new FitAddon();
        this.xterm.loadAddon(this.fit);
        this.xterm.open(box);
        // The size in cells, on the box, for whoever measures the screen.
        const size = () => Object.assign(box.dataset, { cols: this.xterm.cols, rows: this.xterm.rows });
        this.xterm.onResize(size);
        this.fit.fit();
        size();
        this.resizes = new ResizeObserver(() => this.refit());
        this.resizes.observe(box);
        this.xterm.onWriteParsed(() => this.grow());

        this.output = new OutputQueue({
            write: (item, parsed) => this.xterm.write(item, parsed),
            // The program's output comes before the line being typed: the line leaves
            // the screen, and is drawn again after the output.
            before: (bytes) => {
                this.log.add(bytes);
                const sequence = this.erase();
                this.drawn = null;
                this.redraw ||= this.input.line.text !== "";
                return sequence;
            },
            idle: () => {
                if (this.redraw) {
                    this.redraw = false;
                    this.render();
                }
            },
            alerts: (count) => {
                this.flash();
                this.events.alerts?.(count);
            },
        });
        this.input = new InputQueue({
            render: () => this.render(),
            finish: (mark) => this.finish(mark),
            release: () =>
                this.output.enqueue(() => {
                    this.drawn = null;
                }),
            echo: (text) => this.output.enqueue(text),
            log: (text) => this.log.add(text),
            refused: () => {
                this.flash();
                this.events.refused?.(new Text("console.full", { limit: LINE_LIMIT }));
            },
            interrupt: () => this.events.interrupt(),
            waiting: () => {
                this.output.resumeSlice();
                this.output.enqueue(() => {
                    this.log.flush();
                }); // the prompt is read out at once
            },
        });
        this.reset();

        this.xterm.attachCustomKeyEventHandler((event) => this.key(event));
        this.xterm.onData((data) => this.input.typed(data));
        // Pastes are taken here, whole, before xterm.js would turn them into typing.
        box.addEventListener(
            "paste",
            (event) => {
                event.preventDefault();
                event.stopPropagation();
                this.input.paste(event.clipboardData?.getData("text/plain") ?? "");
            },
            { capture: true, signal: this.ending.signal },
        );
    }

    /** The program's alerts in this run so far. */
    get alerts() {
        return this.output.alerts;
    }

    // Forgets typed input and pending waits, for a new run.
    reset() {
        this.input.reset();
        this.output.reset();
        this.drawn = null; // the line as the screen shows it (see line_layout.js), or null
        this.redraw = false; // the line is to be drawn again after the output
    }

    /**
     * A fresh screen for a new run, once what the last one left has been parsed.
     * @returns {Promise<void>}
     */
    async clear() {
        this.discard();
        await new Promise((resolve) => this.xterm.write("", () => resolve(undefined)));
        this.xterm.reset();
        this.log.clear();
        this.reset();
        this.grow();
    }

    focus() {
        this.xterm.focus();
    }

    // Takes no more typing: the program has ended.
    close() {
        this.input.close();
    }

    // Fits the terminal to its box. Called as the box changes size, before that frame is
    // painted: a new height alone is fitted at once, or for one frame the old screen
    // would stand over the controls below a box that has shrunk. A new width rewraps the
    // rows, the line being typed among them, in a way draw() cannot follow: the line is
    // taken off the screen first, once the output before it is shown, and drawn afresh
    // after the rewrapped rows.
    refit() {
        if (this.fitFrame) return;
        const proposed = this.fit.proposeDimensions()?.cols;
        if (proposed && proposed === this.xterm.cols) {
            this.fit.fit();
            return;
        }
        this.fitFrame = requestAnimationFrame(() => {
            this.fitFrame = 0;
            const cols = this.fit.proposeDimensions()?.cols;
            if (!cols || cols === this.xterm.cols) {
                this.fit.fit();
                return;
            }
            this.output.enqueue(() => this.erase());
            this.output.enqueue(() => {
                this.fit.fit();
                this.drawn = null;
                this.render();
            });
        });
    }

    // Gives the box, once a frame, the height of the rows written so far, as the style's
    // --content-height: the style keeps it between a least and a greatest height.
    grow() {
        if (this.growFrame) return;
        this.growFrame = requestAnimationFrame(() => {
            this.growFrame = 0;
            const buffer = this.xterm.buffer.active;
            const first = /** @type {HTMLElement | null} */ (this.box.querySelector(".xterm-rows > div"));
            const row = first?.offsetHeight;
            if (!row) return;
            const lines = Math.min(buffer.baseY + buffer.cursorY + 1, 100); // 100 rows are more than a box holds
            const style = getComputedStyle(this.box);
            const height = `${lines * row + parseFloat(style.paddingTop) + parseFloat(style.paddingBottom) + 1}px`;
            if (this.box.style.getPropertyValue("--content-height") !== height)
                this.box.style.setProperty("--content-height", height);
        });
    }

    // The escape sequences that take the line off the screen, leaving the cursor where
    // the line starts.
    erase() {
        const { sequence, shown } = layout.erase(this.drawn, this.xterm.cols);
        this.drawn = shown;
        return sequence;
    }

    /**
     * Keys that are not text. Returns false for the keys that xterm.js must not see.
     * @param {KeyboardEvent} event
     * @returns {boolean}
     */
    key(event) {
        const plain = !event.ctrlKey && !event.altKey && !event.metaKey;
        const ctrl = (event.ctrlKey || event.metaKey) && !event.altKey;
        const name = event.key.length === 1 ? event.key.toLowerCase() : event.key;
        // Focus moves on, and the browser's own keys and clipboard work, as on any page.
        if (name === "Tab" || /^F\d+$/.test(name)) return false;
        if (ctrl && (name === "v" || (event.shiftKey && name === "c"))) return false;
        if (event.shiftKey && name === "Insert") return false;
        if (ctrl && name === "c" && this.xterm.hasSelection()) return false;
        if (event.type !== "keydown" || !plain || !this.input.edit(name)) return true;
        event.preventDefault();
        return false;
    }

    // Draws the line as it is now, once the output before it is on the screen.
    render() {
        const { text, cursor } = this.input.line;
        const last = this.output.last();
        if (typeof last === "function" && "render" in last) {
            const queued = /** @type {RenderJob} */ (last);
            queued.text = text;
            queued.cursor = cursor;
            return;
        }
        /** @type {RenderJob} */
        const job = Object.assign(() => this.draw(job.text, job.cursor), {
            render: /** @type {const} */ (true),
            text,
            cursor,
        });
        this.output.enqueue(job);
    }

    /**
     * The escape sequences and text that take the screen from what it shows of the line
     * to `text` with the cursor at `cursor`, redrawing from the first changed character.
     * @param {string} text
     * @param {number} cursor
     * @returns {string}
     */
    draw(text, cursor) {
        const column = this.xterm.buffer.active.cursorX; // where a line not yet shown starts
        const { sequence, shown } = layout.draw(this.drawn, text, cursor, this.xterm.cols, column);
        this.drawn = shown;
        return sequence;
    }

    /**
     * Ends the line on the screen with `mark`, and a line feed unless the line filled
     * its last row, where the cursor went on to the next row already.
     * @param {string} mark
     */
    finish(mark) {
        this.output.enqueue(() => {
            const wrapped = this.drawn?.wrapped && !mark;
            this.drawn = null;
            return wrapped ? "" : mark + "\r\n";
        });
    }

    /**
     * Resolves once all the output so far is on the screen and in the log.
     * @returns {Promise<void>}
     */
    settled() {
        return new Promise((resolve) => {
            this.settling.add(resolve);
            this.output.enqueue(() => {
                this.settling.delete(resolve);
                this.log.flush();
                resolve();
            });
        });
    }

    // Drops the output that the terminal has not yet been given, and ends a waiting
    // read or write, at a stop; whoever waits for the output to settle goes on, since
    // what it waited for will never be shown.
    discard() {
        this.input.cancel();
        this.output.discard();
        for (const resolve of this.settling) resolve();
        this.settling.clear();
    }

    /**
     * Shows the program's output, counting its alerts.
     * @param {Uint8Array} bytes
     * @returns {Promise<void> | undefined} a promise when the program should wait: the
     *   terminal is behind, or the program has had the page for long enough
     */
    write(bytes) {
        return this.output.write(bytes);
    }

    /**
     * The next bytes typed, at most `limit`, an empty array at an end of input, or null
     * if nothing was sent yet.
     * @param {number} limit
     * @returns {Uint8Array | null}
     */
    readNow(limit) {
        return this.input.readNow(limit);
    }

    /**
     * A promise of the next bytes typed, at most `limit`: those waiting, else the next
     * line, which the program waits for.
     * @param {number} limit
     * @returns {Promise<Uint8Array>}
     */
    read(limit) {
        return this.input.read(limit);
    }

    flash() {
        this.box.classList.add("bell");
        clearTimeout(this.flashTimer);
        this.flashTimer = setTimeout(() => this.box.classList.remove("bell"), 150);
    }

    // Ends what the terminal started: its observer, frames and timers, the log's timer,
    // a waiting read, and xterm.js itself. A caller that takes the terminal off the page
    // for good calls it once; nothing is called on the terminal after.
    dispose() {
        this.resizes.disconnect();
        this.ending.abort();
        cancelAnimationFrame(this.fitFrame);
        cancelAnimationFrame(this.growFrame);
        clearTimeout(this.flashTimer);
        clearTimeout(this.log.timer);
        this.log.timer = undefined;
        this.discard();
        this.output.reset();
        this.xterm.dispose();
    }
}
