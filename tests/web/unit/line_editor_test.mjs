// The terminal's line editor under Node: typing, moving and taking out whole characters
// of several code points, the byte limit of a line, and the history that ↑ and ↓ go
// through.
//
// Usage: node line_editor_test.mjs
import assert from "node:assert/strict";
import { HISTORY, LINE_LIMIT, LineEditor } from "../../../web/ui/line_editor.js";
import { check, finish } from "./check.mjs";

const FAMILY = "\u{1F468}\u200D\u{1F469}\u200D\u{1F467}";
const JAMO = "\u1112\u1161\u11AB"; // 한 from its three jamo

// The keys a person presses, as the editor's operations; each gives what it returned.
/** @type {Record<string, (line: LineEditor, text: string) => unknown>} */
const keys = {
    type: (line, text) => line.insert(text),
    left: (line) => line.step(-1),
    right: (line) => line.step(1),
    home: (line) => line.home(),
    end: (line) => line.end(),
    backspace: (line) => line.remove(-1),
    delete: (line) => line.remove(1),
    up: (line) => line.recall(-1),
    down: (line) => line.recall(1),
    enter: (line) => line.take(),
};

// A new editor after the `entered` lines, each typed and entered.
/** @param {string[]} entered */
function editorAfter(entered) {
    const line = new LineEditor();
    for (const text of entered) {
        line.insert(text);
        line.take();
    }
    return line;
}

// Presses `pressed`, each [key, text?], on `line`: what each returned.
/**
 * @param {LineEditor} line
 * @param {string[][]} pressed
 */
function press(line, pressed) {
    return pressed.map(([key, text]) => keys[key](line, text));
}

const CHANGED = { changed: true, refused: false };

/** @typedef {[string, string[][], string, number, unknown[]]} Editing */
/** @typedef {[string, string[], string[][], string, number, unknown[]]} Recalling */

check("editing: insert, move and take out whole characters", () => {
    for (const [what, pressed, text, cursor, returned] of /** @type {Editing[]} */ ([
        ["typing puts the cursor after the text", [["type", "AB"]], "AB", 2, [CHANGED]],
        ["typing in the middle", [["type", "AB"], ["left"], ["type", "x"]], "AxB", 2, [CHANGED, true, CHANGED]],
        [
            "Home and End",
            [["type", "Ax"], ["home"], ["type", "1"], ["end"], ["type", "2"]],
            "1Ax2",
            4,
            [CHANGED, true, CHANGED, true, CHANGED],
        ],
        ["Delete at the start", [["type", "1AB"], ["home"], ["delete"]], "AB", 0, [CHANGED, true, true]],
        [
            "← over a letter and its combining mark",
            [["type", "e\u0301x"], ["left"], ["left"]],
            "e\u0301x",
            0,
            [CHANGED, true, true],
        ],
        [
            "→ over a family emoji",
            [["type", `a${FAMILY}b`], ["home"], ["right"], ["right"]],
            `a${FAMILY}b`,
            1 + FAMILY.length,
            [CHANGED, true, true, true],
        ],
        ["Backspace takes a family emoji whole", [["type", `a${FAMILY}`], ["backspace"]], "a", 1, [CHANGED, true]],
        [
            "Backspace takes Hangul from jamo whole",
            [["type", `${JAMO}a`], ["left"], ["backspace"]],
            "a",
            0,
            [CHANGED, true, true],
        ],
        [
            "Delete takes a letter and its combining marks",
            [["type", "xe\u0301\u0323y"], ["home"], ["right"], ["delete"]],
            "xy",
            1,
            [CHANGED, true, true, true],
        ],
        [
            "Backspace of the mark that joins a character",
            [["type", "e"], ["type", "\u0301"], ["backspace"]],
            "",
            0,
            [CHANGED, CHANGED, true],
        ],
        [
            "Backspace at the start takes nothing",
            [["type", "ab"], ["home"], ["backspace"]],
            "ab",
            0,
            [CHANGED, true, false],
        ],
        ["Delete at the end takes nothing", [["type", "ab"], ["delete"]], "ab", 2, [CHANGED, false]],
        [
            "← at the start and → at the end stay",
            [["type", "가"], ["right"], ["home"], ["left"]],
            "가",
            0,
            [CHANGED, false, true, false],
        ],
        ["Home at the start and End at the end", [["home"], ["end"]], "", 0, [false, false]],
        ["nothing typed changes nothing", [["type", ""]], "", 0, [{ changed: false, refused: false }]],
        [
            "Enter gives the line and starts an empty one",
            [["type", "가나"], ["left"], ["enter"]],
            "",
            0,
            [CHANGED, true, "가나"],
        ],
    ])) {
        const line = new LineEditor();
        assert.deepEqual(press(line, pressed), returned, `${what}: what the keys returned`);
        assert.deepEqual([line.text, line.cursor], [text, cursor], `${what}: the line and its cursor`);
    }
});

