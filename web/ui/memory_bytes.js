// An object of the memory view as its bytes in hex: a variable's in memory order, or a
// heap block's that no pointer types.
import { t } from "../i18n/language.js";
import { element, markClasses, placed, text } from "./memory_nodes.js";

/** @typedef {import("../trace/describe.js").ByteStrip} ByteStrip */
/** @typedef {import("./memory_cells.js").RawValue} RawValue */

/**
 * A variable as its bytes in memory order, in hex: one strip, each scalar's or char's
 * bytes together, padding marked, and each matrix row's start marked with its index.
 * @param {ByteStrip} strip
 * @returns {HTMLElement}
 */
export function byteStrip(strip) {
    const box = element("div", "byte-strip");
    box.setAttribute("role", "group");
    box.setAttribute("aria-label", text(strip.label));
    for (const group of strip.groups) {
        if (group.row !== undefined) box.append(element("span", "row-start", `[${group.row}]`));
        const leaf = element("span", group.padding ? "leaf padding" : "leaf");
        leaf.setAttribute("role", "group");
        // A record's own padding has no path before the word.
        leaf.setAttribute("aria-label", text(group.label).trim());
        for (const b of group.cells) {
            const cell = element("span", `cell byte${markClasses(b)}${group.padding ? " padding" : ""}`, b.text);
            cell.title = b.set ? `+${b.offset}` : t("memory.offsetNotSet", { offset: `+${b.offset}` });
            leaf.append(cell);
        }
        box.append(leaf);
    }
    return box;
}

/**
 * A heap block that no pointer types, as its bytes in hex, 16 to a row.
 * @param {RawValue} value
 * @returns {HTMLElement}
 */
export function rawStrip(value) {
    const strip = element("div", "byte-strip raw");
    strip.setAttribute("role", "group");
    strip.setAttribute("aria-label", text(value.label));
    value.cells.forEach((b, k) => {
        const cell = element("span", `cell byte${markClasses(b)}`, b.byte.toString(16).padStart(2, "0"));
        cell.title = b.set ? `+${k}` : t("memory.offsetNotSet", { offset: `+${k}` });
        strip.append(placed(cell, b));
    });
    return strip;
}
