// The controls of editing a program: Edit (the editor in place of the source view, and
// the compiler fetched meanwhile), Reset, Share, Delete of a learner's own program, the
// mark of an edited program, the language it compiles as, the compiler's download and
// its messages, and the build of an edit for a run.
import { BuildStopped, CompilerClient } from "../compile/compiler_client.js";
import { fetchFile } from "../run/site.js";
import { saveEdits, shareFragment, shareProblem } from "./edits.js";
import { hasPromiseIntegration } from "../run/wasi.js";
import { say, t } from "../i18n/language.js";
import { isOwn, ownLanguage, ownPath } from "./own_programs.js";
import { Text, TextError } from "../i18n/text.js";

const SHARED_HEADER = "common/console_io.hpp";

/** @typedef {import("../run/site.js").Program} Program */
/**
 * A program ready to run: its module, its trace map if it is the trace build, and the
 * memory it may grow to.
 * @typedef {{ module: WebAssembly.Module, map: import("../trace/types.js").TraceMap | null, memoryLimit: number }} Built
 */
/**
 * What a build of an edit came to: the program, or none because it did not compile or
 * because Stop came first.
 * @typedef {Built | { uncompiled: true } | { stopped: true }} BuildOutcome
 */
/**
 * The panel's controls.
 * @typedef {object} EditParts
 * @property {HTMLButtonElement} edit
 * @property {HTMLButtonElement} reset
 * @property {HTMLButtonElement} share
 * @property {HTMLButtonElement} remove  Delete, of an own program
 * @property {HTMLInputElement} shareLink
 * @property {HTMLElement} edited
 * @property {HTMLElement} diagnostics
 * @property {HTMLElement} loading
 * @property {HTMLProgressElement} loadingBar
 * @property {HTMLElement} loadingText
 * @property {HTMLInputElement} args
 * @property {HTMLElement} language
 * @property {HTMLElement} note
 */

// The files that `program` is built from: its source, the shared header, its own
// headers; a learner's own program is its one file.
/**
 * @param {import("../run/site.js").Program} program
 * @returns {string[]}
 */
export function programFiles(program) {
    if (isOwn(program.name)) return [ownPath(program.name)];
    return [`${program.folder}/${program.name}.cpp`, SHARED_HEADER, ...(program.headers ?? [])];
}

export class EditPanel {
    // `parts`: { edit, reset, share, remove, shareLink, edited, diagnostics, loading, loadingBar,
    // loadingText, args (the command line's field), language (what an edit was compiled
    // as), note (a failed build's messages in the learner's terms) }; `sourceView` holds
    // the edits; `current()` is the chosen program;
    // `problem(message)` says what went wrong.
    /**
     * @param {EditParts} parts
     * @param {import("./source_view.js").SourceView} sourceView
     * @param {() => Program | null} current
     * @param {(message: import("../i18n/text.js").Message) => void} problem
     */
    constructor(parts, sourceView, current, problem) {
        this.parts = parts;
        this.sourceView = sourceView;
        this.current = current;
        this.problem = problem;
        // What Reset forgets: the program's kept edits, or what the page puts in their place.
        /** @type {(name: string) => void} */
        this.forget = (name) => {
            saveEdits(name, null);
        };
        // What Delete does once the learner has said yes: the page lets go of own program `name`.
        /** @type {(name: string) => void} */
        this.deleted = () => {};
        this.compiler = new CompilerClient((done, total) => this.showLoading(done, total), problem);
        // The browser's promise integration lets an edited program wait as it is; without
        // it (or with &wait=asyncify in the address) binaryen's asyncify is run on it too.
        this.promiseIntegration =
            hasPromiseIntegration() && new URLSearchParams(location.search).get("wait") !== "asyncify";
        // Ends at dispose() what the panel listens to on the page's controls.
        this.ending = new AbortController();
        const signal = this.ending.signal;
        parts.edit.addEventListener("click", () => this.showEditor(sourceView.setEditing(!sourceView.editing)), {
            signal,
        });
        parts.reset.addEventListener("click", () => this.reset(), { signal });
        parts.share.addEventListener("click", () => this.share(), { signal });
        parts.remove.addEventListener("click", () => this.remove(), { signal });
    }

