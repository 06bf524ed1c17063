// The terminal's input under Node: what the program reads of what is typed and pasted
// (Enter, Backspace, Ctrl-D and Ctrl-C among it, other keys' escape sequences and
// control characters left out), what the screen is asked to show of it, the keys that
// edit the line, and reads that wait for a line.
//
// Usage: node input_queue_test.mjs
import assert from "node:assert/strict";
import { InputQueue } from "../../../web/ui/input_queue.js";
import { LINE_LIMIT } from "../../../web/ui/line_editor.js";
import { check, finish } from "./check.mjs";

const decoder = new TextDecoder();
const END = "<end of input>";

// An input queue whose screen notes what it is asked, as text: renders are counted
// apart, since the terminal draws only the last of several that come together.
function started() {
    /** @type {string[]} */
    const calls = [];
    let renders = 0;
    const input = new InputQueue({
        render: () => {
            renders++;
        },
        finish: (mark) => calls.push(`finish ${mark}`),
        release: () => calls.push("release"),
        echo: (text) => calls.push(`echo ${text}`),
        log: (text) => calls.push(`log ${text}`),
        refused: () => calls.push("refused"),
        interrupt: () => calls.push("interrupt"),
        waiting: () => calls.push("waiting"),
    });
    return { input, calls, renders: () => renders };
}

// What the program reads now, each read as text, or END.
/**
 * @param {InputQueue} input
 * @param {number} [limit]
 */
function reads(input, limit = 1 << 16) {
    const read = [];
    for (let bytes = input.readNow(limit); bytes !== null; bytes = input.readNow(limit))
        read.push(bytes.length ? decoder.decode(bytes) : END);
    return read;
}

// Does `actions`, each [how, text]: typed, paste, key, or close.
/**
 * @param {InputQueue} input
 * @param {string[][]} actions
 */
function act(input, actions) {
    const returned = [];
    for (const [how, text] of actions) {
        if (how === "key") returned.push(input.edit(text));
        else if (how === "close") input.close();
        else /** @type {Record<string, (text: string) => void>} */ (/** @type {unknown} */ (input))[how](text);
    }
    return returned;
}

const long = "x".repeat(LINE_LIMIT + 1);
const atLimit = "x".repeat(LINE_LIMIT);

check("typing and pasting: what the program reads, the line left, what the screen is asked", () => {
    for (const [
        what,
        actions,
        read,
        line,
        asked,
    ] of /** @type {[string, string[][], string[], string, string[]][]} */ ([
        [
            "Enter sends each line, as CR or LF",
            [["typed", "7\r2\n"]],
            ["7\n", "2\n"],
            "",
            ["finish ", "log 7\n", "finish ", "log 2\n"],
        ],
        [
            "Backspace, as DEL or BS, takes the character before",
            [["typed", "abc\x7f\bd\r"]],
            ["ad\n"],
            "",
            ["finish ", "log ad\n"],
        ],
        ["a line not yet entered is not sent", [["typed", "ab"]], [], "ab", []],
        [
            "other keys' escape sequences are dropped",
            [
                ["typed", "ab"],
                ["typed", "\x1b[A"],
                ["typed", "\x1bOP"],
            ],
            [],
            "ab",
            [],
        ],
        ["control characters but those of the keys are dropped", [["typed", "a\x01\x1f\tb\x85\x9f"]], [], "ab", []],
        ["Ctrl-D at the start of a line ends the input", [["typed", "\x04"]], [END], "", []],
        ["Ctrl-D after text sends it without a line feed", [["typed", "ab\x04"]], ["ab"], "", ["release", "log ab"]],
        ["Ctrl-D twice: the text, then the end", [["typed", "ab\x04\x04"]], ["ab", END], "", ["release", "log ab"]],
        [
            "Ctrl-C stops the program and sends nothing",
            [["typed", "ab\x03cd"]],
            [],
            "cd",
            ["interrupt", "finish ^C", "log ^C\n"],
        ],
        ["nothing is taken once the program has ended", [["close"], ["typed", "a\r"], ["paste", "b\nc"]], [], "", []],
        ["text past the line's limit is refused", [["typed", long]], [], atLimit, ["refused"]],
        [
            "a paste of one line goes into the line",
            [
                ["typed", "x"],
                ["paste", "ab"],
            ],
            [],
            "xab",
            [],
        ],
        [
            "a paste of lines: each but the last sent, those in the middle at once",
            [
                ["typed", "x"],
                ["paste", "a\r\nb\tc\rd\ne"],
            ],
            ["xa\n", "b c\nd\n"],
            "e",
            ["finish ", "log xa\n", "echo b c\nd\n", "log b c\nd\n"],
        ],
        ["a paste that ends a line", [["paste", "a\n"]], ["a\n"], "", ["finish ", "log a\n"]],
        ["control characters are dropped from a paste", [["paste", "a\x1b[31mb\x07\x9b"]], [], "a[31mb", []],
        [
            "a line in the middle of a paste past the limit is cut and refused",
            [["paste", `a\n${long}\nb`]],
            ["a\n", `${atLimit}\n`],
            "b",
            ["finish ", "log a\n", `echo ${atLimit}\n`, `log ${atLimit}\n`, "refused"],
        ],
    ])) {
        const { input, calls } = started();
        act(input, actions);
        assert.deepEqual(reads(input), read, `${what}: what the program reads`);
        assert.equal(input.line.text, line, `${what}: the line left`);
        assert.deepEqual(calls, asked, `${what}: what the screen is asked`);
    }
});

