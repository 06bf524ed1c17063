// What ended a program that failed, said as a person learning C++ can act on it: the
// engine says "unreachable" or "memory access out of bounds", which tells what the
// machine did, not what the program did. Plain JavaScript without the DOM, so that the
// run worker and the tests under Node use it alike. Each sentence is a Text of the
// page's catalogues, drawn in the page's language; its string is the English.
import { Text, isText } from "../i18n/text.js";

const DEEP = 100; // calls of one function on the stack that make endless recursion likely

// libc++'s own sentence when something is thrown in a program built without exceptions.
const THROWN = /(\S+) was thrown in -fno-exceptions mode(?: with message "([^"]*)")?/;
// The C library's words for a failed assert, before it calls abort(): the expression,
// the file, the function and the line.
const ASSERTED = /Assertion failed: (.*) \(([^:\n]*): ([^:\n]*): (\d+)\)\n?$/;

// Bytes past the stack's end that one call's frame rarely takes: a stack that ran out by
// more was filled by a large local variable rather than by calls without end.
const LARGE_FRAME = 65536;

// What runProgram (wasi.js) throws for a program whose stack pointer went past the
// stack's end, where the engine said only that memory was read out of bounds.
export class StackRanOut extends RangeError {
    /** @param {number} past  bytes past the stack's end that the stack pointer went */
    constructor(past) {
        super("the stack ran out");
        this.name = "StackRanOut";
        this.past = past;
    }
}

// The sentence for `error`, which ended a run, to follow "NAME failed: ", as a Text. `output` is
// the end of what the program wrote; `where` the { file, line } of its last step, if it
// was traced; `calls` the functions on its stack then (their map indices, outermost
// first), if known.
/**
 * @param {unknown} error
 * @param {{ output?: string, where?: { file: string, line: number } | null, calls?: number[] | null }} [context]
 * @returns {Text}
 */
export function faultSentence(error, { output = "", where = null, calls = null } = {}) {
    const { message: said, text } = /** @type {{ message?: unknown, text?: unknown }} */ (error ?? {});
    const message = String(said ?? error);
    const at = where ? new Text("fault.at", { line: where.line, file: where.file }) : "";
    const thrown = THROWN.exec(output);
    if (thrown) {
        const said = new Text(thrown[2] ? "fault.thrownMessage" : "fault.thrown", {
            what: thrown[1],
            message: thrown[2],
            at,
        });
        return /out_of_range/.test(thrown[1])
            ? new Text("fault.other", { message: said, at: new Text("fault.outOfRange") })
            : said;
    }
    const asserted = ASSERTED.exec(output);
    if (asserted && /unreachable/i.test(message))
        return new Text("fault.assert", { expr: asserted[1], line: Number(asserted[4]) });
    if (/unreachable/i.test(message)) return new Text("fault.abort", { at });
    const deep = calls !== null && calls.filter((fn) => fn === calls[calls.length - 1]).length >= DEEP;
    if (error instanceof StackRanOut && !deep && error.past > LARGE_FRAME) return new Text("fault.stackLocal", { at });
    if (
        error instanceof RangeError ||
        /call stack|recursion/i.test(message) ||
        (deep && /out of bounds/i.test(message))
    )
        return new Text("fault.stack", { at });
    if (/out of bounds/i.test(message))
        return new Text(calls !== null ? "fault.outside" : "fault.outsideUntraced", { at });
    return new Text("fault.other", { message: isText(text) ? text : message, at });
}

// The sentence for a program that imports `missing` (as "module.name"), which the page
// does not offer, as a Text.
/**
 * @param {string[]} missing
 * @returns {Text}
 */
export function missingSentence(missing) {
    // What <iostream> brings in: libc++'s locales and file streams, which ask for these
    // as the program starts.
    // (A program that opens a file asks for the folders too, but not the environment.)
    const iostream = missing.some((name) => /\.environ_/.test(name));
    return new Text(iostream ? "fault.iostream" : "fault.missing", { names: missing.join(", ") });
}
