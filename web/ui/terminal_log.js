// The console's lines for screen readers, in an element with role log: complete lines,
// then the line being written (a prompt, say), taken from what the screen shows a few
// times a second, the last of them kept; the terminal's own rows are hidden from them.
const LOG_BATCH = 50; // new lines the log takes at once; a flood is cut
const LOG_MS = 250; // how often the log takes what came
// What the log leaves out of the output: cursor moves, operating system commands, and
// the other control characters but line feeds and tabs.
const SHOWN_NOT = /\x1b\[[0-9;?]*[A-Za-z]|\x1b\][^\x07\x1b]*(?:\x07|\x1b\\)?|[\x00-\x08\x0B-\x1F\x7F]/g;
const HANGUL = /\p{Script=Hangul}/u;

export class TerminalLog {
    /**
     * @param {HTMLElement} element  the element with role log
     * @param {number} kept  the lines it keeps
     */
    constructor(element, kept) {
        this.element = element;
        this.kept = kept;
        this.decoder = new TextDecoder();
        /** @type {HTMLParagraphElement} the line being written, the log's last */
        this.last = this.line("");
        this.pending = "";
        /** whether output was dropped since the log last took it, so that `last` is no longer whole */
        this.cut = false;
        /** @type {ReturnType<typeof setTimeout> | undefined} */
        this.timer = undefined;
    }

    // Empties the log, for a new run.
    clear() {
        this.element.replaceChildren();
        this.last = this.line("");
        this.pending = "";
        this.cut = false;
    }

    /**
     * @param {string} text
     * @returns {HTMLParagraphElement}
     */
    line(text) {
        const line = document.createElement("p");
        this.set(line, text);
        this.element.append(line);
        return line;
    }

    /**
     * Gives `line` its text, in Korean for a screen reader's voice if it has Hangul,
     * whatever the page's language.
     * @param {HTMLElement} line
     * @param {string} text
     */
    set(line, text) {
        line.textContent = text;
        if (HANGUL.test(text)) line.lang = "ko";
        else line.removeAttribute("lang");
    }

    /**
     * Takes the program's bytes or the page's own text; what comes is shown in batches.
     * @param {Uint8Array | string} data
     */
    add(data) {
        this.pending += typeof data === "string" ? data : this.decoder.decode(data, { stream: true });
        if (this.pending.length > 64 * 1024) {
            this.pending = this.pending.slice(-8 * 1024);
            this.cut = true;
        }
        this.timer ??= setTimeout(() => this.flush(), LOG_MS);
    }

    // Shows what came at once: the program waits for input, or has ended.
    flush() {
        clearTimeout(this.timer);
        this.timer = undefined;
        if (!this.pending) return;
        const lines = this.pending.replace(SHOWN_NOT, "").split("\n");
        this.pending = "";
        const rest = lines.pop() ?? ""; // split gives one at least
        if (lines.length) {
            const [ended, ...whole] = lines;
            if (!this.cut) this.set(this.last, this.last.textContent + ended);
            for (const text of whole.slice(-LOG_BATCH)) this.line(text);
            this.last = this.line(rest);
        } else {
            this.set(this.last, this.cut ? rest : this.last.textContent + rest);
        }
        this.cut = false;
        while (this.element.childElementCount > this.kept) this.element.firstElementChild?.remove();
    }
}
