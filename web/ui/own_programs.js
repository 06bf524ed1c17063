// A learner's own programs: files of their own, started in the page beside the fifteen
// rather than written over one of them. Each is one file, mine/NAME, whose name says
// its language (.c is C, .cpp C++, as the page's compiler takes them); the names are
// kept in the browser's localStorage, the text as any program's edit (edits.js), over
// a three-line main that stands for the program "as it ships".
import { Text } from "../i18n/text.js";

/** @typedef {import("../run/site.js").Program} Program */

const LIST = "fixed-data-console:own"; // -> JSON array of names
const FOLDER = "mine";
// Letters, digits, _ and -, then .c or .cpp: a name that clang, a link and the address
// take as it is, and that a compiler's "file:line:col" message can be found by. The
// fifteen's names have no dot, so none of them is such a name.
const NAME = /^[A-Za-z0-9_][A-Za-z0-9_-]{0,39}\.(?:c|cpp)$/;

// Whether `name` is the name of an own program (and not of one of the fifteen).
/**
 * @param {string | undefined} name
 * @returns {boolean}
 */
export function isOwn(name) {
    return name !== undefined && NAME.test(name);
}

// The path of own program `name`'s one file.
/** @param {string} name */
export function ownPath(name) {
    return `${FOLDER}/${name}`;
}

// The language of own program `name`, as its name says it.
/**
 * @param {string} name
 * @returns {"C" | "C++"}
 */
export function ownLanguage(name) {
    return name.endsWith(".c") ? "C" : "C++";
}

// The file name that `typed` asks for: a name without .c or .cpp gets .c, the page's
// choice for a learner who named no language. { name }, or { refused } saying why not.
/**
 * @param {string} typed
 * @returns {{ name: string } | { refused: Text }}
 */
export function ownName(typed) {
    const trimmed = typed.trim();
    const name = /\.(?:c|cpp)$/.test(trimmed) ? trimmed : `${trimmed}.c`;
    if (!NAME.test(name)) return { refused: new Text("own.badName", { name: trimmed.slice(0, 80) }) };
    return { name };
}

// The text that a new program starts with: a main of three lines, in its language,
// below the header that its first output needs.
/**
 * @param {string} path
 * @returns {string}
 */
export function starter(path) {
    return path.endsWith(".c")
        ? "#include <stdio.h>\n\nint main(void)\n{\n}\n"
        : "#include <iostream>\n\nint main()\n{\n}\n";
}

// Where the learner starts writing in a new program: after the brace that opens main.
/**
 * @param {string} path
 * @returns {{ line: number, column: number }}
 */
export function starterCursor(path) {
    return { line: starter(path).split("\n").indexOf("{") + 1, column: 2 };
}

// Own program `name` as the page takes a program: its folder mine, what it shows a
// catalogue key.
/**
 * @param {string} name
 * @returns {Program}
 */
export function ownProgram(name) {
    return { name, folder: FOLDER, shows: "own.shows" };
}

// The names of the learner's own programs, as kept.
/** @returns {string[]} */
export function loadOwn() {
    try {
        const kept = JSON.parse(localStorage.getItem(LIST) ?? "[]");
        return Array.isArray(kept) ? kept.filter((name) => typeof name === "string" && isOwn(name)) : [];
    } catch {
        return [];
    }
}

// Keeps `names` as the learner's own programs: null, or what kept them from being kept.
/**
 * @param {string[]} names
 * @returns {Text | null}
 */
export function saveOwn(names) {
    try {
        if (names.length) localStorage.setItem(LIST, JSON.stringify(names));
        else localStorage.removeItem(LIST);
        return null;
    } catch {
        return new Text("problem.storageFull");
    }
}

// The files that a link's edit may hold, by program (readFragment's map): the fifteen's,
// and the one file of any own program, which the learner who opens it may not have yet.
/** @extends {Map<string, string[]>} */
export class LinkFiles extends Map {
    /** @param {string} name */
    get(name) {
        return super.get(name) ?? (isOwn(name) ? [ownPath(name)] : undefined);
    }
}
