// A printf or scanf format read as the C library reads it: its conversions that take an
// argument, in order, and what each argument must be (printf's bytes, scanf's pointer
// type and the bytes stored through it), as wasm32 passes them. No DOM, no memory.

/**
 * A conversion of a format that takes an argument: its text (`%5d`), its letter, its
 * length modifier, its width (0 for none), and for scanf whether `*` suppresses it.
 * @typedef {{ text: string, letter: string, length: string, width: number, skip: boolean }} Conversion
 */

// What a scanf conversion stores through its pointer: its type, as C++ writes the
// pointer to it, and its bytes, by letter and length modifier (wasm32: a long is 4 bytes).
/** @type {Record<string, Record<string, [string, number]>>} */
const STORES = {
    d: { hh: ["signed char *", 1], h: ["short *", 2], "": ["int *", 4], l: ["long *", 4], ll: ["long long *", 8] },
    u: {
        hh: ["unsigned char *", 1],
        h: ["unsigned short *", 2],
        "": ["unsigned int *", 4],
        l: ["unsigned long *", 4],
        ll: ["unsigned long long *", 8],
    },
    f: { "": ["float *", 4], l: ["double *", 8], L: ["long double *", 16] },
};
const SAME = { i: "d", n: "d", o: "u", x: "u", X: "u", e: "f", g: "f", a: "f", E: "f", G: "f", F: "f", A: "f" };

// The conversions of the format `text` that take an argument, in order, with `*` in
// printf's width or precision as an int of its own (letter "*"). Null for a format that
// numbers its arguments (`%1$d`), which is not read here.
/**
 * @param {string} text
 * @param {boolean} scan
 * @returns {Conversion[] | null}
 */
export function conversions(text, scan) {
    /** @type {Conversion[]} */
    const found = [];
    const pattern = scan
        ? /%(\*?)(\d*)(m?)(hh|h|ll|l|j|z|t|L|q)?(\[\^?\]?[^\]]*\]|[a-zA-Z%])/y
        : /%([-+ #0']*)(\*|\d*)(?:\.(\*|\d*))?(hh|h|ll|l|j|z|t|L|q)?([a-zA-Z%])/y;
    for (let at = text.indexOf("%"); at >= 0; at = text.indexOf("%", at)) {
        pattern.lastIndex = at;
        const m = pattern.exec(text);
        if (!m) return null;
        at = pattern.lastIndex;
        const letter = m[5][0];
        if (letter === "%") continue;
        const length = m[4] === "j" || m[4] === "q" ? "ll" : m[4] === "z" || m[4] === "t" ? "l" : (m[4] ?? "");
        if (scan) {
            found.push({ text: m[0], letter, length, width: Number(m[2]) || 0, skip: m[1] === "*" });
            continue;
        }
        for (const star of [m[2], m[3]])
            if (star === "*") found.push({ text: m[0], letter: "*", length: "", width: 0, skip: false });
        if (letter !== "m") found.push({ text: m[0], letter, length, width: 0, skip: false });
    }
    return found;
}

// The bytes of printf's argument for `conversion`, as wasm32 passes it: an int or a
// pointer 4, a long long 8, a double 8, a long double 16.
/** @param {Conversion} conversion */
export function argumentSize({ letter, length }) {
    if (/[feEgGaA]/.test(letter)) return length === "L" ? 16 : 8;
    if (/[diouxX]/.test(letter) && length === "ll") return 8;
    return 4;
}

// What scanf's `conversion` stores through its pointer: [its pointer type, its bytes].
/**
 * @param {Conversion} conversion
 * @returns {[string, number] | null}
 */
export function storedBy({ letter, length, width }) {
    if (letter === "c") return ["char *", Math.max(width, 1)];
    if (letter === "s" || letter === "[") return ["char *", 1];
    if (letter === "p") return ["void **", 4];
    const row = STORES[/** @type {Record<string, string>} */ (SAME)[letter] ?? letter];
    return row?.[length] ?? row?.[""] ?? null;
}
