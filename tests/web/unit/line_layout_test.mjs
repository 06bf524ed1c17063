// The terminal's line layout under Node: the columns characters take, where a line falls
// on rows when a wide character meets a row's end, and the escape sequences that redraw
// a line as it is edited. The rows here are a few columns wide, so that lines wrap.
//
// Usage: node line_layout_test.mjs
import assert from "node:assert/strict";
import { clusterWidth, clusters, columns, draw, erase, layout, move } from "../../../web/ui/line_layout.js";
import { check, finish } from "./check.mjs";

const ZWJ = "\u200D";
const FAMILY = `\u{1F468}${ZWJ}\u{1F469}${ZWJ}\u{1F467}`;

check("widths: each text is one character of so many columns, as xterm.js gives them", () => {
    for (const [what, text, width] of /** @type {[string, string, number][]} */ ([
        ["ASCII letter", "a", 1],
        ["blank", " ", 1],
        ["Hangul syllable", "가", 2],
        ["Hangul from jamo: leading, vowel, final", "\u1112\u1161\u11AB", 2],
        ["Hangul jamo extended-A", "\uA960", 2],
        ["CJK ideograph", "中", 2],
        ["CJK ideograph, supplementary plane", "\u{20000}", 2],
        ["full-width A", "\uFF21", 2],
        ["half-width katakana", "\uFF71", 1],
        ["e and a combining acute", "e\u0301", 1],
        ["a and two combining marks", "a\u0301\u0323", 1],
        ["a and an enclosing circle", "a\u20DD", 1],
        ["emoji", "\u{1F600}", 1],
        ["emoji ZWJ sequence, two people", `\u{1F469}${ZWJ}\u{1F4BB}`, 2],
        ["emoji ZWJ sequence, a family of three", FAMILY, 3],
    ])) {
        assert.deepEqual(clusters(text), [text], `${what}: one character`);
        assert.equal(clusterWidth(text), width, `${what}: its columns`);
    }
});

check("widths: code points that take no column alone", () => {
    for (const [what, char] of [
        ["combining acute", "\u0301"],
        ["Hangul vowel jamo", "\u1161"],
        ["Hangul final jamo", "\u11AB"],
        ["zero-width space", "\u200B"],
        ["zero-width joiner", ZWJ],
        ["right-to-left mark", "\u200F"],
    ])
        assert.equal(columns(char), 0, what);
});

check("clusters: a line splits into its user-perceived characters", () => {
    assert.deepEqual(clusters(`a가e\u0301${FAMILY}\u1112\u1161\u11ABb`), [
        "a",
        "가",
        "e\u0301",
        FAMILY,
        "\u1112\u1161\u11AB",
        "b",
    ]);
    assert.deepEqual(clusters(""), []);
});

check("layout: where each character starts on rows of a few columns, and the cursor after the last", () => {
    for (const [what, widths, start, cols, at] of /** @type {[string, number[], number, number, number[][]][]} */ ([
        ["nothing", [], 3, 5, [[0, 3]]],
        [
            "within a row",
            [1, 1],
            0,
            5,
            [
                [0, 0],
                [0, 1],
                [0, 2],
            ],
        ],
        [
            "from the middle of a row, across its end",
            [1, 1, 1],
            3,
            5,
            [
                [0, 3],
                [0, 4],
                [1, 0],
                [1, 1],
            ],
        ],
        [
            "a row filled: the cursor waits on the next",
            [1, 1, 1, 1, 1],
            0,
            5,
            [
                [0, 0],
                [0, 1],
                [0, 2],
                [0, 3],
                [0, 4],
                [1, 0],
            ],
        ],
        [
            "a wide character at a row's last column goes to the next row",
            [1, 1, 1, 1, 2],
            0,
            5,
            [
                [0, 0],
                [0, 1],
                [0, 2],
                [0, 3],
                [1, 0],
                [1, 2],
            ],
        ],
        [
            "wide characters in an odd width",
            [2, 2, 2],
            0,
            5,
            [
                [0, 0],
                [0, 2],
                [1, 0],
                [1, 2],
            ],
        ],
        [
            "wide characters filling rows of an even width",
            [2, 2, 2, 2],
            0,
            4,
            [
                [0, 0],
                [0, 2],
                [1, 0],
                [1, 2],
                [2, 0],
            ],
        ],
    ]))
        assert.deepEqual(layout(widths, start, cols), at, what);
});

check("move: the escape sequence from one cell to another", () => {
    for (const [from, to, sequence] of /** @type {[[number, number], [number, number], string][]} */ ([
        [[1, 3], [1, 3], ""],
        [[0, 4], [0, 0], "\r"],
        [[0, 0], [0, 4], "\r\x1b[4C"],
        [[2, 3], [0, 0], "\x1b[2A\r"],
        [[0, 0], [1, 4], "\x1b[1B\r\x1b[4C"],
        [[1, 2], [0, 2], "\x1b[1A"],
    ]))
        assert.equal(move(from, to), sequence, `${JSON.stringify(from)} → ${JSON.stringify(to)}`);
});

