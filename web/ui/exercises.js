// The Exercises of the chosen program: its list (title, level, passed or not), the one
// opened with its task beside the editor, Check and its table of cases. Check builds
// the learner's source with the page's compiler, as Run does for an edit, and runs the
// cases (run/check.js). What a learner did stays on the device: which exercises they
// passed and their last source of each, in localStorage under a key of its own. A
// link's fragment `#exercise=` holds an exercise whole, deflated as an edit's link is.
import { checkCases } from "../run/check.js";
import { fetchFile } from "../run/site.js";
import { BuildStopped } from "../compile/compiler_client.js";
import { LinkError } from "./edits.js";
import { loadProgress, readExerciseLink, saveProgress } from "./exercise_store.js";
import { programFiles } from "./edit_panel.js";
import { currentLanguage, errorMessage, onLanguage, say, sayMessage } from "../i18n/language.js";
import { Text } from "../i18n/text.js";
import { withKorean } from "./korean.js";
import { caseRow, make } from "./exercise_cases.js";

export { readExerciseLink };

/** @typedef {import("../run/site.js").Program} Program */
/** @typedef {import("../run/check.js").Case} Case */
/** @typedef {import("./exercise_store.js").Exercise} Exercise */
/**
 * What the panel uses of the page.
 * @typedef {object} ExerciseHooks
 * @property {import("./source_view.js").SourceView} sourceView
 * @property {import("./edit_panel.js").EditPanel} editPanel
 * @property {() => Program | null} current
 * @property {(name: string) => Promise<void>} choose  chooses a program, as its link in the list does
 * @property {(name: string) => Program | undefined} program
 */

// `text` in the exercise's language of the page, or the other one if it lacks it.
/** @param {Record<string, string>} text */
function inLanguage(text) {
    return text[currentLanguage()] ?? text.en ?? text.ko ?? "";
}

/**
 * A Check going on: whether it was stopped, and the workers of its cases.
 * @typedef {{ stopped: boolean, workers: Set<Worker> }} Check
 */

export class ExercisesPanel {
    /**
     * @param {HTMLElement} root  the panel's element, filled here
     * @param {ExerciseHooks} hooks
     */
    constructor(root, hooks) {
        this.root = root;
        this.hooks = hooks;
        /** @type {Exercise[]} */
        this.all = [];
        /** @type {Exercise | null} */
        this.opened = null;
        /** @type {Check | null} the Check going on */
        this.checking = null;
        // Ends at dispose() what the panel listens to.
        this.ending = new AbortController();
        const signal = this.ending.signal;
        root.replaceChildren();
        const title = say(make("h3"), "exercise.heading");
        title.id = "exercises-title";
        root.setAttribute("aria-labelledby", title.id);
        this.list = make("ul", "exercise-list");
        this.none = say(make("p", "help"), "exercise.none");
        this.task = make("div", "exercise-task");
        this.task.hidden = true;
        this.name = make("h4");
        this.name.id = "exercise-name";
        this.origin = say(make("p", "exercise-origin"), "exercise.fromLink");
        this.text = make("p", "exercise-text");
        const controls = make("div", "exercise-controls");
        this.check = say(make("button"), "exercise.check");
        this.check.type = "button";
        this.reset = say(make("button"), "exercise.reset");
        this.reset.type = "button";
        this.close = say(make("button"), "exercise.close");
        this.close.type = "button";
        controls.append(this.check, this.reset, this.close);
        this.status = make("p", "exercise-status");
        this.status.setAttribute("role", "status");
        this.table = make("table", "exercise-cases");
        this.caption = make("caption");
        const head = make("tr");
        for (const key of ["exercise.case", "exercise.verdict", "exercise.difference"]) {
            const th = say(make("th"), key);
            th.scope = "col";
            head.append(th);
        }
        this.rows = make("tbody");
        this.table.append(this.caption, make("thead"), this.rows);
        this.table.tHead?.append(head);
        this.table.hidden = true;
        this.task.setAttribute("aria-labelledby", this.name.id);
        this.task.setAttribute("role", "region");
        this.task.append(this.name, this.origin, this.text, controls, this.status, this.table);
        root.append(title, this.none, this.list, this.task);
        this.check.addEventListener("click", () => this.runCheck(), { signal });
        this.reset.addEventListener("click", () => this.resetSource(), { signal });
        this.close.addEventListener("click", () => this.closeExercise(true), { signal });
        this.unheard = onLanguage(() => this.redraw());
        this.loaded = fetchFile("exercises.json")
            .then((response) => response.json())
            .then((json) => {
                this.all = (json.exercises ?? []).map((/** @type {Exercise} */ exercise) => ({
                    ...exercise,
                    origin: "site",
                }));
            })
            .catch(() => {})
            .then(() => {
                if (!signal.aborted) this.showFor(hooks.current());
            });
    }