check("keys that edit the line: taken from the keyboard, drawn only when the line or its cursor changed", () => {
    for (const [
        what,
        typed,
        keys,
        returned,
        line,
        cursor,
        drawn,
    ] of /** @type {[string, string, string[], boolean[], string, number, number][]} */ ([
        ["← moves the cursor", "ab", ["ArrowLeft"], [true], "ab", 1, 1],
        ["Home, then Delete", "ab", ["Home", "Delete"], [true, true], "b", 0, 2],
        ["Home at the start and End at the end", "", ["Home", "End"], [true, true], "", 0, 0],
        ["Delete at the end", "ab", ["Delete"], [true], "ab", 2, 0],
        ["Insert does nothing", "ab", ["Insert"], [true], "ab", 2, 0],
        [
            "↑ brings back the line entered, ↓ the one being typed",
            "one\rtw",
            ["ArrowUp", "ArrowDown"],
            [true, true],
            "tw",
            2,
            2,
        ],
        [
            "keys that are not the line's",
            "",
            ["a", "Enter", "PageUp", "constructor"],
            [false, false, false, false],
            "",
            0,
            0,
        ],
        [
            "once the program has ended the keys are taken and change nothing",
            "ab",
            ["close", "Home"],
            [true],
            "ab",
            2,
            0,
        ],
    ])) {
        const { input, renders } = started();
        input.typed(typed);
        const before = renders();
        assert.deepEqual(
            act(
                input,
                keys.map((key) => (key === "close" ? ["close"] : ["key", key])),
            ),
            returned,
            `${what}: what the keys returned`,
        );
        assert.deepEqual([input.line.text, input.line.cursor], [line, cursor], `${what}: the line and its cursor`);
        assert.equal(renders() - before, drawn, `${what}: times drawn`);
    }
});

await check(
    "reads: a read waits for a line, a long line comes in parts, a stop ends a waiting read, a new run forgets what was not read",
    async () => {
        const { input, calls } = started();
        const text = (/** @type {Uint8Array | null} */ bytes) => bytes && decoder.decode(bytes);
        const waiting = input.read(100);
        assert.deepEqual(calls, ["waiting"], "a read with nothing sent says so");
        input.typed("ab\r");
        assert.equal(text(await waiting), "ab\n", "the line typed, to the read that waits");

        input.typed("abcdef\r");
        assert.deepEqual(
            [4, 4, 4].map((limit) => text(input.readNow(limit))),
            ["abcd", "ef\n", null],
            "a line longer than the reads",
        );
        input.typed("g\r");
        calls.length = 0;
        assert.equal(text(await input.read(10)), "g\n", "a line sent before the read");
        assert.deepEqual(calls, [], "a read of a line sent does not wait");

        const ended = input.read(10);
        input.typed("\x04");
        assert.equal((await ended).length, 0, "Ctrl-D while a read waits: an end of input");
        const stopped = input.read(10);
        input.cancel();
        assert.equal((await stopped).length, 0, "a stop: an end of input");
        input.cancel();

        input.typed("h\r");
        input.reset();
        assert.equal(input.readNow(10), null, "a new run: lines not read are gone");
        input.edit("ArrowUp");
        assert.equal(input.line.text, "h", "a new run: the history stays");
    },
);

finish();
