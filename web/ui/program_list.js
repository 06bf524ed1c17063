// The list of programs, by subsystem, as links to their own addresses: a click chooses
// the program without leaving the page, and the chosen one is marked for a screen
// reader as the current page. The catalogue names each subsystem's title and each
// program's description by its key in the page's catalogues (i18n/). The learner's own
// programs come first, in a list of their own (#own-list).
import { say } from "../i18n/language.js";
import { ownLanguage } from "./own_programs.js";

/** @typedef {import("../run/site.js").Program} Program */

// Fills `nav` with the catalogue's `subsystems`; `address(name)` is a program's link,
// `chosen(name)` hears of a click.
/**
 * @param {HTMLElement} nav
 * @param {{ title: string, programs: Program[] }[]} subsystems
 * @param {(name: string) => string} address
 * @param {(name: string) => void} chosen
 */
export function showPrograms(nav, subsystems, address, chosen) {
    for (const subsystem of subsystems) {
        const heading = document.createElement("h2");
        say(heading, subsystem.title);
        const list = document.createElement("ul");
        for (const program of subsystem.programs)
            list.append(programItem(program.name, program.shows, {}, address, chosen));
        nav.append(heading, list);
    }
}

// An item of the list: a link to program `name`, which shows `shows` with `params`.
/**
 * @param {string} name
 * @param {string} shows
 * @param {import("../i18n/text.js").Params} params
 * @param {(name: string) => string} address
 * @param {(name: string) => void} chosen
 * @returns {HTMLLIElement}
 */
function programItem(name, shows, params, address, chosen) {
    const item = document.createElement("li");
    const link = document.createElement("a");
    link.href = address(name);
    link.dataset.program = name;
    const strong = document.createElement("strong");
    strong.textContent = name;
    link.append(strong, say(document.createElement("span"), shows, params));
    link.addEventListener("click", (event) => {
        event.preventDefault();
        chosen(name);
    });
    item.append(link);
    return item;
}

// Adds own program `name` to `list` (#own-list), in the order of names.
/**
 * @param {HTMLElement} list
 * @param {string} name
 * @param {(name: string) => string} address
 * @param {(name: string) => void} chosen
 */
export function addOwn(list, name, address, chosen) {
    const item = programItem(name, "own.shows", { language: ownLanguage(name) }, address, chosen);
    const after = [...list.children].find((other) => (other.querySelector("a")?.dataset.program ?? "") > name);
    list.insertBefore(item, after ?? null);
}

// Takes own program `name` out of `list`.
/**
 * @param {HTMLElement} list
 * @param {string} name
 */
export function removeOwn(list, name) {
    for (const link of list.querySelectorAll("a[data-program]"))
        if (link instanceof HTMLElement && link.dataset.program === name) link.closest("li")?.remove();
}

// Marks `name`'s link as the current one, and each link as `address` gives it; the list
// says whether a program is chosen (data-chosen), which its layout follows.
/**
 * @param {HTMLElement} nav
 * @param {string | undefined} name
 * @param {(name: string) => string} address
 */
export function markPrograms(nav, name, address) {
    nav.toggleAttribute("data-chosen", name !== undefined);
    for (const link of nav.querySelectorAll("a[data-program]")) {
        if (!(link instanceof HTMLAnchorElement) || link.dataset.program === undefined) continue;
        link.href = address(link.dataset.program);
        if (link.dataset.program === name) link.setAttribute("aria-current", "page");
        else link.removeAttribute("aria-current");
    }
}
