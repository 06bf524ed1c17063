// What ended a program that failed, said as a person learning C++ can act on it: the
// engine says "unreachable" or "memory access out of bounds", which tells what the
// machine did, not what the program did. Plain JavaScript without the DOM, so that the
// run worker and the tests under Node use it alike.

const DEEP = 100;  // calls of one function on the stack that make endless recursion likely

// libc++'s own sentence when something is thrown in a program built without exceptions.
const THROWN = /(\S+) was thrown in -fno-exceptions mode(?: with message "([^"]*)")?/;

// The sentence for `error`, which ended a run, to follow "NAME failed: ". `output` is
// the end of what the program wrote; `where` the { file, line } of its last step, if it
// was traced; `calls` the functions on its stack then (their map indices, outermost
// first), if known.
export function faultSentence(error, { output = "", where = null, calls = null } = {}) {
    const message = String(error?.message ?? error);
    const at = where ? ` (line ${where.line} of ${where.file})` : "";
    const thrown = THROWN.exec(output);
    if (thrown)
        return `it threw ${thrown[1]}${thrown[2] ? ` ("${thrown[2]}")` : ""} and nothing caught it${at}: ` +
               "the page builds programs without exceptions, so an error thrown ends the program. " +
               (/out_of_range/.test(thrown[1]) ? "An index past the end of a container, as with at(), throws it." : "");
    if (/unreachable/i.test(message))
        return `it called abort()${at}, which ends a program at once`;
    const deep = calls !== null && calls.filter((fn) => fn === calls[calls.length - 1]).length >= DEEP;
    if (error instanceof RangeError || /call stack|recursion/i.test(message) ||
        (deep && /out of bounds/i.test(message)))
        return `its stack ran out${at}: probably a function that calls itself without end (endless recursion)`;
    if (/out of bounds/i.test(message))
        return calls !== null
            ? `it read or wrote outside its memory${at}: a pointer or an index went past what the program has`
            : "it read or wrote outside its memory: its stack ran out (probably endless recursion), " +
              "or a pointer or an index went past what the program has. Run it in a traced mode to see where";
    return `${message}${at}`;
}

// The sentence for a program that imports `missing` (as "module.name"), which the page
// does not offer.
export function missingSentence(missing) {
    const text = `the program calls ${missing.join(", ")}, which the page does not offer`;
    // What <iostream> brings in: libc++'s locales and file streams, which ask for these
    // as the program starts.
    // (A program that opens a file asks for the folders too, but not the environment.)
    if (missing.some((name) => /\.environ_/.test(name)))
        return `${text}: <iostream> brings in C++'s locales and file streams, which ask for the program's ` +
               "environment and the folders it may open files in as it starts, and the page has neither. " +
               "The page's programs use <cstdio> (std::printf, std::fgets), which needs only the terminal";
    return text;
}