// Each scenario draws a line again and again from nothing, on rows `cols` wide, the
// output having left the cursor at `column`: each step is the line's text, the cursor's
// offset in it, and the escape string expected.
for (const [what, cols, column, steps] of /** @type {[string, number, number, [string, number, string][]][]} */ ([
    ["nothing typed draws nothing", 10, 3, [["", 0, ""]]],
    [
        "typed after a prompt, then the cursor to the start and back",
        10,
        4,
        [
            ["ab", 2, "ab"],
            ["ab", 0, "\r\x1b[4C"],
            ["ab", 2, "\r\x1b[6C"],
        ],
    ],
    [
        "a line started where the output filled the row begins on the next",
        10,
        10,
        [
            ["ab", 2, " \r\x1b[Kab"],
            ["abc", 3, "c"],
        ],
    ],
    [
        "an insertion in the middle of a wrapped line redraws from it, then puts the cursor back",
        5,
        2,
        [
            ["abcdefgh", 8, "abcdefgh \r\x1b[K"], // ends at the last column: the cursor goes on
            ["abcdefgh", 4, "\x1b[1A\r\x1b[1C"],
            ["abcdXefgh", 5, "\x1b[JXefgh\x1b[1A\r\x1b[2C"],
        ],
    ],
    [
        "an insertion at the start of a wrapped line",
        5,
        0,
        [
            ["abcdef", 0, "abcdef\x1b[1A\r"],
            ["Xabcdef", 1, "\x1b[JXabcdef\x1b[1A\r\x1b[1C"],
        ],
    ],
    [
        "a removal at the end of a line",
        10,
        0,
        [
            ["abc", 3, "abc"],
            ["ab", 2, "\r\x1b[2C\x1b[J"],
            ["", 0, "\r\x1b[J"],
        ],
    ],
    [
        "a removal at the end of a line that filled its row goes back up a row",
        4,
        0,
        [
            ["abcd", 4, "abcd \r\x1b[K"],
            ["abc", 3, "\x1b[1A\r\x1b[3C\x1b[J"],
            ["abcd", 4, "d \r\x1b[K"],
        ],
    ],
    [
        "a removal that leaves the line filling its row: the cursor is on the next row already",
        4,
        0,
        [
            ["abcde", 5, "abcde"],
            ["abcd", 4, "\r\x1b[J"],
            ["abcde", 5, "e"],
        ],
    ],
    [
        "a wide character that does not fit at a row's end is drawn on the next",
        5,
        0,
        [
            ["abcd가", 5, "abcd가"],
            ["abcd가", 0, "\x1b[1A\r"],
            ["abcd가", 4, "\x1b[1B"], // before 가, at the start of the second row
            ["abcd", 4, "\x1b[1A\r\x1b[4C\x1b[J"],
        ],
    ],
    [
        "a combining mark redraws the character it joins",
        10,
        0,
        [
            ["e", 1, "e"],
            ["e\u0301", 2, "\r\x1b[Je\u0301"],
        ],
    ],
    [
        "a Korean line with its cursor inside, two columns a character",
        6,
        0,
        [
            ["가나다라", 4, "가나다라"],
            ["가나다라", 2, "\x1b[1A\r\x1b[4C"],
            ["가나마다라", 3, "\x1b[J마다라\r"], // 다 went on to the second row
        ],
    ],
])) {
    check(`draw: ${what}`, () => {
        /** @type {ReturnType<typeof draw>["shown"]} */
        let shown = null;
        for (const [text, cursor, sequence] of steps) {
            const drawn = draw(shown, text, cursor, cols, column);
            assert.equal(drawn.sequence, sequence, `${JSON.stringify(text)} with the cursor at ${cursor}`);
            shown = drawn.shown;
        }
    });
}

check("draw: what it says the screen shows", () => {
    const { shown } = draw(null, "abcd가", 2, 5, 0);
    assert.deepEqual(shown, { parts: ["a", "b", "c", "d", "가"], start: 0, cursor: 2, wrapped: false });
    assert.equal(draw(null, "", 0, 5, 3).shown, null, "an empty line is not on the screen");
    assert.equal(draw(null, "abcde", 5, 5, 0).shown?.wrapped, true, "a full last row");
});

check("erase: the line taken off from wherever the cursor is in it, back to where it starts", () => {
    for (const [
        what,
        text,
        cursor,
        cols,
        column,
        sequence,
    ] of /** @type {[string, string, number, number, number, string][]} */ ([
        ["on one row, after a prompt", "abc", 1, 10, 4, "\r\x1b[4C\x1b[J"],
        ["over two rows, the cursor on the second", "abcdefgh", 4, 5, 2, "\x1b[1A\r\x1b[2C\x1b[J"],
        ["a line that filled its row", "abcd", 4, 4, 0, "\x1b[1A\x1b[J"],
    ])) {
        const { shown } = draw(null, text, cursor, cols, column);
        const erased = erase(shown, cols);
        assert.equal(erased.sequence, sequence, what);
        assert.deepEqual(erased.shown, { parts: [], start: column, cursor: 0, wrapped: false }, `${what}: shown after`);
        assert.ok(draw(erased.shown, text, cursor, cols, 0).sequence.startsWith(text), `${what}: drawn again whole`);
    }
    assert.deepEqual(erase(null, 5), { sequence: "", shown: null }, "a line not shown");
});

finish();
