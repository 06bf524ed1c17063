// The page's terminal: an xterm.js terminal that fills its box, in line mode as a console
// is. Typed text is echoed and can be edited before Enter sends it: ← → Home End move,
// Backspace and Delete take whole characters, ↑ ↓ bring back earlier lines. Ctrl-D sends
// what is typed without a line feed, or at the start of a line ends the input; Ctrl-C
// stops the program, or copies when text is selected. Only text typed or pasted ever
// reaches the line: the escape sequences of other keys, and control characters in a
// paste, are dropped.
//
// The program's output reaches the terminal through a queue of our own, a little at a
// time, so that a stop can drop what is not yet shown. Alert bytes are counted here and
// never reach xterm.js, which would run its bell handler once for each; a BEL that ends
// an operating system command (ESC ] … BEL) is no alert, and goes on. What the screen
// shows also goes, as lines of text, to a log that screen readers read out and review:
// the terminal's own rows are hidden from them.
//
// This file is the glue: xterm.js, keys and pastes, the queues and the log. The line
// being typed, its history and its limit are ui/line_editor.js's; the widths of
// characters, where the line falls on the rows, and the escape sequences that redraw
// it are ui/line_layout.js's. Neither needs a screen, so both are tested under Node.
import { Terminal as XTerm } from "../vendor/xterm.js";
import { FitAddon } from "../vendor/addon-fit.js";
import { LINE_LIMIT, LineEditor } from "./line_editor.js";
import * as layout from "./line_layout.js";
import { Text } from "../i18n/text.js";

const IN_FLIGHT = 64 * 1024;     // bytes handed to xterm.js and not yet parsed
const PIECE = 16 * 1024;         // the most handed over at once
const HIGH_WATER = 256 * 1024;   // bytes queued: beyond this the program waits
const LOW_WATER = 64 * 1024;
const SLICE_MS = 25;             // the longest a program runs before the page gets a turn
const BEL = 7;
const ESC = 0x1B;
// Where the program's output stands, as far as a BEL cares: in text or a control
// sequence, after an ESC, in an operating system command, in another control string.
const TEXT = 0;
const ESCAPE = 1;
const COMMAND = 2;
const STRING = 3;
const STRINGS_ESC = [0x50, 0x58, 0x5E, 0x5F];  // ESC P, X, ^ and _ start DCS, SOS, PM and APC
const STRINGS_C1 = [0x90, 0x98, 0x9E, 0x9F];   // the same as C1 controls
const LOG_LINES = 200;           // lines the log keeps
const LOG_BATCH = 50;            // new lines the log takes at once; a flood is cut
const LOG_MS = 250;              // how often the log takes what came
// What the log leaves out of the output: cursor moves, operating system commands, and
// the other control characters but line feeds and tabs.
const SHOWN_NOT = /\x1b\[[0-9;?]*[A-Za-z]|\x1b\][^\x07\x1b]*(?:\x07|\x1b\\)?|[\x00-\x08\x0B-\x1F\x7F]/g;
const HANGUL = /\p{Script=Hangul}/u;

const encoder = new TextEncoder();
const CONTROLS = /[\x00-\x08\x0B-\x1F\x7F-\x9F]/g;  // what a paste may not bring in

// A promise that resolves on the page's next turn, after timers and input.
function nextTurn() {
    return new Promise((resolve) => setTimeout(resolve, 0));
}

// Lines of the console for screen readers: complete lines, then the line being written
// (a prompt, say), in an element with role log.
class Log {
    constructor(element) {
        this.element = element;
        this.decoder = new TextDecoder();
        this.clear();
    }

    clear() {
        this.element.replaceChildren();
        this.last = this.line("");
        this.pending = "";
        this.cut = false;
    }

    line(text) {
        const line = document.createElement("p");
        this.set(line, text);
        this.element.append(line);
        return line;
    }

    // Gives `line` its text, in Korean for a screen reader's voice if it has Hangul,
    // whatever the page's language.
    set(line, text) {
        line.textContent = text;
        if (HANGUL.test(text))
            line.lang = "ko";
        else
            line.removeAttribute("lang");
    }