check("the byte limit: text that does not fit is refused, never a part of a character", () => {
    const x = (/** @type {number} */ count) => "x".repeat(count);
    for (const [what, typed, more, kept, refused] of /** @type {[string, string, string, string, boolean][]} */ ([
        ["a line at the limit", x(LINE_LIMIT - 1), "y", "y", false],
        ["one byte past it", x(LINE_LIMIT), "y", "", true],
        ["a 3-byte Hangul syllable with 2 bytes left", x(LINE_LIMIT - 2), "가", "", true],
        ["a 4-byte emoji in 4 bytes", x(LINE_LIMIT - 4), "\u{1F600}", "\u{1F600}", false],
        ["a 4-byte emoji in 3 bytes", x(LINE_LIMIT - 3), "\u{1F600}", "", true],
        ["a letter and its mark, room for the letter alone", x(LINE_LIMIT - 2), "e\u0301", "", true],
        ["a family emoji (18 bytes) in 17", x(LINE_LIMIT - 17), FAMILY, "", true],
        ["as much as fits, in whole characters", x(LINE_LIMIT - 7), "가나다", "가나", true],
        ["a long Korean paste into an empty line", "", "가".repeat(1400), "가".repeat(1365), true],
    ])) {
        const line = new LineEditor();
        line.insert(typed);
        const result = line.insert(more);
        assert.deepEqual(result, { changed: kept !== "", refused }, `${what}: what insert returned`);
        assert.equal(line.text, typed + kept, `${what}: the line`);
        assert.ok(new TextEncoder().encode(line.text).length <= LINE_LIMIT, `${what}: within the limit`);
    }
});

check("the byte limit: typing goes in at the cursor, and the refused text leaves the line as it was", () => {
    const line = new LineEditor();
    line.insert("x".repeat(LINE_LIMIT - 1));
    line.home();
    assert.deepEqual(line.insert("가"), { changed: false, refused: true });
    assert.equal(line.cursor, 0);
    assert.deepEqual(line.insert("a"), CHANGED);
    assert.equal(line.text, `a${"x".repeat(LINE_LIMIT - 1)}`);
});

