// The list of programs, by subsystem, as links to their own addresses: a click chooses
// the program without leaving the page, and the chosen one is marked for a screen
// reader as the current page. The catalogue names each subsystem's title and each
// program's description by its key in the page's catalogues (i18n/).
import { say } from "../i18n/language.js";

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
        for (const program of subsystem.programs) {
            const item = document.createElement("li");
            const link = document.createElement("a");
            link.href = address(program.name);
            link.dataset.program = program.name;
            const name = document.createElement("strong");
            name.textContent = program.name;
            link.append(name, say(document.createElement("span"), program.shows));
            link.addEventListener("click", (event) => {
                event.preventDefault();
                chosen(program.name);
            });
            item.append(link);
            list.append(item);
        }
        nav.append(heading, list);
    }
}

// Marks `name`'s link as the current one, and each link as `address` gives it.
/**
 * @param {HTMLElement} nav
 * @param {string | undefined} name
 * @param {(name: string) => string} address
 */
export function markPrograms(nav, name, address) {
    for (const link of nav.querySelectorAll("a[data-program]")) {
        if (!(link instanceof HTMLAnchorElement) || link.dataset.program === undefined) continue;
        link.href = address(link.dataset.program);
        if (link.dataset.program === name) link.setAttribute("aria-current", "page");
        else link.removeAttribute("aria-current");
    }
}
