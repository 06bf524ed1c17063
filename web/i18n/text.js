// The page's texts as values: a Text names a catalogue key and its parameters, so that
// what a worker or a module without the DOM has to say can cross to the page and be
// drawn in the language chosen there, and drawn again when it changes. Plain
// JavaScript: the run worker, the compiler's client and the tests under Node use it.
import en from "./en.js";
import ko from "./ko.js";

/**
 * A catalogue: each key's template, in one language.
 * @typedef {Record<string, string>} Catalogue
 */
/**
 * A Text's parameters by name; a DOM node is put in place as it is (language.js).
 * @typedef {Record<string, string | number | TextLike | { nodeType: number } | null | undefined>} Params
 */
/**
 * A Text as it crosses threads: its key and its parameters.
 * @typedef {{ key: string, params?: Params }} TextLike
 */
/**
 * What the page says: a Text, or a plain string of no catalogue (an engine's words).
 * @typedef {TextLike | string} Message
 */

/** @type {Record<string, Catalogue>} */
export const CATALOGUES = { en, ko };

// A catalogue key with its parameters ({ name: value }, a value a string, a number or
// another Text). Its string is the English text, for logs and the tests under Node; a
// Text sent to another thread arrives as a plain { key, params }, which format() takes.
export class Text {
    /**
     * @param {string} key
     * @param {Params} [params]
     */
    constructor(key, params = {}) {
        this.key = key;
        this.params = params;
    }

    toString() {
        return format(en, this);
    }
}

// An error that says what went wrong as a Text, in `text`; its message is the English.
export class TextError extends Error {
    /** @param {TextLike} text */
    constructor(text) {
        super(String(text));
        this.text = text;
    }
}

// Whether `value` is a Text, or one that crossed threads.
/**
 * @param {unknown} value
 * @returns {value is TextLike}
 */
export function isText(value) {
    return typeof value === "object" && value !== null && "key" in value && typeof value.key === "string";
}

// The names of the placeholders in `template`, in order: "{name}".
/**
 * @param {string} template
 * @returns {string[]}
 */
export function placeholders(template) {
    return [...template.matchAll(/\{(\w+)\}/g)].map((found) => found[1]);
}

// `text` (a Text, or a key with `params`) in `catalogue`: each {name} replaced by its
// parameter, a Text in it formatted too. A key the catalogue lacks is shown as itself,
// so that it is seen and fixed.
/**
 * @param {Catalogue} catalogue
 * @param {TextLike | string} text
 * @param {Params} [params]
 * @returns {string}
 */
export function format(catalogue, text, params = {}) {
    const { key, params: given } = isText(text) ? text : { key: text, params };
    const template = catalogue[key] ?? key;
    return template.replace(/\{(\w+)\}/g, (whole, /** @type {string} */ name) => {
        const value = given?.[name];
        if (value === undefined || value === null) return "";
        return isText(value) ? format(catalogue, value) : String(value);
    });
}
