// The source view's read-only panel: a file's lines, their numbers' buttons, and the lines marked.
import { label } from "../i18n/language.js";
import { withKorean } from "./korean.js";

/** @typedef {{ file: string, line: number }} Place  a line of a program's file */

// `source` into `code`, a line to each element, each with its number's button.
/**
 * @param {HTMLElement} code
 * @param {string} source
 */
export function appendLines(code, source) {
    source.split("\n").forEach((text, index) => {
        const line = document.createElement("span");
        line.className = "line";
        line.dataset.line = String(index + 1);
        // Its digits are drawn by the style sheet, so that the panel's text stays the file's.
        const number = document.createElement("button");
        number.type = "button";
        number.className = "number";
        number.tabIndex = -1;
        number.dataset.n = String(index + 1);
        label(number, "aria-label", "source.runTo", { line: index + 1 });
        line.append(number, ...withKorean(text));
        code.append(line);
    });
}

// Makes `number` the line number of `code` in the Tab order, if the numbers act (`on`).
/**
 * @param {HTMLElement} code
 * @param {Element | null} number
 * @param {boolean} on
 */
export function rove(code, number, on) {
    for (const other of code.querySelectorAll("button.number[tabindex='0']"))
        if (other instanceof HTMLElement) other.tabIndex = -1;
    if (number instanceof HTMLElement && on) number.tabIndex = 0;
}

// The line numbers as numbersAct() left them (`on`): disabled for a screen reader while
// they do nothing, and out of the Tab order.
/**
 * @param {HTMLElement} code
 * @param {boolean} on
 */
export function drawNumbers(code, on) {
    code.classList.toggle("numbers-act", on);
    for (const number of code.querySelectorAll("button.number")) number.setAttribute("aria-disabled", String(!on));
    rove(code, code.querySelector(".line.next button.number") ?? code.querySelector("button.number"), on);
}

// The arrow keys, Home and End among the line numbers of `code`.
/**
 * @param {HTMLElement} code
 * @param {KeyboardEvent} event
 * @param {boolean} on
 */
export function numberKey(code, event, on) {
    /** @type {HTMLElement[]} */
    const numbers = [...code.querySelectorAll("button.number")].filter((n) => n instanceof HTMLElement);
    const at = numbers.findIndex((number) => number === document.activeElement);
    const to = { ArrowUp: at - 1, ArrowDown: at + 1, Home: 0, End: numbers.length - 1 }[event.key];
    if (at < 0 || to === undefined || !numbers[to]) return;
    event.preventDefault();
    rove(code, numbers[to], on);
    numbers[to].focus();
}

// Marks in `panel` the line about to run and the one that made the last change, as
// `marked` holds them, and brings the first into view; `on` if the numbers act.
/**
 * @param {HTMLElement} panel
 * @param {{ next: Place | null, made: Place | null, shown: Element | null }} marked
 * @param {boolean} on
 */
export function markLines(panel, marked, on) {
    for (const old of panel.querySelectorAll(".line.next, .line.made")) old.classList.remove("next", "made");
    /** @type {(where: Place | null, name: string) => HTMLElement | null} */
    const mark = (where, name) => {
        if (!where || where.file !== panel.dataset.path) return null;
        const line = panel.querySelector(`.line[data-line="${where.line}"]`);
        if (!(line instanceof HTMLElement)) return null;
        line.classList.add(name);
        return line;
    };
    mark(marked.made, "made");
    const next = mark(marked.next, "next");
    // Tab comes to the number of the line about to run, unless the person is among the numbers.
    if (next && on && !panel.contains(document.activeElement)) rove(panel, next.querySelector("button.number"), on);
    // Brought into view within the panel only, without moving the page.
    if (next && marked.shown !== next) {
        marked.shown = next;
        const top = next.offsetTop - panel.offsetTop;
        if (top < panel.scrollTop || top > panel.scrollTop + panel.clientHeight - next.offsetHeight)
            panel.scrollTop = Math.max(0, top - panel.clientHeight / 3);
    }
}