    // Takes the program's bytes or the page's own text; what comes is shown in batches.
    add(data) {
        this.pending += typeof data === "string" ? data : this.decoder.decode(data, { stream: true });
        if (this.pending.length > 64 * 1024) {
            this.pending = this.pending.slice(-8 * 1024);
            this.cut = true;
        }
        this.timer ??= setTimeout(() => this.flush(), LOG_MS);
    }

    flush() {
        clearTimeout(this.timer);
        this.timer = undefined;
        if (!this.pending)
            return;
        const lines = this.pending.replace(SHOWN_NOT, "").split("\n");
        this.pending = "";
        const rest = lines.pop();
        if (lines.length) {
            if (!this.cut)
                this.set(this.last, this.last.textContent + lines.shift());
            for (const text of lines.slice(-LOG_BATCH))
                this.line(text);
            this.last = this.line(rest);
        } else {
            this.set(this.last, this.cut ? rest : this.last.textContent + rest);
        }
        this.cut = false;
        while (this.element.childElementCount > LOG_LINES)
            this.element.firstElementChild.remove();
    }
}

export class Terminal {
    // `box` is the element the terminal fills, `log` the one for screen readers.
    // `events` are called as
    //   interrupt()      for Ctrl-C without a selection;
    //   alerts(count)    at most once a frame while alerts come, with the count so far;
    //   refused(text)    when typed or pasted text does not fit in the line (a Text).
    constructor(box, log, fontFamily, events) {
        this.box = box;
        this.log = new Log(log);
        this.events = events;
        this.xterm = new XTerm({
            convertEol: true,       // the programs end lines with a line feed alone
            cursorBlink: true,
            scrollback: 2000,       // float_step writes without end; keep the last lines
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
        new ResizeObserver(() => this.refit()).observe(box);
        this.xterm.onWriteParsed(() => this.grow());

        this.line = new LineEditor();  // kept across runs, for its history
        this.queue = [];        // output not yet handed to the terminal, in order
        this.queued = 0;        // the program's bytes in it
        this.inFlight = 0;      // bytes handed to the terminal and not yet parsed
        this.generation = 0;    // counts stops: a write of an earlier run is not counted
        this.reset();

        this.xterm.attachCustomKeyEventHandler((event) => this.key(event));
        this.xterm.onData((data) => this.typed(data));
        // Pastes are taken here, whole, before xterm.js would turn them into typing.
        box.addEventListener("paste", (event) => {
            event.preventDefault();
            event.stopPropagation();
            this.paste(event.clipboardData?.getData("text/plain") ?? "");
        }, true);
    }

    // Forgets typed input and pending waits, for a new run.
    reset() {
        this.active = true;    // a program runs and may read
        this.line.clear();
        this.drawn = null;     // the line as the screen shows it (see line_layout.js), or null
        this.redraw = false;   // the line is to be drawn again after the output
        this.chunks = [];      // lines sent and not yet read: byte arrays, null for an end
        this.reader = null;    // a waiting read: { limit, resolve }
        this.drained = null;   // resolves once the queue is short again
        this.alerts = 0;
        this.alertFrame = 0;
        this.sequence = TEXT;  // where the output stands in an escape sequence, for its BELs
        this.afterC2 = false;  // the output's last byte was C2, maybe the start of a C1 control
        this.sliceStart = performance.now();
    }

    // A fresh screen for a new run, once what the last one left has been parsed.
    async clear() {
        this.discard();
        await new Promise((resolve) => this.xterm.write("", resolve));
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
        this.active = false;
    }

    // Fits the terminal to its box. A new width rewraps the rows, the line being typed
    // among them, in a way draw() cannot follow: the line is taken off the screen first,
    // once the output before it is shown, and drawn afresh after the rewrapped rows.
    refit() {
        if (this.fitFrame)
            return;
        this.fitFrame = requestAnimationFrame(() => {
            this.fitFrame = 0;
            const cols = this.fit.proposeDimensions()?.cols;
            if (!cols || cols === this.xterm.cols) {
                this.fit.fit();
                return;
            }
            this.enqueue(() => this.erase());
            this.enqueue(() => {
                this.fit.fit();
                this.drawn = null;
                this.render();
            });
        });
    }

    // Gives the box, once a frame, the height of the rows written so far, as the style's
    // --content-height: the style keeps it between a least and a greatest height.
    grow() {
        if (this.growFrame)
            return;
        this.growFrame = requestAnimationFrame(() => {
            this.growFrame = 0;
            const buffer = this.xterm.buffer.active;
            const row = this.box.querySelector(".xterm-rows > div")?.offsetHeight;
            if (!row)
                return;
            const lines = Math.min(buffer.baseY + buffer.cursorY + 1, 100);  // 100 rows are more than a box holds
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

    // Keys that are not text. Returns false for the keys that xterm.js must not see.
    key(event) {
        const plain = !event.ctrlKey && !event.altKey && !event.metaKey;
        const ctrl = (event.ctrlKey || event.metaKey) && !event.altKey;
        const name = event.key.length === 1 ? event.key.toLowerCase() : event.key;
        // Focus moves on, and the browser's own keys and clipboard work, as on any page.
        if (name === "Tab" || /^F\d+$/.test(name))
            return false;
        if (ctrl && (name === "v" || (event.shiftKey && name === "c")))
            return false;
        if (event.shiftKey && name === "Insert")
            return false;
        if (ctrl && name === "c" && this.xterm.hasSelection())
            return false;
        if (event.type !== "keydown" || !plain)
            return true;
        // Each edit says whether it changed the line or moved its cursor: only then is it drawn.
        const line = this.line;
        const edits = {
            ArrowLeft: () => line.step(-1),
            ArrowRight: () => line.step(1),
            Home: () => line.home(),
            End: () => line.end(),
            Delete: () => line.remove(1),
            ArrowUp: () => line.recall(-1),
            ArrowDown: () => line.recall(1),
            Insert: () => false,
        };
        if (!(name in edits))
            return true;
        event.preventDefault();
        if (this.active && edits[name]())
            this.render();
        return false;
    }

    // What the keyboard gives as text, or as the control characters of Enter, Backspace,
    // Ctrl-C and Ctrl-D. Escape sequences come from other keys and are dropped.
    typed(data) {
        if (!this.active || data.includes("\x1b"))
            return;
        let text = "";
        const flush = () => {
            if (text)
                this.insert(text);
            text = "";
        };
        for (const char of data) {
            if (char === "\r" || char === "\n" || char === "\x7f" || char === "\b" ||
                char === "\x03" || char === "\x04") {
                flush();
                if (char === "\r" || char === "\n")
                    this.enter("\n");
                else if (char === "\x03")
                    this.interrupt();
                else if (char === "\x04")
                    this.endOfInput();
                else if (this.line.remove(-1))
                    this.render();
                if (!this.active)
                    return;
            } else if (!/[\x00-\x1F\x80-\x9F]/.test(char)) {
                text += char;
            }
        }
        flush();
    }

    // A paste, handled as one piece: each of its lines but the last is sent as if typed
    // and entered; tabs become blanks and other control characters are dropped.
    paste(data) {
        if (!this.active)
            return;
        const text = data.replace(/\r\n?/g, "\n").replace(/\t/g, " ").replace(CONTROLS, "");
        const first = text.indexOf("\n");
        if (first < 0) {
            this.insert(text);
            return;
        }
        const last = text.lastIndexOf("\n");
        this.insert(text.slice(0, first));
        this.enter("\n");
        // The lines in the middle go out in one piece; the line being typed is empty then.
        const { text: middle, cut } = this.line.enterLines(text.slice(first + 1, last + 1));
        if (middle) {
            this.enqueue(middle);
            this.send(middle);
        }
        if (cut)
            this.refuse();
        this.insert(text.slice(last + 1));
    }

    // Puts `text` into the line at the cursor, as much as fits in whole characters.
    insert(text) {
        const { changed, refused } = this.line.insert(text);
        if (refused)
            this.refuse();
        if (changed)
            this.render();
    }

    refuse() {
        this.flash();
        this.events.refused?.(new Text("console.full", { limit: LINE_LIMIT }));
    }

    // Gives `text` to the program and the log.
    send(text) {
        this.log.add(text);
        this.push(encoder.encode(text));
    }

    // Sends the line followed by `end`, and starts a new one after it on the screen.
    enter(end) {
        this.line.end();
        this.render();
        if (end)
            this.finish("");
        else
            this.enqueue(() => { this.drawn = null; });
        this.send(this.line.take() + end);
    }

    endOfInput() {
        if (this.line.text === "")
            this.push(null);
        else
            this.enter("");
    }

    // Stops the program first, so that the mark comes after what it had shown.
    interrupt() {
        this.events.interrupt();
        this.line.end();
        this.render();
        this.finish("^C");
        this.log.add("^C\n");
        this.line.clear();
    }

    // Draws the line as it is now, once the output before it is on the screen.
    render() {
        const { text, cursor } = this.line;
        const last = this.queue[this.queue.length - 1];
        if (last?.render) {
            last.text = text;
            last.cursor = cursor;
            return;
        }
        const job = () => this.draw(job.text, job.cursor);
        job.render = true;
        job.text = text;
        job.cursor = cursor;
        this.enqueue(job);
    }

    // The escape sequences and text that take the screen from what it shows of the line
    // to `text` with the cursor at `cursor`, redrawing from the first changed character.
    draw(text, cursor) {
        const column = this.xterm.buffer.active.cursorX;  // where a line not yet shown starts
        const { sequence, shown } = layout.draw(this.drawn, text, cursor, this.xterm.cols, column);
        this.drawn = shown;
        return sequence;
    }

    // Ends the line on the screen with `mark`, and a line feed unless the line filled
    // its last row, where the cursor went on to the next row already.
    finish(mark) {
        this.enqueue(() => {
            const wrapped = this.drawn?.wrapped && !mark;
            this.drawn = null;
            return wrapped ? "" : mark + "\r\n";
        });
    }

    // Queues output for the screen, after what is queued already: the program's bytes,
    // text of the page's own (echoed lines), or a job run once everything before it is
    // on the screen, which returns what to write.
    enqueue(item) {
        this.queue.push(item);
        this.pump();
    }

    // Hands queued output to the terminal while it has room for it.
    pump() {
        while (this.queue.length && this.inFlight < IN_FLIGHT) {
            let item = this.queue[0];
            if (typeof item === "function") {
                if (this.inFlight > 0)
                    return;  // it reads the cursor where the output before it leaves it
                this.queue.shift();
                item = item();
                if (!item)
                    continue;
            } else if (item.length > PIECE) {
                this.queue[0] = item.subarray ? item.subarray(PIECE) : item.slice(PIECE);
                item = item.subarray ? item.subarray(0, PIECE) : item.slice(0, PIECE);
            } else {
                this.queue.shift();
            }
            if (typeof item !== "string") {
                // The program's output comes before the line being typed: the line
                // leaves the screen, and is drawn again after the output.
                this.log.add(item);
                this.queued -= item.length;
                this.hand(this.erase());
                this.drawn = null;
                this.redraw ||= this.line.text !== "";
            }
            this.hand(item);
        }
        if (this.redraw && !this.queue.length) {
            this.redraw = false;
            this.render();
        }
        if (this.drained && this.queued <= LOW_WATER) {
            this.drained();
            this.drained = null;
        }
    }

    // Gives `item` to xterm.js, counted in flight until it is parsed.
    hand(item) {
        if (!item.length)
            return;
        const size = item.length;
        this.inFlight += size;
        const generation = this.generation;
        this.xterm.write(item, () => {
            if (generation !== this.generation)
                return;
            this.inFlight -= size;
            this.pump();
        });
    }

    // Resolves once all the output so far is on the screen and in the log.
    settled() {
        return new Promise((resolve) => this.enqueue(() => {
            this.log.flush();
            resolve();
        }));
    }

    // Drops the output that the terminal has not yet been given, at a stop.
    discard() {
        this.generation++;
        this.queue = [];
        this.queued = 0;
        this.inFlight = 0;
        this.cancel();
    }

    // Shows the program's output, counting its alerts. Returns a promise when the
    // program should wait: the terminal is behind, or the program has had the page for
    // long enough.
    write(bytes) {
        let alerts = 0;
        if (this.sequence === TEXT && !this.afterC2 && bytes.indexOf(ESC) === -1 && bytes.indexOf(0xC2) === -1) {
            for (let i = bytes.indexOf(BEL); i !== -1; i = bytes.indexOf(BEL, i + 1))
                alerts++;
            if (alerts)
                bytes = alerts === bytes.length ? bytes.subarray(0, 0) : bytes.filter((byte) => byte !== BEL);
        } else {
            ({ alerts, bytes } = this.sequenced(bytes));
        }
        if (alerts) {
            this.alerts += alerts;
            this.alertFrame ||= requestAnimationFrame(() => {
                this.alertFrame = 0;
                this.flash();
                this.events.alerts?.(this.alerts);
            });
        }
        if (bytes.length) {
            this.queued += bytes.length;
            this.enqueue(bytes);
        }
        if (this.queued > HIGH_WATER)
            return new Promise((resolve) => {
                this.drained = resolve;
            }).then(() => this.resumeSlice());
        if (performance.now() - this.sliceStart > SLICE_MS)
            return nextTurn().then(() => this.resumeSlice());
        return undefined;
    }

    // The alerts in output that has escape sequences, or is in one, and the output
    // without them. A BEL ends an operating system command (ESC ] or C1 OSC), which
    // xterm.js must see; in a DCS, SOS, PM or APC string it is data; anywhere else it
    // alerts. C1 controls come as UTF-8, C2 and a byte below A0. Where a sequence
    // stands is kept from write to write.
    sequenced(bytes) {
        const kept = new Uint8Array(bytes.length);
        let length = 0;
        let alerts = 0;
        let state = this.sequence;
        let afterC2 = this.afterC2;
        for (const byte of bytes) {
            const c1 = afterC2 && byte >= 0x80 && byte < 0xA0;
            afterC2 = byte === 0xC2;
            if (byte === BEL) {
                if (state === COMMAND) {
                    state = TEXT;
                } else if (state !== STRING) {
                    alerts++;
                    continue;
                }
            } else if (byte === ESC) {
                state = ESCAPE;
            } else if (byte === 0x18 || byte === 0x1A) {  // CAN and SUB end any sequence
                state = TEXT;
            } else if (c1) {
                state = byte === 0x9D ? COMMAND : STRINGS_C1.includes(byte) ? STRING : TEXT;
            } else if (state === ESCAPE && byte >= 0x20 && byte !== 0x7F) {
                state = byte === 0x5D ? COMMAND : STRINGS_ESC.includes(byte) ? STRING : TEXT;
            }
            kept[length++] = byte;
        }
        this.sequence = state;
        this.afterC2 = afterC2;
        return { alerts, bytes: kept.subarray(0, length) };
    }

    resumeSlice() {
        this.sliceStart = performance.now();
    }

    flash() {
        this.box.classList.add("bell");
        clearTimeout(this.flashTimer);
        this.flashTimer = setTimeout(() => this.box.classList.remove("bell"), 150);
    }

    // Lines sent and not yet read, for the program's standard input.
    push(chunk) {
        this.chunks.push(chunk);
        if (this.reader) {
            const { limit, resolve } = this.reader;
            this.reader = null;
            resolve(this.readNow(limit));
        }
    }

    // The next bytes sent, at most `limit`, an empty array at an end of input, or null
    // if nothing was sent yet.
    readNow(limit) {
        if (this.chunks.length === 0)
            return null;
        const chunk = this.chunks[0];
        if (chunk === null) {
            this.chunks.shift();
            return new Uint8Array(0);
        }
        if (chunk.length <= limit) {
            this.chunks.shift();
            return chunk;
        }
        this.chunks[0] = chunk.subarray(limit);
        return chunk.subarray(0, limit);
    }

    // A promise of the next bytes sent, at most `limit`: those waiting, else the next
    // line, which the program waits for.
    read(limit) {
        const ready = this.readNow(limit);
        if (ready !== null)
            return Promise.resolve(ready);
        this.sliceStart = performance.now();
        this.enqueue(() => { this.log.flush(); });  // the prompt is read out at once
        return new Promise((resolve) => {
            this.reader = { limit, resolve };
        });
    }

    // Ends a waiting read or write, for a run that is stopped.
    cancel() {
        if (this.reader) {
            this.reader.resolve(new Uint8Array(0));
            this.reader = null;
        }
        if (this.drained) {
            this.drained();
            this.drained = null;
        }
    }
}
