// The memory view's elements and their marks: a node, a label in the page's language, a
// cell's classes, Korean, an object's place, and a fold that opens and closes.
import { isText } from "../i18n/text.js";
import { t } from "../i18n/language.js";

/** @typedef {import("../trace/describe.js").Label} Label */
/** @typedef {import("../trace/describe.js").Switch} Switch */
/** @typedef {import("./memory_cells.js").Marks} Marks */
/** @typedef {import("./memory_cells.js").Place} Place */

/**
 * A new element: tag.class, with text or children.
 * @template {keyof HTMLElementTagNameMap} K
 * @param {K} tag
 * @param {string} [className]
 * @param {string | (Node|string)[]} [content]
 * @returns {HTMLElementTagNameMap[K]}
 */
export function element(tag, className, content) {
    const node = document.createElement(tag);
    if (className) node.className = className;
    if (typeof content === "string") node.textContent = content;
    else if (content) node.append(...content);
    return node;
}

/**
 * A label of the model as a string in the page's language.
 * @param {Label} label
 * @returns {string}
 */
export function text(label) {
    if (Array.isArray(label)) return label.map(text).join("");
    return isText(label) ? t(label) : String(label ?? "");
}

/**
 * The classes that a value's cell takes from its marks: a store of the value already
 * there is drawn more quietly than a change.
 * @param {Marks} value
 * @returns {string}
 */
export function markClasses(value) {
    return `${value.set ? "" : " unset"}${value.changed ? " changed" : value.wrote ? " wrote" : ""}`;
}

const HANGUL = /[\u1100-\u11ff\u3130-\u318f\uac00-\ud7a3]/u;

/**
 * Marks `node` as Korean if `content` has Hangul, so that a screen reader reads it so.
 * @template {HTMLElement} N
 * @param {N} node
 * @param {string} content
 * @returns {N}
 */
export function language(node, content) {
    if (HANGUL.test(content)) node.lang = "ko";
    return node;
}

/**
 * Tags `node` with where its object lies in memory, for the links of pointers to it.
 * @template {HTMLElement} N
 * @param {N} node
 * @param {Place} value
 * @returns {N}
 */
export function placed(node, value) {
    if (value.address !== undefined) {
        node.dataset.address = String(value.address);
        node.dataset.size = String(value.size ?? 1);
    }
    return node;
}

/**
 * A button that opens and closes `content()` under `label`, kept open across steps by
 * its key (the view keeps what the person opened).
 * @param {Switch & { label: Label }} fold
 * @param {() => HTMLElement} content
 * @returns {HTMLElement}
 */
export function disclosure({ key, open, label }, content) {
    const button = element("button", "disclose", text(label));
    button.type = "button";
    button.dataset.toggle = key;
    button.setAttribute("aria-expanded", String(open));
    return element("span", "disclosure", [button, ...(open ? [content()] : [])]);
}