    // The exercises of `program`, as a list of buttons; an exercise open of another
    // program is closed.
    /** @param {Program | null} program */
    showFor(program) {
        if (this.opened && this.opened.program !== program?.name) this.closeExercise(false);
        const mine = this.all.filter((exercise) => exercise.program === program?.name);
        this.none.hidden = mine.length > 0;
        this.list.replaceChildren(
            ...mine.map((exercise) => {
                const item = make("li");
                const button = make("button", "exercise-open");
                button.type = "button";
                button.dataset.exercise = exercise.id;
                const passed = loadProgress(exercise.id).passed;
                const title = make("span", "exercise-title");
                title.append(...withKorean(inLanguage(exercise.title)));
                button.append(
                    title,
                    " ",
                    say(make("span", "exercise-level"), "exercise.level", { level: exercise.level }),
                    " ",
                    say(
                        make("span", passed ? "exercise-passed" : "exercise-unpassed"),
                        passed ? "exercise.passed" : "exercise.notPassed",
                    ),
                );
                if (this.opened?.id === exercise.id) button.setAttribute("aria-current", "true");
                button.addEventListener("click", () => this.openExercise(exercise), { signal: this.ending.signal });
                item.append(button);
                return item;
            }),
        );
    }

    // Whether an exercise is open: the source view's edits are then its source.
    get open() {
        return this.opened !== null;
    }

    // Keeps the open exercise's source as the learner left it; false if none is open.
    keep() {
        if (!this.opened) return false;
        const progress = loadProgress(this.opened.id);
        progress.files = { ...this.hooks.sourceView.edits };
        if (!saveProgress(this.opened.id, progress)) say(this.status, "problem.storage");
        return true;
    }

    // Opens `exercise`: its program chosen if it is not, the editor on the learner's
    // last source of it, or on the program as it ships, the task beside it.
    /** @param {Exercise} exercise */
    async openExercise(exercise) {
        const { sourceView, editPanel, current, choose, program: named } = this.hooks;
        if (current()?.name !== exercise.program) await choose(exercise.program);
        const program = named(exercise.program);
        if (!program || current()?.name !== exercise.program) return;
        this.stopCheck();
        this.opened = exercise;
        this.task.hidden = false;
        this.origin.hidden = exercise.origin !== "link";
        this.rows.replaceChildren();
        this.table.hidden = true;
        say(this.status, null);
        this.showFor(program);
        await sourceView.open(program.name, programFiles(program), loadProgress(exercise.id).files);
        editPanel.showEdited();
        editPanel.showDiagnostics("");
        await editPanel.showEditor(sourceView.setEditing(true));
        // The task is drawn once the editor holds the exercise's source.
        if (this.opened === exercise) this.redraw();
    }

    // Closes the open exercise; `back` puts the program's own edits back in the view.
    /** @param {boolean} back */
    closeExercise(back) {
        const exercise = this.opened;
        this.stopCheck();
        this.opened = null;
        this.task.hidden = true;
        if (back && exercise) {
            const program = this.hooks.current();
            if (program) this.hooks.choose(program.name);
        }
    }

    // The open exercise's source as the program ships: the learner's own is forgotten.
    async resetSource() {
        if (!this.opened) return;
        const { sourceView, editPanel } = this.hooks;
        sourceView.edits = {};
        this.keep();
        editPanel.showEdited();
        editPanel.showDiagnostics("");
        await sourceView.redraw();
    }

    // The open exercise's title and task, in the page's language now.
    redraw() {
        if (!this.opened) return;
        this.name.replaceChildren(...withKorean(inLanguage(this.opened.title)));
        this.text.replaceChildren(...withKorean(inLanguage(this.opened.task)));
        this.showFor(this.hooks.current());
    }

