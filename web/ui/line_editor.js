// The line being typed at the terminal, without a screen: its text and the cursor, which
// stands at a boundary between user-perceived characters; the lines entered before, for
// ↑ and ↓, kept for as long as the page is open, whichever program took them; and the
// limit of a line in bytes. Each operation says whether the line or its cursor changed,
// for the terminal to draw it again.
import { clusters } from "./line_layout.js";

export const LINE_LIMIT = 4095; // bytes in a line before its line feed, as on Linux
export const HISTORY = 100; // lines kept for ↑ and ↓

const encoder = new TextEncoder();
const LONG_LINE = new RegExp(`[^\n]{${Math.floor(LINE_LIMIT / 3) + 1},}`, "g"); // may pass the limit

// The longest start of `text` in whole characters whose UTF-8 takes at most `room` bytes.
/**
 * @param {string} text
 * @param {number} room
 * @returns {string}
 */
function fitting(text, room) {
    if (text.length * 3 <= room) return text;
    const { read } = encoder.encodeInto(text, new Uint8Array(room));
    if (read === text.length) return text;
    // The cut may split a character of several code points: leave that one out whole.
    const parts = clusters(text.slice(0, read + 16));
    let kept = 0;
    for (const part of parts) {
        if (kept + part.length > read) break;
        kept += part.length;
    }
    return text.slice(0, kept);
}

export class LineEditor {
    constructor() {
        /** @type {string[]} */
        this.history = []; // lines entered, oldest first
        this.text = ""; // the line being typed
        this.cursor = 0; // where in `text` typing goes, at a character's boundary
        /** @type {{ at: number, draft: string } | null} */
        this.browsing = null; // while ↑ and ↓ go through the history: where, and the line typed
    }

    // Starts a new, empty line; the history stays.
    clear() {
        this.text = "";
        this.cursor = 0;
        this.browsing = null;
    }

    // Puts `text` into the line at the cursor, as much as fits in whole characters:
    // { changed, refused }, refused when some or all of it did not fit.
    /**
     * @param {string} text
     * @returns {{ changed: boolean, refused: boolean }}
     */
    insert(text) {
        if (!text) return { changed: false, refused: false };
        const kept = fitting(text, LINE_LIMIT - encoder.encode(this.text).length);
        const refused = kept.length < text.length;
        if (!kept) return { changed: false, refused };
        this.text = this.text.slice(0, this.cursor) + kept + this.text.slice(this.cursor);
        this.cursor += kept.length;
        this.browsing = null;
        return { changed: true, refused };
    }

    // The boundaries of the line's characters, 0 and its length included.
    /** @returns {number[]} */
    boundaries() {
        const at = [0];
        for (const part of clusters(this.text)) at.push(at[at.length - 1] + part.length);
        return at;
    }

    // Moves the cursor by `by` characters, no further than the line's ends; true if it moved.
    /**
     * @param {number} by
     * @returns {boolean}
     */
    step(by) {
        const at = this.boundaries();
        const here = at.indexOf(this.cursor);
        const there = Math.min(Math.max(here + by, 0), at.length - 1);
        return this.moveTo(at[there]);
    }

    // Home: true if the cursor moved.
    home() {
        return this.moveTo(0);
    }

    // End: true if the cursor moved.
    end() {
        return this.moveTo(this.text.length);
    }

    // Puts the cursor at `offset`, a character's boundary; true if it moved.
    /**
     * @param {number} offset
     * @returns {boolean}
     */
    moveTo(offset) {
        const moved = offset !== this.cursor;
        this.cursor = offset;
        return moved;
    }

    // Takes out the character before the cursor (by -1, Backspace) or under it (by 1,
    // Delete); false when there is none.
    /**
     * @param {number} by
     * @returns {boolean}
     */
    remove(by) {
        const at = this.boundaries();
        const here = at.indexOf(this.cursor);
        const other = here + by;
        if (other < 0 || other >= at.length) return false;
        const [from, to] = by < 0 ? [at[other], at[here]] : [at[here], at[other]];
        this.text = this.text.slice(0, from) + this.text.slice(to);
        this.cursor = from;
        this.browsing = null;
        return true;
    }

    // ↑ (by -1) and ↓ (by 1): an earlier line, or back to the one being typed, with the
    // cursor at its end; false when the history has no line further that way.
    /**
     * @param {number} by
     * @returns {boolean}
     */
    recall(by) {
        const browsing = this.browsing ?? { at: this.history.length, draft: this.text };
        const at = browsing.at + by;
        if (at < 0 || at > this.history.length) return false;
        browsing.at = at;
        this.text = at === this.history.length ? browsing.draft : this.history[at];
        this.cursor = this.text.length;
        this.browsing = at === this.history.length ? null : browsing;
        return true;
    }

    // Enter: the line's text, kept for ↑ and ↓; a new, empty line follows.
    /** @returns {string} */
    take() {
        const text = this.text;
        this.clear();
        this.remember([text]);
        return text;
    }

    // Lines entered at once, each ending with a line feed, while the line being typed is
    // empty (the middle of a paste): { text, cut }, the lines each cut to the limit, and
    // whether any was. The last of them are kept for ↑ and ↓.
    /**
     * @param {string} text
     * @returns {{ text: string, cut: boolean }}
     */
    enterLines(text) {
        let cut = false;
        const kept = text.replace(LONG_LINE, (/** @type {string} */ line) => {
            const fits = fitting(line, LINE_LIMIT);
            cut ||= fits.length < line.length;
            return fits;
        });
        // Only the end of a long paste can be among the lines kept.
        if (kept)
            this.remember(
                kept
                    .slice(-HISTORY * (LINE_LIMIT + 1))
                    .split("\n")
                    .slice(-HISTORY - 1, -1),
            );
        return { text: kept, cut };
    }

    // Keeps `lines` for ↑ and ↓, but empty ones and repeats of the line before; the oldest
    // go in batches once there are twice as many as are kept.
    /** @param {string[]} lines */
    remember(lines) {
        for (const line of lines) {
            if (line && this.history[this.history.length - 1] !== line) this.history.push(line);
        }
        if (this.history.length > HISTORY * 2) this.history.splice(0, this.history.length - HISTORY);
    }
}