    // Delete: the chosen own program gone, its text too, once the learner says yes.
    remove() {
        const name = this.current()?.name;
        if (isOwn(name) && name && confirm(t("own.confirmDelete", { name }))) this.deleted(name);
    }

    // Reset: the chosen program as it ships, its kept edits forgotten.
    async reset() {
        const program = this.current();
        if (!program) return;
        this.sourceView.edits = {};
        this.forget(program.name);
        this.showEdited();
        this.showDiagnostics("");
        await this.sourceView.redraw();
    }

    // Share: a link that holds the chosen program's edits, selected and copied; an edit
    // too large for a link is refused at once.
    async share() {
        const name = this.current()?.name;
        if (!name) return;
        const { shareLink } = this.parts;
        const refused = shareProblem(this.sourceView.edits);
        if (refused) {
            shareLink.hidden = true;
            this.problem(refused);
            return;
        }
        const link =
            `${location.origin}${location.pathname}?program=${name}` +
            (await shareFragment(name, this.sourceView.edits));
        shareLink.value = link;
        shareLink.hidden = false;
        shareLink.select();
        await navigator.clipboard?.writeText(link).catch(() => {});
    }

    // Ends what the panel started: its listeners on the page's controls and the
    // compiler's worker, with any build waiting on it. A caller that takes the panel off
    // the page for good calls it once; nothing is called on the panel after.
    dispose() {
        this.ending.abort();
        this.compiler.dispose();
    }