    stopCheck() {
        if (this.checking) {
            this.checking.stopped = true;
            this.hooks.editPanel.compiler.stop();
            // A case that runs ends now, as a worker that failed, not at its time limit.
            for (const worker of this.checking.workers) {
                worker.terminate();
                worker.dispatchEvent(new ErrorEvent("error", { message: "stopped" }));
            }
        }
        this.checking = null;
        this.check.disabled = false;
    }

    // Builds the learner's source, plain and traced, and runs every case.
    async runCheck() {
        const exercise = this.opened;
        const program = this.hooks.current();
        if (!exercise || !program || this.checking) return;
        const { sourceView, editPanel } = this.hooks;
        /** @type {Check} */
        const thisCheck = { stopped: false, workers: new Set() };
        this.checking = thisCheck;
        this.check.disabled = true;
        this.rows.replaceChildren();
        this.table.hidden = true;
        say(this.status, "exercise.compiling");
        try {
            /** @type {Record<string, string>} */
            const files = {};
            for (const path of programFiles(program)) files[path] = await sourceView.text(path);
            const hookSource = await (await fetchFile("compile/trace_hook.cpp")).text();
            const built = await editPanel.compiler.build({
                name: program.name,
                folder: program.folder,
                files,
                hookSource,
                asyncify: !editPanel.promiseIntegration,
                kinds: ["plain", "trace"],
            });
            if (thisCheck.stopped) return;
            editPanel.showDiagnostics(built.diagnostics);
            if (!built.ok || !built.plainModule || !built.traceModule || !built.map) {
                say(this.status, "exercise.uncompiled");
                return;
            }
            const cases = exercise.cases;
            say(this.status, "exercise.running", { number: 1, count: cases.length });
            this.table.hidden = false;
            say(this.caption, "exercise.running", { number: 1, count: cases.length });
            const verdicts = await checkCases(
                { plain: built.plainModule, traced: built.traceModule, map: built.map },
                cases,
                () => {
                    const worker = new Worker(new URL("../run/check_worker.js", import.meta.url), { type: "module" });
                    thisCheck.workers.add(worker);
                    return worker;
                },
                (index, verdict) => {
                    if (thisCheck.stopped) return;
                    this.rows.append(caseRow(cases[index], index + 1, verdict));
                    if (index + 1 < cases.length)
                        say(this.status, "exercise.running", { number: index + 2, count: cases.length });
                },
                () => thisCheck.stopped,
            );
            if (thisCheck.stopped) return;
            const passed = verdicts.filter((verdict) => verdict.passed).length;
            const all = passed === cases.length;
            const summary = all
                ? new Text("exercise.allPassed", { count: cases.length })
                : new Text("exercise.somePassed", { passed, count: cases.length });
            say(this.status, summary);
            say(this.caption, summary);
            if (all) {
                const progress = loadProgress(exercise.id);
                progress.passed = true;
                progress.files = { ...sourceView.edits };
                saveProgress(exercise.id, progress);
                this.showFor(program);
            }
        } catch (error) {
            if (!(error instanceof BuildStopped))
                sayMessage(this.status, error instanceof Error ? errorMessage(error) : String(error));
        } finally {
            if (this.checking === thisCheck) {
                this.checking = null;
                this.check.disabled = false;
            }
        }
    }

    // Opens the exercise that the address's fragment holds, if any; what is wrong
    // with the link is said by `problem`.
    /**
     * @param {string} hash
     * @param {(message: import("../i18n/text.js").Message) => void} problem
     */
    async openLink(hash, problem) {
        let exercise;
        try {
            exercise = await readExerciseLink(hash, this.hooks.program);
        } catch (error) {
            problem(error instanceof LinkError ? errorMessage(error) : new Text("link.cutShort"));
            return;
        }
        if (!exercise) return;
        await this.loaded;
        if (this.ending.signal.aborted) return;
        const found = /** @type {Exercise} */ (exercise);
        this.all = [...this.all.filter((known) => known.id !== found.id), found];
        await this.openExercise(found);
    }

    // Ends what the panel started: the Check going on (its build and the worker of its
    // case), its listeners and its hearing of a switch of language. A caller that takes
    // the panel off the page for good calls it once; nothing is called on it after.
    dispose() {
        this.stopCheck();
        this.ending.abort();
        this.unheard();
    }
}