check("history: ↑ and ↓ go through the lines entered and back to the line being typed", () => {
    for (const [what, entered, pressed, text, cursor, returned] of /** @type {Recalling[]} */ ([
        ["nothing entered", [], [["up"]], "", 0, [false]],
        ["↑ gives the last line, the cursor at its end", ["one", "two"], [["up"]], "two", 3, [true]],
        ["↑ ↑ ↑ stops at the first", ["one", "two"], [["up"], ["up"], ["up"]], "one", 3, [true, true, false]],
        ["↓ goes forward", ["one", "two"], [["up"], ["up"], ["down"]], "two", 3, [true, true, true]],
        [
            "↓ past the last brings back what was typed",
            ["one", "two"],
            [["type", "dr"], ["left"], ["up"], ["down"]],
            "dr",
            2,
            [CHANGED, true, true, true],
        ],
        ["↓ with nothing recalled does nothing", ["one"], [["type", "dr"], ["down"]], "dr", 2, [CHANGED, false]],
        [
            "moving in a recalled line keeps the place",
            ["one", "two"],
            [["up"], ["home"], ["up"]],
            "one",
            3,
            [true, true, true],
        ],
        [
            "an edited recalled line is the one typed now",
            ["one", "two"],
            [["up"], ["type", "!"], ["up"], ["down"]],
            "two!",
            4,
            [true, CHANGED, true, true],
        ],
        [
            "a recalled line entered comes last",
            ["one", "two"],
            [["up"], ["up"], ["enter"], ["up"]],
            "one",
            3,
            [true, true, "one", true],
        ],
        [
            "empty lines and repeats are not kept",
            ["one", "", "two", "two"],
            [["up"], ["up"], ["up"]],
            "one",
            3,
            [true, true, false],
        ],
    ])) {
        const line = editorAfter(entered);
        assert.deepEqual(press(line, pressed), returned, `${what}: what the keys returned`);
        assert.deepEqual([line.text, line.cursor], [text, cursor], `${what}: the line and its cursor`);
    }
});

check("history: it outlives a new line, and keeps at least the last lines, in order", () => {
    const line = editorAfter(["kept"]);
    line.insert("abandoned");
    line.clear();
    line.recall(-1);
    assert.equal(line.text, "kept", "after clear()");
    for (const count of [HISTORY, HISTORY * 2 + 1, 1000]) {
        const many = editorAfter(Array.from({ length: count }, (_, i) => `line ${i + 1}`));
        const recalled = [];
        while (many.recall(-1)) recalled.push(many.text);
        assert.deepEqual(
            recalled.slice(0, HISTORY),
            Array.from({ length: HISTORY }, (_, i) => `line ${count - i}`),
            `${count} lines: the last ${HISTORY}, newest first`,
        );
        assert.ok(recalled.length <= HISTORY * 2, `${count} lines: ${recalled.length} kept`);
    }
});

check("lines entered at once: each cut to the limit, the last kept for ↑", () => {
    for (const [what, lines, sent, cut] of /** @type {[string, string[], string[], boolean][]} */ ([
        ["short lines", ["a", "b"], ["a", "b"], false],
        ["a Korean line past the limit", ["a", "가".repeat(1400), "b"], ["a", "가".repeat(1365), "b"], true],
        ["a line at the limit", ["x".repeat(LINE_LIMIT)], ["x".repeat(LINE_LIMIT)], false],
        ["a line a byte past it", ["x".repeat(LINE_LIMIT + 1)], ["x".repeat(LINE_LIMIT)], true],
        [
            "a line that ends in a mark past the limit",
            [`${"x".repeat(LINE_LIMIT - 1)}e\u0301`],
            ["x".repeat(LINE_LIMIT - 1)],
            true,
        ],
    ])) {
        const line = editorAfter(["before"]);
        const result = line.enterLines(lines.map((text) => `${text}\n`).join(""));
        assert.deepEqual(result, { text: sent.map((text) => `${text}\n`).join(""), cut }, what);
        const recalled = [];
        while (line.recall(-1)) recalled.push(line.text);
        assert.deepEqual(recalled, [...sent].reverse().concat("before"), `${what}: recalled`);
    }
    const line = new LineEditor();
    const lines = Array.from({ length: 3 * HISTORY }, (_, i) => `pasted ${i + 1}`);
    line.enterLines(lines.map((text) => `${text}\n`).join(""));
    for (let i = 0; i < HISTORY; i++) line.recall(-1);
    assert.equal(line.text, `pasted ${2 * HISTORY + 1}`, `the last ${HISTORY} of a long paste`);
    assert.deepEqual(line.enterLines(""), { text: "", cut: false }, "no lines");
});

finish();