    // The chosen program's command line: its name, then the words of the arguments'
    // field, a quoted part one word, as a shell takes them.
    /** @returns {string[]} */
    commandLine() {
        // an own program is named as its file built at home would be, without .c or .cpp
        const name = this.current()?.name.replace(/\.(?:c|cpp)$/, "") ?? "program";
        if (!this.edited)
            // the programs as they ship take no arguments
            return [name];
        const words = [...this.parts.args.value.matchAll(/"([^"]*)"|'([^']*)'|(\S+)/g)].map(
            (word) => word[1] ?? word[2] ?? word[3],
        );
        return [name, ...words];
    }

    // The arguments' field, while the program is being edited or is edited: the programs
    // as they ship take none, and their page keeps the room.
    showArgs() {
        const field = this.parts.args.closest("label");
        if (field) field.hidden = !this.sourceView.editing && !this.edited;
    }

    // Whether the chosen program is a learner's own.
    get own() {
        return isOwn(this.current()?.name);
    }

    // Whether the chosen program is built in the page to run: edited, or one's own,
    // which has no build that ships.
    get edited() {
        return this.own || Object.keys(this.sourceView.edits).length > 0;
    }

    // Shows whether the chosen program is edited, in its controls and in the list. An
    // own program has Delete where the fifteen have Reset, and can always be shared.
    showEdited() {
        const own = this.own;
        const changed = Object.keys(this.sourceView.edits).length > 0;
        this.parts.edited.hidden = own || !changed;
        this.parts.reset.hidden = own;
        this.parts.reset.disabled = !changed;
        this.parts.share.disabled = !own && !changed;
        this.parts.remove.hidden = !own;
        this.showArgs();
        const link = document.querySelector(`#programs a[data-program="${this.current()?.name}"]`);
        link?.classList.toggle("edited", !own && changed);
    }

    // The controls as a program is chosen: its edits, no messages of the last one's
    // build, and the language it compiles as, which an own program's name says at once
    // (a build of one of the fifteen says C++).
    showChosen() {
        this.showEdited();
        this.showDiagnostics("");
        const name = this.current()?.name;
        this.showLanguage(name && isOwn(name) ? ownLanguage(name) : undefined);
    }

    // The language that the chosen program compiles as, or none shown.
    /** @param {string | undefined} language */
    showLanguage(language) {
        say(this.parts.language, language ? "compiler.language" : null, { language: language ?? "" });
        this.parts.language.hidden = !language;
    }

    // The progress of the compiler's download, or none once it has come.
    /**
     * @param {number | null} done  null once it has come
     * @param {number} [total]
     */
    showLoading(done, total = 0) {
        this.parts.loading.hidden = done === null;
        if (done === null) return;
        this.parts.loadingBar.max = total;
        this.parts.loadingBar.value = Math.min(done, total);
        say(this.parts.loadingText, "compiler.progress", {
            done: (done / 2 ** 20).toFixed(1),
            total: (total / 2 ** 20).toFixed(1),
        });
    }

    // Clang's messages, each "file:line:col:" a button that takes the editor there. They
    // are clang's own English (the pre's lang), whatever the page's language.
    /** @param {string} text */
    showDiagnostics(text) {
        const pre = this.parts.diagnostics.querySelector("pre");
        if (!pre) return;
        pre.replaceChildren();
        this.parts.diagnostics.hidden = !text.trim();
        const program = this.current();
        const files = program ? programFiles(program) : [];
        for (const line of text.split("\n")) {
            const at = /^([\w./-]+):(\d+):(\d+): /.exec(line);
            if (at && files.includes(at[1])) {
                const jump = document.createElement("button");
                jump.type = "button";
                jump.className = "diagnostic";
                jump.textContent = at[0].trimEnd();
                jump.addEventListener(
                    "click",
                    () => this.showEditor(this.sourceView.goTo(at[1], Number(at[2]), Number(at[3]))),
                    { signal: this.ending.signal },
                );
                pre.append(jump, `${line.slice(at[0].length - 1)}\n`);
            } else {
                pre.append(`${line}\n`);
            }
        }
    }

    // The last build's messages gone as a build starts: they point at lines that may no
    // longer hold them, and a build stopped or failed would leave them.
    clearMessages() {
        this.showDiagnostics("");
        say(this.parts.note, null);
        this.parts.note.hidden = true;
    }

    // The editor shown, or the source view, as the Edit button says.
    /** @param {Promise<unknown>} shown */
    async showEditor(shown) {
        await shown;
        const on = this.sourceView.editing;
        this.parts.edit.setAttribute("aria-pressed", String(on));
        say(this.parts.edit, on ? "edit.done" : "edit.edit");
        this.showArgs();
        if (on) this.compiler.start(); // the compiler comes while the person edits
    }

    // Compiles `program` as edited for `thisRun`, the trace build if `traced`:
    // { module, map, memoryLimit }, or { uncompiled: true }, or { stopped: true } if Stop
    // came first (thisRun.stopped; thisRun.stop ends the build at once meanwhile).
    /**
     * @param {{ stopped: boolean, stop: (() => void) | null }} thisRun
     * @param {Program} program
     * @param {boolean} traced
     * @returns {Promise<BuildOutcome>}
     */
    async build(thisRun, program, traced) {
        thisRun.stop = () => this.compiler.stop();
        this.clearMessages();
        let built;
        try {
            /** @type {Record<string, string>} */
            const files = {};
            for (const path of programFiles(program)) files[path] = await this.sourceView.text(path);
            const hookSource = await (await fetchFile("compile/trace_hook.cpp")).text();
            if (thisRun.stopped)
                // stopped while the files were read, before the build began
                return { stopped: true };
            built = await this.compiler.build({
                name: program.name,
                folder: program.folder,
                files,
                hookSource,
                asyncify: !this.promiseIntegration,
                kinds: [traced ? "trace" : "plain"],
                source: isOwn(program.name) ? ownPath(program.name) : undefined,
            });
        } catch (error) {
            if (error instanceof BuildStopped) return { stopped: true };
            // Clang recursing on a deeply nested source is the compiler's failure, not the program's.
            if (error instanceof RangeError || /Maximum call stack size exceeded/.test(String(error)))
                throw new TextError(new Text("compiler.outOfStack"));
            throw error;
        }
        this.showDiagnostics(built.diagnostics);
        this.showLanguage(built.language);
        say(this.parts.note, built.note ?? null);
        this.parts.note.hidden = !built.note;
        if (built.note) this.parts.diagnostics.hidden = false;
        if (thisRun.stopped) return { stopped: true };
        const module = traced ? built.traceModule : built.plainModule;
        if (!built.ok || !module) return { uncompiled: true };
        return { module, map: built.map ?? null, memoryLimit: built.memoryLimit };
    }
}
