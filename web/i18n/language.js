// The page's language, Korean or English, and its texts drawn from that catalogue. The
// language is a link's lang= if it names one, else the one last chosen in this browser,
// else the first of the browser's languages that the page has, else English. Every
// element whose text comes from a catalogue names its key (data-i18n, and
// data-i18n-ATTRIBUTE for an attribute), so that a switch draws them all again at once;
// what is drawn from a run's state (the memory view) is drawn again by its owner,
// which hears of the switch. The programs' own texts stay as they are: they are Korean
// whatever the page's language, and say so with lang="ko" where they are shown.
import { CATALOGUES, format, isText } from "./text.js";

/** @typedef {import("./text.js").Params} Params */
/** @typedef {import("./text.js").TextLike} TextLike */
/** @typedef {import("./text.js").Message} Message */

const STORE = "fixed-data-console:lang";
const ATTRIBUTES = ["aria-label", "title"]; // the attributes that catalogue texts fill

// The language of a link, of the browser's storage, or of the browser.
/** @returns {string} */
function initial() {
    const linked = new URLSearchParams(location.search).get("lang");
    if (linked !== null && linked in CATALOGUES) {
        keep(linked);
        return linked;
    }
    /** @type {string | null} */
    let kept = null;
    try {
        kept = localStorage.getItem(STORE);
    } catch {
        // a browser that keeps nothing for this page: the browser's languages decide
    }
    if (kept !== null && kept in CATALOGUES) return kept;
    const asked = (navigator.languages?.length ? navigator.languages : [navigator.language ?? "en"]).map(
        (tag) => tag.toLowerCase().split("-")[0],
    );
    return asked.find((tag) => tag in CATALOGUES) ?? "en";
}

// Keeps `language` as the person's choice, if the browser lets the page keep anything.
/** @param {string} language */
function keep(language) {
    try {
        localStorage.setItem(STORE, language);
    } catch {
        // the choice then lasts while the page is open, or while the link says it
    }
}

let language = initial();
/** @type {Set<(language: string) => void>} */
const listeners = new Set();
// What each element says, kept for a switch of language: its Text (null once emptied),
// the elements that a static text puts in its placeholders, its attributes' Texts.
/** @type {WeakMap<HTMLElement, TextLike | null>} */
const texts = new WeakMap();
/** @type {WeakMap<HTMLElement, Record<string, Element>>} */
const staticNodes = new WeakMap();
/** @type {WeakMap<Element, Record<string, TextLike>>} */
const attributeTexts = new WeakMap();

// The page's language: "ko" or "en".
/** @returns {string} */
export function currentLanguage() {
    return language;
}

// `text` (a key with `params`, or a Text) as a string in the page's language.
/**
 * @param {TextLike | string} text
 * @param {Params} [params]
 * @returns {string}
 */
export function t(text, params = {}) {
    return format(CATALOGUES[language], text, params);
}

// Fills `node` with its Text: its template's placeholders replaced by their values,
// a DOM node among them put in place as it is.
/** @param {HTMLElement} node */
function draw(node) {
    const { key, params = {} } = texts.get(node) ?? { key: node.dataset.i18n ?? "" };
    /** @type {Params} */
    const nodes = { ...staticNodes.get(node), ...params };
    const template = CATALOGUES[language][key] ?? key;
    if (!Object.values(nodes).some((value) => value instanceof Node)) {
        node.textContent = t(key, params);
        return;
    }
    const parts = template.split(/\{(\w+)\}/);
    node.replaceChildren(
        ...parts.map((part, i) => {
            if (i % 2 === 0) return part;
            const value = nodes[part];
            return value instanceof Node ? value : isText(value) ? t(value) : String(value ?? "");
        }),
    );
}

// Gives `node` the text of `text`, a key with `params` or a Text, and keeps it so that
// a switch of language draws it again; null or "" empties it. Returns `node`.
/**
 * @template {HTMLElement} E
 * @param {E} node
 * @param {TextLike | string | null} text
 * @param {Params} [params]
 * @returns {E}
 */
