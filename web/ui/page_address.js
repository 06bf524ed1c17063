// The page's own addresses: a program's in a memory view's mode, and the page's with none
// chosen, each keeping the language that the address names.
import { languageQuery } from "../i18n/language.js";
import { MODES } from "../run/session.js";

/** @typedef {import("../run/stops.js").Mode} Mode */

// The mode that `name` names (an address's mode=, the mode box's value), if it names one.
/**
 * @param {string | null} name
 * @returns {Mode | undefined}
 */
export function modeNamed(name) {
    return MODES.find((known) => known === name);
}

// The address of the page for program `name` in `mode`: live, the mode a page opens in,
// goes unsaid.
/**
 * @param {string} name
 * @param {Mode} mode
 * @returns {string}
 */
export function programAddress(name, mode) {
    return `?program=${name}${mode === "live" ? "" : `&mode=${mode}`}${languageQuery()}`;
}

// The address of the page with no program chosen.
export function unchosenAddress() {
    return `${location.pathname}${languageQuery().replace("&", "?")}`;
}
