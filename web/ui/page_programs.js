// The programs the page knows, by name: the fifteen of the catalogue and the learner's
// own, in the program list, the own ones' names kept in the browser.
import { fetchFile } from "../run/site.js";
import { saveEdits } from "./edits.js";
import { isOwn, loadOwn, ownProgram, saveOwn } from "./own_programs.js";
import { addOwn, markPrograms, removeOwn, showPrograms } from "./program_list.js";

/** @typedef {import("../run/site.js").Program} Program */

/** @extends {Map<string, Program>} */
export class PagePrograms extends Map {
    // `nav` is the program list, `ownList` its list of own programs (#own-list);
    // `address(name)` is a program's link, and `pick(name)` hears of a click.
    /**
     * @param {HTMLElement} nav
     * @param {HTMLElement} ownList
     * @param {(name: string) => string} address
     * @param {(name: string) => void} pick
     */
    constructor(nav, ownList, address, pick) {
        super();
        this.nav = nav;
        this.ownList = ownList;
        this.address = address;
        this.pick = pick;
    }

    // Fetches the catalogue and lists its programs, then the learner's own as kept.
    async load() {
        /** @type {import("../run/site.js").Catalogue} */
        const catalogue = await (await fetchFile("programs.json")).json();
        for (const program of catalogue.subsystems.flatMap((subsystem) => subsystem.programs))
            this.set(program.name, program);
        showPrograms(this.nav, catalogue.subsystems, this.address, this.pick);
        for (const name of loadOwn()) {
            this.set(name, ownProgram(name));
            addOwn(this.ownList, name, this.address, this.pick);
        }
    }

    // Marks `chosen` as the program chosen, or none, and gives each link its address anew
    // (the mode or the language in it may have changed).
    /** @param {string | undefined} chosen */
    mark(chosen) {
        markPrograms(this.nav, chosen, this.address);
    }

    // Makes `name` one of the learner's own programs, in the list (`chosen` still marked)
    // and in the browser's storage: null, or what kept it from being kept.
    /**
     * @param {string} name
     * @param {string | undefined} chosen
     */
    keepOwn(name, chosen) {
        this.set(name, ownProgram(name));
        addOwn(this.ownList, name, this.address, this.pick);
        this.mark(chosen);
        return saveOwn([...this.keys()].filter(isOwn));
    }

    // Takes own program `name` out of the list and out of the browser, its text too.
    /** @param {string} name */
    dropOwn(name) {
        this.delete(name);
        removeOwn(this.ownList, name);
        saveEdits(name, null);
        saveOwn([...this.keys()].filter(isOwn));
    }
}
