// The line being typed as the terminal's screen shows it, worked out without a screen:
// the columns each character takes, as xterm.js counts them; where each character of the
// line falls on rows `cols` wide; and the escape sequences that take the screen from one
// state of the line to the next. What the screen shows of the line is a plain object,
//   { parts, start, cursor, wrapped }
// its grapheme clusters as drawn, the column where it starts, the index of the cluster
// the cursor stands before, and whether its last row is full (the cursor went on to the
// next row); null when the line is not on the screen.

/**
 * What the screen shows of the line.
 * @typedef {{ parts: string[], start: number, cursor: number, wrapped: boolean }} Shown
 */
/** @typedef {[number, number]} Place  a row and a column */
/** @typedef {{ sequence: string, shown: Shown | null }} Drawn  the escapes, and what they leave shown */

const segmenter = new Intl.Segmenter(undefined, { granularity: "grapheme" });
const ZERO_WIDTH = /[\p{Mn}\p{Me}\u1160-\u11FF\u200B-\u200F]/u;

// Columns that a terminal gives a code point: 0 for combining marks and Hangul vowel and
// final jamo, 2 for Hangul, CJK and full-width forms, else 1; as xterm.js counts them.
/**
 * @param {string} char
 * @returns {number}
 */
export function columns(char) {
    if (ZERO_WIDTH.test(char)) return 0;
    const code = char.codePointAt(0) ?? 0;
    const wide =
        (code >= 0x1100 && code <= 0x115f) ||
        (code >= 0x2e80 && code <= 0x303e) ||
        (code >= 0x3041 && code <= 0x33ff) ||
        (code >= 0x3400 && code <= 0x4dbf) ||
        (code >= 0x4e00 && code <= 0x9fff) ||
        (code >= 0xa960 && code <= 0xa97f) ||
        (code >= 0xac00 && code <= 0xd7a3) ||
        (code >= 0xf900 && code <= 0xfaff) ||
        (code >= 0xfe30 && code <= 0xfe4f) ||
        (code >= 0xff00 && code <= 0xff60) ||
        (code >= 0xffe0 && code <= 0xffe6) ||
        (code >= 0x20000 && code <= 0x3fffd);
    return wide ? 2 : 1;
}

// The columns of a user-perceived character: the sum over its code points.
/**
 * @param {string} cluster
 * @returns {number}
 */
export function clusterWidth(cluster) {
    let width = 0;
    for (const char of cluster) width += columns(char);
    return width;
}

// The grapheme clusters of `text`.
/**
 * @param {string} text
 * @returns {string[]}
 */
export function clusters(text) {
    return Array.from(segmenter.segment(text), (part) => part.segment);
}

// Where each cluster starts, and where the cursor stands after the last, for clusters of
// `widths` written from column `start` of rows `cols` wide: [row, column] pairs. A wide
// character that does not fit at a row's end goes to the next row, as the terminal puts it.
/**
 * @param {number[]} widths
 * @param {number} start
 * @param {number} cols
 * @returns {Place[]}
 */
export function layout(widths, start, cols) {
    /** @type {Place[]} */
    const at = [];
    let row = 0;
    let col = start;
    for (const width of widths) {
        if (col + width > cols) {
            row++;
            col = 0;
        }
        at.push([row, col]);
        col += width;
    }
    if (col >= cols && widths.length) {
        row++;
        col = 0;
    }
    at.push([row, col]);
    return at;
}

// The escape sequence that moves the cursor from `from` to `to`, both [row, column].
/**
 * @param {Place} from
 * @param {Place} to
 * @returns {string}
 */
export function move(from, to) {
    let sequence = "";
    if (to[0] < from[0]) sequence += `\x1b[${from[0] - to[0]}A`;
    else if (to[0] > from[0]) sequence += `\x1b[${to[0] - from[0]}B`;
    if (to[1] !== from[1]) sequence += to[1] ? `\r\x1b[${to[1]}C` : "\r";
    return sequence;
}

// What takes the line `shown` off rows `cols` wide, leaving the cursor where the line
// starts: { sequence, shown }, the latter what the screen shows of it afterwards.
/**
 * @param {Shown | null} shown
 * @param {number} cols
 * @returns {Drawn}
 */
export function erase(shown, cols) {
    if (!shown?.parts.length) return { sequence: "", shown };
    const at = layout(shown.parts.map(clusterWidth), shown.start, cols);
    return {
        sequence: move(at[shown.cursor], [0, shown.start]) + "\x1b[J",
        shown: { parts: [], start: shown.start, cursor: 0, wrapped: false },
    };
}

// What takes rows `cols` wide from showing the line `shown` to showing `text` with the
// cursor at offset `cursor`, redrawing from the first changed character: { sequence,
// shown }. A line not yet shown starts at `column`, where the output left the cursor.
/**
 * @param {Shown | null} shown
 * @param {string} text
 * @param {number} cursor
 * @param {number} cols
 * @param {number} column
 * @returns {{ sequence: string, shown: Shown | null }}
 */
export function draw(shown, text, cursor, cols, column) {
    const parts = clusters(text);
    let sequence = "";
    if (!shown) {
        if (!parts.length) return { sequence: "", shown: null };
        // At a full row's end, a blank and a carriage return take the cursor to the next
        // row first.
        let start = column;
        if (start >= cols) {
            sequence += " \r\x1b[K";
            start = 0;
        }
        shown = { parts: [], start, cursor: 0, wrapped: false };
    }
    const widths = parts.map(clusterWidth);
    const at = layout(widths, shown.start, cols);
    const before = layout(shown.parts.map(clusterWidth), shown.start, cols);
    let first = 0;
    while (first < parts.length && first < shown.parts.length && parts[first] === shown.parts[first]) first++;
    let here = before[shown.cursor];
    let wrapped = shown.wrapped;
    if (first < shown.parts.length || first < parts.length) {
        sequence += move(here, at[first]);
        if (first < shown.parts.length) sequence += "\x1b[J";
        sequence += parts.slice(first).join("");
        here = at[parts.length];
        // A line that ends at a row's last column leaves the cursor waiting there; a
        // blank and a carriage return take it to the next row, as the layout has it.
        const last = parts.length - 1;
        wrapped = last >= 0 && at[last][1] + widths[last] >= cols;
        if (first < parts.length && wrapped) sequence += " \r\x1b[K";
    }
    let index = 0;
    for (let offset = 0; index < parts.length && offset < cursor; index++) offset += parts[index].length;
    sequence += move(here, at[index]);
    return { sequence, shown: { parts, start: shown.start, cursor: index, wrapped } };
}
