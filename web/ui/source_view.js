// The source view: the chosen program's files as tabs (the ARIA tabs pattern: one tab
// in the Tab order, the arrow keys, Home and End move among them), the file shown with
// a line to each element so that the memory view can mark the lines it runs, and in its
// place, while the person edits, the code editor on the same file, which keeps each
// file's undo as the person moves among them. While a run can be steered, each line's
// number is a button that runs it to that line; one number is in the Tab order, and
// the arrow keys, Home and End move among them.
import { createEditor } from "./code_editor.js";
import { errorMessage, label, t } from "../i18n/language.js";
import { appendLines, drawNumbers, markLines, numberKey } from "./source_lines.js";

/** @typedef {import("./edits.js").Edits} Edits */
/** @typedef {import("@codemirror/state").EditorState} EditorState */
/** @typedef {Awaited<ReturnType<typeof createEditor>>} Editor */
/** @typedef {import("./source_lines.js").Place} Place */
/**
 * The editor's state of a file: its path, its state, and the marks it was last drawn with.
 * @typedef {{ path: string, state: EditorState, marked: string | null }} EditorFile
 */
/**
 * @typedef {object} SourceParts
 * @property {HTMLElement} files  the tab list
 * @property {HTMLElement} code  the read-only panel
 * @property {HTMLElement} editor  the editor's box
 */
/**
 * @typedef {object} SourceHooks
 * @property {(path: string) => Promise<string>} shippedText
 * @property {(path: string, text: string) => void} changed
 * @property {(message: import("../i18n/text.js").Message) => void} problem
 * @property {(path: string, line: number) => void} [runTo]
 */

export class SourceView {
    // `parts`: { files (the tab list), code (the read-only panel), editor (its box) };
    // `shippedText(path)` promises a file as it ships; `changed(path, text)` hears of
    // each edit; `problem(message)` says what went wrong; `runTo(path, line)` runs the
    // program to a line whose number is pressed.
    /**
     * @param {SourceParts} parts
     * @param {SourceHooks} hooks
     */
    constructor(parts, { shippedText, changed, problem, runTo = () => {} }) {
        this.parts = parts;
        this.shippedText = shippedText;
        this.changed = changed;
        this.problem = problem;
        this.runTo = runTo;
        this.numbersOn = false; // the line numbers run to their line
        this.editing = false; // the editor is shown in place of the panel
        /** @type {Editor | null} */
        this.editor = null; // the code editor, made on first use, for every file
        /** @type {Promise<Editor> | null} */
        this.editorMade = null; // its promise
        // The editor's state of each file opened in it, by path: kept while the person
        // moves among the files, so that undo goes on.
        /** @type {Map<string, EditorFile>} */
        this.files = new Map();
        /** @type {EditorFile | null} */
        this.inEditor = null; // the entry of `files` that the editor shows
        /** @type {number | null} */
        this.revealed = null; // the line last brought into view in the editor
        /** @type {string | null} */
        this.program = null; // the chosen program's name
        this.edits = {}; // the chosen program's edits, { path: text }
        // The file that the person chose last: the tab that Edit opens, whichever file
        // the memory view has followed the run into since.
        /** @type {string | null} */
        this.chosenPath = null;
        // The lines marked: the one about to run and the one that made the last change,
        // and the line element last brought into view.
        /** @type {{ next: Place | null, made: Place | null, shown: Element | null }} */
        this.marked = { next: null, made: null, shown: null };
        parts.files.addEventListener("keydown", (event) => {
            const tabs = this.tabs();
            const at = tabs.findIndex((tab) => tab === document.activeElement);
            const to = { ArrowLeft: at - 1, ArrowRight: at + 1, Home: 0, End: tabs.length - 1 }[event.key];
            if (at < 0 || to === undefined) return;
            event.preventDefault();
            this.select(tabs[(to + tabs.length) % tabs.length], true);
        });
        parts.code.addEventListener("click", (event) => {
            const number = event.target instanceof Element ? event.target.closest("button.number") : null;
            if (number instanceof HTMLElement && this.numbersOn && parts.code.dataset.path)
                this.runTo(parts.code.dataset.path, Number(number.dataset.n));
        });
        parts.code.addEventListener("keydown", (event) => numberKey(parts.code, event, this.numbersOn));
    }

    // Whether the line numbers run to their line from now on (`on`), or do nothing.
    /** @param {boolean} on */
    numbersAct(on) {
        if (this.numbersOn === on) return;
        this.numbersOn = on;
        this.drawNumbers();
    }

