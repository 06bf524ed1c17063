// The memory view's panels of what lies outside the frames, drawn from describe.js's
// model: the globals, the heap's blocks (and, at the end, those never freed), and the
// strings in constant data that pointers reach; each only if it has something.
import { t } from "../i18n/language.js";
import { element, entry, language, text } from "./memory_cells.js";

/** @typedef {import("../trace/describe.js").StepModel} StepModel */

/**
 * A panel of the view: a section headed `title`, named `label` for a screen reader.
 * @param {string} className
 * @param {string} title
 * @param {string} label
 * @param {...HTMLElement} content
 * @returns {HTMLElement}
 */
export function section(className, title, label, ...content) {
    const box = element("section", className, [element("h3", "", title), ...content]);
    box.setAttribute("aria-label", label);
    return box;
}

/**
 * The panels of the store of `model`.
 * @param {StepModel} model
 * @returns {HTMLElement[]}
 */
export function storePanels({ globals, heap, leaks, constants }) {
    const panels = [];
    if (globals.length) {
        const list = element("dl", "vars");
        for (const g of globals) list.append(...entry(g));
        panels.push(section("frame store", t("memory.globals"), t("memory.globalsLabel"), list));
    }
    if (heap.length) {
        const list = element("dl", "vars");
        for (const block of heap) list.append(...entry(block));
        const box = section("frame store heap", t("memory.heap"), t("memory.heapLabel"), list);
        if (leaks.length)
            box.append(
                element("p", "note", t("memory.neverFreed")),
                element(
                    "ul",
                    "leaks",
                    leaks.map((leak) => element("li", "", text(leak))),
                ),
            );
        panels.push(box);
    }
    if (constants.length) {
        const list = element("dl", "vars");
        // A string's text is the program's own, Korean whatever the page's language.
        for (const c of constants) list.append(...entry(c, language(element("code", "", text(c.term)), text(c.term))));
        panels.push(section("frame store", t("memory.constants"), t("memory.constantsLabel"), list));
    }
    return panels;
}
