// A Check's table of cases, row by row: each case's verdict, and for one that failed in
// sight, why, with its input, what was expected and what came, side by side, its
// spaces and line ends made visible and the first difference marked.
import { label, say } from "../i18n/language.js";

/** @typedef {import("../run/check.js").Case} Case */
/** @typedef {import("../run/check.js").Verdict} Verdict */

// `text` with its spaces, tabs and line ends made visible, into `pre`, the character
// at `at` marked (past the end, a mark of its end).
/**
 * @param {HTMLElement} pre
 * @param {string} text
 * @param {number} at
 */
function showVisible(pre, text, at) {
    /** @param {string} part */
    const visible = (part) => part.replace(/ /g, "·").replace(/\t/g, "→").replace(/\r/g, "␍").replace(/\n/g, "↵\n");
    if (at < 0) {
        pre.replaceChildren(visible(text));
        return;
    }
    const mark = document.createElement("mark");
    mark.textContent = at < text.length ? visible(text[at]) : "␄";
    pre.replaceChildren(visible(text.slice(0, at)), mark, visible(text.slice(at + 1)));
}

// A new element `tag`, of class `className` if one is given.
/**
 * @template {keyof HTMLElementTagNameMap} K
 * @param {K} tag
 * @param {string} [className]
 * @returns {HTMLElementTagNameMap[K]}
 */
export function make(tag, className) {
    const node = document.createElement(tag);
    if (className) node.className = className;
    return node;
}

// The row of case `number` in a Check's table: its verdict, and for a case not hidden that
// failed, why, with its input, what was expected and what came, side by side.
/**
 * @param {Case} test
 * @param {number} number
 * @param {Verdict} verdict
 * @returns {HTMLTableRowElement}
 */
export function caseRow(test, number, verdict) {
    const row = make("tr", verdict.passed ? "passed" : "failed");
    const head = say(make("th"), test.hidden ? "exercise.hiddenCase" : "exercise.caseNumber", { number });
    head.scope = "row";
    const result = say(make("td", "verdict"), verdict.passed ? "exercise.casePassed" : "exercise.caseFailed");
    const detail = make("td", "detail");
    if (!verdict.passed && !test.hidden) {
        const why = make("p", "why");
        if (verdict.why) say(why, verdict.why);
        detail.append(why);
        const more = verdict.problems.slice(verdict.why?.key === "exercise.memoryError" ? 1 : 0);
        if (more.length) {
            const list = make("ul", "problems");
            list.append(...more.map((problem) => say(make("li"), problem.sentence)));
            detail.append(list);
        }
        const sides = make("div", "sides");
        /** @type {[string, string, number][]} */
        const shown = [
            ["exercise.input", test.input, -1],
            ["exercise.expected", test.expected, verdict.difference],
            ["exercise.actual", verdict.output, verdict.difference],
        ];
        for (const [key, text, at] of shown) {
            const figure = make("figure");
            const caption = say(make("figcaption"), key);
            const pre = make("pre");
            // A long output scrolls: the box takes the focus, so that keys scroll it.
            pre.tabIndex = 0;
            pre.setAttribute("role", "group");
            label(pre, "aria-label", key);
            showVisible(pre, text, at);
            figure.append(caption, pre);
            sides.append(figure);
        }
        detail.append(sides);
    }
    row.append(head, result, detail);
    return row;
}
