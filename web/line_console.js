// A console in line mode over an xterm.js terminal, as a Unix terminal is by default:
// typed text is echoed and held until Enter sends the line, with a line feed; Backspace
// takes back the last whole character; Ctrl-D sends what is typed without a line feed,
// or, at the start of a line, ends the input; Ctrl-C interrupts. The program's output
// goes to the terminal with flow control, so that a program that writes without end
// neither floods the terminal's buffer nor keeps the page from answering.

const encoder = new TextEncoder();
const HIGH_WATER = 1 << 20;  // bytes handed to the terminal and not yet shown
const LOW_WATER = 1 << 18;
const SLICE_MS = 25;         // the longest a program runs before the page gets a turn

// True for characters that a terminal shows two columns wide: Hangul, CJK, full-width
// forms. Enough for the programs' texts and for what a Korean keyboard types.
function isWide(code) {
    return (code >= 0x1100 && code <= 0x115F) || (code >= 0x2E80 && code <= 0x303E) ||
        (code >= 0x3041 && code <= 0x33FF) || (code >= 0x3400 && code <= 0x4DBF) ||
        (code >= 0x4E00 && code <= 0x9FFF) || (code >= 0xA960 && code <= 0xA97F) ||
        (code >= 0xAC00 && code <= 0xD7A3) || (code >= 0xF900 && code <= 0xFAFF) ||
        (code >= 0xFE30 && code <= 0xFE4F) || (code >= 0xFF00 && code <= 0xFF60) ||
        (code >= 0xFFE0 && code <= 0xFFE6) || (code >= 0x20000 && code <= 0x3FFFD);
}

// A promise that resolves on the page's next turn, after timers and input.
function nextTurn() {
    return new Promise((resolve) => setTimeout(resolve, 0));
}

export class LineConsole {
    // `onInterrupt` is called for Ctrl-C.
    constructor(terminal, onInterrupt) {
        this.terminal = terminal;
        this.onInterrupt = onInterrupt;
        this.reset();
        terminal.onData((data) => this.type(data));
    }

    // Forgets typed input and pending waits, for a new run.
    reset() {
        this.active = true;   // a program runs and may read
        this.line = [];       // the characters typed since the last line was sent
        this.chunks = [];     // what was sent and not yet read: byte arrays, or null for an end
        this.reader = null;   // a waiting read: { limit, resolve }
        this.pending = 0;     // bytes written to the terminal and not yet shown
        this.drained = null;  // resolves once `pending` falls to LOW_WATER
        this.sliceStart = performance.now();
    }

    // Takes no more typing: the program has ended.
    close() {
        this.active = false;
        this.line = [];
    }

    // Handles what the keyboard (or a paste) gives, while a program runs.
    type(data) {
        if (!this.active)
            return;
        for (const char of data) {
            if (char === "\r" || char === "\n") {
                this.terminal.write("\r\n");
                this.send(this.line.join("") + "\n");
            } else if (char === "\x7f" || char === "\b") {
                const last = this.line.pop();
                if (last !== undefined)
                    this.terminal.write(isWide(last.codePointAt(0)) ? "\b\b  \b\b" : "\b \b");
            } else if (char === "\x04") {
                if (this.line.length === 0)
                    this.push(null);
                else
                    this.send(this.line.join(""));
            } else if (char === "\x03") {
                this.terminal.write("^C\r\n");
                this.line = [];
                this.onInterrupt();
            } else if (char >= " ") {
                this.line.push(char);
                this.terminal.write(char);
            }
        }
    }

    send(text) {
        this.line = [];
        this.push(encoder.encode(text));
    }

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

    // A promise of the next bytes sent: the program waits for a line.
    read(limit) {
        this.sliceStart = performance.now();
        return new Promise((resolve) => {
            this.reader = { limit, resolve };
        });
    }

    // Ends a waiting read, for a run that is stopped.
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

    // Shows the program's output. Returns a promise when the program should wait:
    // the terminal is behind, or the program has had the page for long enough.
    write(bytes) {
        this.pending += bytes.length;
        this.terminal.write(bytes, () => {
            this.pending -= bytes.length;
            if (this.drained && this.pending <= LOW_WATER) {
                this.drained();
                this.drained = null;
            }
        });
        if (this.pending > HIGH_WATER)
            return new Promise((resolve) => {
                this.drained = resolve;
            }).then(() => this.resumeSlice());
        if (performance.now() - this.sliceStart > SLICE_MS)
            return nextTurn().then(() => this.resumeSlice());
        return undefined;
    }

    resumeSlice() {
        this.sliceStart = performance.now();
    }
}
