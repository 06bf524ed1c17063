// What is typed for the program, without a screen: keys and pastes edit the line being
// typed (ui/line_editor.js), Enter sends it, Ctrl-D sends what is typed without a line
// feed or at the start of a line ends the input, Ctrl-C stops the program; the lines sent
// wait here until the program reads them.
//
// Only text typed or pasted ever reaches the line: the escape sequences of other keys,
// and control characters in a paste, are dropped. What the screen must show of it is
// asked of the terminal (ui/terminal.js), at the moment the line changes.
import { LineEditor } from "./line_editor.js";

const encoder = new TextEncoder();
const CONTROLS = /[\x00-\x08\x0B-\x1F\x7F-\x9F]/g; // what a paste may not bring in

/**
 * What the input asks of the screen and the page.
 * @typedef {object} InputScreen
 * @property {() => void} render  draws the line as it is now, after the output before it
 * @property {(mark: string) => void} finish  ends the line on the screen with `mark` and a line feed
 * @property {() => void} release  leaves the line as it is shown; what comes next follows it
 * @property {(text: string) => void} echo  shows lines that were sent without being typed
 * @property {(text: string) => void} log  gives what was sent to the screen reader's log
 * @property {() => void} refused  typed or pasted text did not fit in the line
 * @property {() => void} interrupt  Ctrl-C without a selection: the program is to stop
 * @property {() => void} waiting  the program waits for a line that is not yet sent
 */

export class InputQueue {
    /** @param {InputScreen} screen */
    constructor(screen) {
        this.screen = screen;
        this.line = new LineEditor(); // kept across runs, for its history
        this.reset();
    }

    // Forgets typed input and a waiting read, for a new run.
    reset() {
        this.active = true; // a program runs and may read
        this.line.clear();
        /** @type {(Uint8Array | null)[]} lines sent and not yet read, null for an end */
        this.chunks = [];
        /** @type {{ limit: number, resolve: (bytes: Uint8Array) => void } | null} a waiting read */
        this.reader = null;
    }

    // Takes no more typing: the program has ended.
    close() {
        this.active = false;
    }

    /**
     * A key that moves in the line or edits it without text: ← → Home End Delete ↑ ↓,
     * and Insert, which does nothing.
     * @param {string} name  the key's name, as KeyboardEvent.key gives it
     * @returns {boolean} whether it is such a key, which the keyboard must give no further
     */
    edit(name) {
        const line = this.line;
        // Each edit says whether it changed the line or moved its cursor: only then is it drawn.
        /** @type {Record<string, () => boolean>} */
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
        if (!Object.hasOwn(edits, name)) return false;
        if (this.active && edits[name]()) this.screen.render();
        return true;
    }

    /**
     * What the keyboard gives as text, or as the control characters of Enter, Backspace,
     * Ctrl-C and Ctrl-D. Escape sequences come from other keys and are dropped.
     * @param {string} data
     */
    typed(data) {
        if (!this.active || data.includes("\x1b")) return;
        let text = "";
        const flush = () => {
            if (text) this.insert(text);
            text = "";
        };
        for (const char of data) {
            if (
                char === "\r" ||
                char === "\n" ||
                char === "\x7f" ||
                char === "\b" ||
                char === "\x03" ||
                char === "\x04"
            ) {
                flush();
                if (char === "\r" || char === "\n") this.enter("\n");
                else if (char === "\x03") this.interrupt();
                else if (char === "\x04") this.endOfInput();
                else if (this.line.remove(-1)) this.screen.render();
                if (!this.active) return;
            } else if (!/[\x00-\x1F\x80-\x9F]/.test(char)) {
                text += char;
            }
        }
        flush();
    }

    /**
     * A paste, handled as one piece: each of its lines but the last is sent as if typed
     * and entered; tabs become blanks and other control characters are dropped.
     * @param {string} data
     */
    paste(data) {
        if (!this.active) return;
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
            this.screen.echo(middle);
            this.send(middle);
        }
        if (cut) this.screen.refused();
        this.insert(text.slice(last + 1));
    }

    /**
     * Puts `text` into the line at the cursor, as much as fits in whole characters.
     * @param {string} text
     */
    insert(text) {
        const { changed, refused } = this.line.insert(text);
        if (refused) this.screen.refused();
        if (changed) this.screen.render();
    }

    /**
     * Gives `text` to the program and the log.
     * @param {string} text
     */
    send(text) {
        this.screen.log(text);
        this.push(encoder.encode(text));
    }

    /**
     * Sends the line followed by `end`, and starts a new one after it on the screen.
     * @param {string} end  a line feed, or nothing for an end of input after text
     */
    enter(end) {
        this.line.end();
        this.screen.render();
        if (end) this.screen.finish("");
        else this.screen.release();
        this.send(this.line.take() + end);
    }

    endOfInput() {
        if (this.line.text === "") this.push(null);
        else this.enter("");
    }

    // Stops the program first, so that the mark comes after what it had shown.
    interrupt() {
        this.screen.interrupt();
        this.line.end();
        this.screen.render();
        this.screen.finish("^C");
        this.screen.log("^C\n");
        this.line.clear();
    }

    /**
     * Lines sent and not yet read, for the program's standard input.
     * @param {Uint8Array | null} chunk  null for an end of input
     */
    push(chunk) {
        this.chunks.push(chunk);
        if (this.reader) {
            const { limit, resolve } = this.reader;
            this.reader = null;
            resolve(/** @type {Uint8Array} a chunk was just pushed */ (this.readNow(limit)));
        }
    }

    /**
     * The next bytes sent, at most `limit`.
     * @param {number} limit
     * @returns {Uint8Array | null} the bytes, an empty array at an end of input, or null
     *   if nothing was sent yet
     */
    readNow(limit) {
        if (this.chunks.length === 0) return null;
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

    /**
     * The next bytes sent, at most `limit`: those waiting, else the next line, which the
     * program waits for.
     * @param {number} limit
     * @returns {Promise<Uint8Array>}
     */
    read(limit) {
        const ready = this.readNow(limit);
        if (ready !== null) return Promise.resolve(ready);
        this.screen.waiting();
        return new Promise((resolve) => {
            this.reader = { limit, resolve };
        });
    }

    // Ends a waiting read with an end of input, for a run that is stopped.
    cancel() {
        if (this.reader) {
            this.reader.resolve(new Uint8Array(0));
            this.reader = null;
        }
    }
}