    drawNumbers() {
        drawNumbers(this.parts.code, this.numbersOn);
    }

    /** @type {Edits} */
    #edits = {};

    get edits() {
        return this.#edits;
    }

    // Other edits put in place (a program's, a link's, none on Reset) start the editor's
    // files afresh from them.
    set edits(edits) {
        if (JSON.stringify(edits) !== JSON.stringify(this.#edits)) this.files = new Map();
        this.#edits = edits;
        this.markTabs();
    }

    /** @returns {HTMLButtonElement[]} */
    tabs() {
        return [...this.parts.files.querySelectorAll("[role=tab]")].filter((tab) => tab instanceof HTMLButtonElement);
    }

    // The tab of the file shown.
    /** @returns {HTMLButtonElement | null} */
    selectedTab() {
        return this.tabs().find((tab) => tab.getAttribute("aria-selected") === "true") ?? null;
    }

    // The path of the file shown, or null.
    get shownPath() {
        return this.selectedTab()?.dataset.path ?? null;
    }

    // The text of a file of the chosen program: as edited, or as it ships.
    /**
     * @param {string} path
     * @returns {Promise<string>}
     */
    async text(path) {
        return this.edits[path] ?? this.shippedText(path);
    }

    // Shows program `name`'s files, `paths` (its source first), with its `edits`: on its
    // first edited file, else on its source.
    /**
     * @param {string} name
     * @param {string[]} paths
     * @param {Edits} edits
     * @returns {Promise<void>}
     */
    open(name, paths, edits) {
        if (name !== this.program) this.files = new Map();
        this.program = name;
        this.edits = edits;
        this.chosenPath = null;
        const files = this.parts.files;
        files.replaceChildren();
        paths.forEach((path, index) => {
            const tab = document.createElement("button");
            tab.type = "button";
            tab.id = `file-${index}`;
            tab.setAttribute("role", "tab");
            tab.setAttribute("aria-controls", "code");
            tab.dataset.path = path;
            tab.textContent = path.split("/").pop() ?? path;
            tab.addEventListener("click", () => this.select(tab, false));
            files.append(tab);
        });
        this.markTabs();
        const tabs = this.tabs();
        return this.select(tabs.find((tab) => (tab.dataset.path ?? "") in edits) ?? tabs[0], false);
    }

    // Marks the tab of each edited file: a dot for the eye, "edited" in its name.
    markTabs() {
        for (const tab of this.tabs()) {
            const edited = (tab.dataset.path ?? "") in this.#edits;
            tab.classList.toggle("edited", edited);
            if (edited) {
                label(tab, "aria-label", "source.editedTab", { name: tab.textContent });
            } else {
                tab.removeAttribute("aria-label");
                tab.removeAttribute("data-i18n-aria-label");
            }
        }
    }

    // Shows the file of `tab`; `chosen` if the person chose it.
    /**
     * @param {HTMLButtonElement} tab
     * @param {boolean} focus
     * @param {boolean} [chosen]
     */
    async select(tab, focus, chosen = true) {
        const path = tab.dataset.path ?? "";
        if (chosen) this.chosenPath = path;
        for (const other of this.tabs()) {
            other.setAttribute("aria-selected", String(other === tab));
            other.tabIndex = other === tab ? 0 : -1;
        }
        if (focus) tab.focus();
        const panel = this.parts.code;
        panel.setAttribute("aria-labelledby", tab.id);
        const code = document.createElement("code");
        try {
            appendLines(code, await this.text(path));
        } catch (error) {
            this.problem(errorMessage(error));
        }
        panel.replaceChildren(code);
        panel.dataset.path = path;
        this.drawNumbers();
        this.marked.shown = null;
        if (this.editing) await this.openEditor(path);
        this.drawMarks();
    }

    // Brings the tab of `path` forward, if the program has that file and it is not shown;
    // `chosen` if the person asked for it, not the run's following.
    /**
     * @param {string} path
     * @param {boolean} [chosen]
     */
    async show(path, chosen = true) {
        const tab = this.tabs().find((t) => t.dataset.path === path);
        if (tab && tab !== this.selectedTab()) await this.select(tab, false, chosen);
    }

    // Draws the file shown again, as edited now.
    redraw() {
        const tab = this.selectedTab();
        return tab ? this.select(tab, false, false) : undefined;
    }

    // Marks `line` of `file` as next and `made` as the changing line; with `follow`, a
    // step in another file brings that file's tab forward.
    /**
     * @param {string} file
     * @param {number} line
     * @param {Place | null} made
     * @param {boolean} follow
     */
    mark(file, line, made, follow) {
        this.marked.next = { file, line };
        this.marked.made = made;
        this.drawMarks();
        if (follow) this.show(file, false); // marks the lines again once the file is shown
    }

    clearMarks() {
        this.marked.next = this.marked.made = null;
        this.drawMarks();
    }

    drawMarks() {
        markLines(this.parts.code, this.marked, this.numbersOn);
        this.drawEditorMarks();
    }

    // The marks of drawMarks() in the editor, on the file it shows.
    drawEditorMarks() {
        const entry = this.inEditor;
        if (!this.editor || !entry) return;
        const line = (/** @type {Place | null} */ where) => (where?.file === entry.path ? where.line : null);
        const next = line(this.marked.next);
        const made = line(this.marked.made);
        if (entry.marked !== `${next}:${made}`) {
            entry.marked = `${next}:${made}`;
            this.editor.mark(next, made);
        }
        if (next && this.editing && this.revealed !== next) {
            this.revealed = next;
            this.editor.reveal(next);
        }
    }

    // The editor in place of the panel (`on`), or the panel again, showing the edits.
    /** @param {boolean} on */
    async setEditing(on) {
        this.editing = on;
        this.parts.code.hidden = on;
        this.parts.editor.hidden = !on;
        if (on) {
            this.revealed = null; // the box was hidden: the line is brought into view again
            // The editor opens on the file the person chose, not one the run was followed into.
            if (this.chosenPath && this.shownPath !== this.chosenPath) await this.show(this.chosenPath);
            else if (this.shownPath) {
                await this.openEditor(this.shownPath);
                this.drawMarks();
            }
        } else {
            await this.redraw();
        }
    }

    // Names the editor's file again, in the page's language now.
    relabel() {
        this.editor?.relabel();
    }

    // { path, line } of the editor's cursor while the person edits, else null.
    /** @returns {{ path: string, line: number } | null} */
    cursor() {
        return this.editing && this.editor && this.inEditor
            ? { path: this.inEditor.path, line: this.editor.cursorLine() }
            : null;
    }

    // Opens the editor on `path` at `line`, `column`.
    /**
     * @param {string} path
     * @param {number} line
     * @param {number} [column]
     */
    async goTo(path, line, column) {
        if (!this.editing) await this.setEditing(true);
        await this.show(path);
        this.editor?.goTo(line, column);
    }

    // Shows `path` in the editor, in the state it was left in, or a fresh one on its
    // first showing; nothing if another file or program is chosen meanwhile.
    /** @param {string} path */
    async openEditor(path) {
        const files = this.files;
        this.editorMade ??= createEditor(this.parts.editor).catch((error) => {
            this.editorMade = null; // the next Edit tries again
            throw error;
        });
        const editor = await this.editorMade;
        let entry = files.get(path);
        if (!entry) {
            const [text, shipped] = await Promise.all([this.text(path), this.shippedText(path)]);
            entry = files.get(path) ?? this.addFile(files, editor, path, text, shipped);
        }
        if (files !== this.files || path !== this.shownPath || !this.editing) return;
        this.editor = editor;
        if (this.inEditor !== entry) {
            this.inEditor = entry;
            this.revealed = null;
        }
        editor.show(entry.state);
    }

    // A fresh editor state of `path` holding `text`, kept in `files`; its edits are
    // heard while `files` is the chosen program's.
    /**
     * @param {Map<string, EditorFile>} files
     * @param {Editor} editor
     * @param {string} path
     * @param {string} text
     * @param {string} shipped
     * @returns {EditorFile}
     */
    addFile(files, editor, path, text, shipped) {
        /** @type {EditorFile} */
        const entry = {
            path,
            state: editor.state(
                text,
                () => t("source.editor", { path }),
                (/** @type {EditorState} */ state, /** @type {boolean} */ docChanged) => {
                    entry.state = state;
                    if (docChanged && files === this.files) this.edited(path, state.doc.toString(), shipped);
                },
            ),
            marked: null,
        };
        files.set(path, entry);
        return entry;
    }

    // Takes `text` as the person's edit of `path`: no edit if it is as `shipped`.
    /**
     * @param {string} path
     * @param {string} text
     * @param {string} shipped
     */
    edited(path, text, shipped) {
        if (text === shipped) delete this.#edits[path];
        else this.#edits[path] = text;
        this.markTabs();
        this.changed(path, text);
    }
}
