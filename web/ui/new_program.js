// The New program form above the list: it asks for a file's name, says in the form why
// a name is refused, and makes a free one an own program that opens with the cursor in main.
import { say } from "../i18n/language.js";
import { Text } from "../i18n/text.js";
import { ownName, ownPath, starterCursor } from "./own_programs.js";
import { element } from "./page_element.js";
import { problem } from "./page_status.js";

/** @typedef {import("../i18n/text.js").Message} Message */
/**
 * What the form works with: the source view and the edit panel that the new program
 * opens in, the program chosen, whether a name is a program's already, how a name is
 * kept as an own program (null, or what kept it from being kept), and how a program is
 * chosen from the list.
 * @typedef {object} NewProgramParts
 * @property {import("./source_view.js").SourceView} sourceView
 * @property {import("./edit_panel.js").EditPanel} editPanel
 * @property {() => import("../run/site.js").Program | null} current
 * @property {(name: string) => boolean} taken
 * @property {(name: string) => Message | null} keep
 * @property {(name: string) => Promise<void>} pick
 */

export class NewProgramForm {
    /** @param {NewProgramParts} parts */
    constructor(parts) {
        this.parts = parts;
        this.button = element("new-program", HTMLButtonElement);
        this.form = element("new-form", HTMLFormElement);
        this.name = element("new-name", HTMLInputElement);
        this.refused = element("new-refused", HTMLElement);
        this.button.addEventListener("click", () => this.ask(this.button.getAttribute("aria-expanded") !== "true"));
        element("new-cancel", HTMLButtonElement).addEventListener("click", () => this.ask(false));
        this.form.addEventListener("keydown", (event) => {
            if (event.key === "Escape") this.ask(false);
        });
        this.form.addEventListener("submit", (event) => {
            event.preventDefault();
            this.make();
        });
    }

    // The form shown (`open`) or put away, the focus in it or back on its button.
    /** @param {boolean} open */
    ask(open) {
        this.form.hidden = !open;
        this.button.setAttribute("aria-expanded", String(open));
        say(this.refused, null);
        this.refused.hidden = true;
        (open ? this.name : this.button).focus();
    }

    // The focus on New program, where a learner who has just deleted one starts again.
    focus() {
        this.button.focus();
    }

    // Makes the program that the form names. A name refused says why, in the form; a name
    // taken is not written over.
    make() {
        const asked = ownName(this.name.value);
        const refused =
            "refused" in asked
                ? asked.refused
                : this.parts.taken(asked.name)
                  ? new Text("own.exists", { name: asked.name })
                  : null;
        if (refused || !("name" in asked)) {
            say(this.refused, refused);
            this.refused.hidden = false;
            return;
        }
        const made = asked.name;
        const unkept = this.parts.keep(made);
        this.name.value = "";
        this.ask(false);
        const path = ownPath(made);
        // the learner writes next, in main
        this.parts.pick(made).then(() => {
            if (unkept) problem(unkept);
            const { line, column } = starterCursor(path);
            if (this.parts.current()?.name === made)
                this.parts.editPanel.showEditor(this.parts.sourceView.goTo(path, line, column));
        });
    }
}