export function say(node, text, params = {}) {
    if (text === null || text === "") {
        texts.set(node, null);
        delete node.dataset.i18n;
        node.textContent = "";
        return node;
    }
    const said = isText(text) ? text : { key: text, params };
    texts.set(node, said);
    node.dataset.i18n = said.key;
    draw(node);
    return node;
}

// Gives `node` a message that may be a Text (said as say() does) or a plain string of
// no catalogue (an engine's own error, shown as it is).
/**
 * @template {HTMLElement} E
 * @param {E} node
 * @param {Message | null | undefined} message
 * @returns {E}
 */
export function sayMessage(node, message) {
    if (isText(message)) return say(node, message);
    say(node, null);
    node.textContent = message ?? "";
    return node;
}

// The text of `error` for the page: its Text if it has one, else its message.
/**
 * @param {unknown} error
 * @returns {Message}
 */
export function errorMessage(error) {
    const { text, message } = /** @type {{ text?: unknown, message?: unknown }} */ (error ?? {});
    return isText(text) ? text : String(message ?? error);
}

// Gives `node`'s attribute `name` the text of `text` (a key with `params`, or a Text),
// kept for a switch of language as say() keeps a text.
/**
 * @template {Element} E
 * @param {E} node
 * @param {string} name
 * @param {TextLike | string} text
 * @param {Params} [params]
 * @returns {E}
 */
export function label(node, name, text, params = {}) {
    const said = isText(text) ? text : { key: text, params };
    attributeTexts.set(node, { ...attributeTexts.get(node), [name]: said });
    node.setAttribute(`data-i18n-${name}`, said.key);
    node.setAttribute(name, t(said));
    return node;
}

// Draws every catalogue text under `root` in the page's language.
/** @param {ParentNode} root */
function apply(root) {
    for (const node of root.querySelectorAll("[data-i18n]")) {
        if (!(node instanceof HTMLElement)) continue;
        // A static text's elements ("<code data-i18n-param=nul>") are its parameters.
        if (!staticNodes.has(node) && !texts.has(node))
            staticNodes.set(
                node,
                Object.fromEntries(
                    [...node.querySelectorAll("[data-i18n-param]")].map((child) => [
                        child.getAttribute("data-i18n-param") ?? "",
                        child,
                    ]),
                ),
            );
        draw(node);
    }
    for (const name of ATTRIBUTES)
        for (const node of root.querySelectorAll(`[data-i18n-${name}]`))
            node.setAttribute(
                name,
                t(attributeTexts.get(node)?.[name] ?? node.getAttribute(`data-i18n-${name}`) ?? ""),
            );
    document.documentElement.lang = language;
    // The switch's own buttons: the code editor marks its text with a data-language too.
    for (const button of document.querySelectorAll("#language [data-language]"))
        button.setAttribute("aria-pressed", String(button.getAttribute("data-language") === language));
}

// Calls `listener(language)` after each switch of language, until the function
// returned is called.
/**
 * @param {(language: string) => void} listener
 * @returns {() => void}
 */
export function onLanguage(listener) {
    listeners.add(listener);
    return () => void listeners.delete(listener);
}

// Switches the page to `next` at once, keeps the choice, and puts it in the address if
// the address names a language, so that a reload keeps it too.
/** @param {string} next */
export function setLanguage(next) {
    if (!(next in CATALOGUES) || next === language) return;
    language = next;
    keep(next);
    const query = new URLSearchParams(location.search);
    if (query.has("lang")) {
        query.set("lang", next);
        history.replaceState(history.state, "", `?${query}${location.hash}`);
    }
    apply(document);
    for (const listener of listeners) listener(next);
}

// The address's lang= to carry into the page's own links: "&lang=ko", or "" if the
// address names none.
/** @returns {string} */
export function languageQuery() {
    return new URLSearchParams(location.search).has("lang") ? `&lang=${language}` : "";
}

// Draws the page's own texts and wires the switch: each [data-language] button of it chooses
// its language.
export function startLanguage() {
    for (const button of document.querySelectorAll("#language [data-language]"))
        button.addEventListener("click", () => setLanguage(button.getAttribute("data-language") ?? ""));
    apply(document);
}
