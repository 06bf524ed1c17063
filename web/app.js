// The page: lists the programs by subsystem, runs the chosen one in a terminal, draws
// its memory as it runs and shows its source (and the headers it is built with) beside
// it. index.html?program=NAME opens NAME and starts it at once, &mode=MODE sets the
// memory view's mode; each program chosen is a step in the browser's history. A
// program can be edited and run, compiled in the page by a worker; edited programs
// run in a worker of their own. A link whose fragment holds an edit opens it, and it
// runs when Run is pressed. A learner can start a program of their own, one C or C++
// file kept in the browser beside the fifteen, which waits for Run. The page speaks
// Korean or English (i18n/): &lang=ko or &lang=en in the address chooses, as the switch
// in the header does.
import { errorMessage, onLanguage, say, sayMessage, startLanguage } from "./i18n/language.js";
import { Text } from "./i18n/text.js";
import { Terminal } from "./ui/terminal.js";
import { MemoryView } from "./ui/memory_view.js";
import { isOwn, ownPath, ownProgram, starter } from "./ui/own_programs.js";
import { bell } from "./ui/bell.js";
import { shippedText } from "./run/site.js";
import { SourceView } from "./ui/source_view.js";
import { STORE, loadEdits, saveEdits } from "./ui/edits.js";
import { EditPanel, programFiles } from "./ui/edit_panel.js";
import { watchUpdates } from "./ui/updates.js";
import { ExercisesPanel } from "./ui/exercises.js";
import { element } from "./ui/page_element.js";
import { memoryNote, problem, setStatus, showAlerts } from "./ui/page_status.js";
import { stepKeys } from "./ui/step_keys.js";
import { startSpare } from "./run/spare_worker.js";
import { openLink } from "./ui/open_link.js";
import { ProgramRuns } from "./ui/program_runs.js";
import { NewProgramForm } from "./ui/new_program.js";
import { tellUnkept } from "./ui/unkept_line.js";
import { PagePrograms } from "./ui/page_programs.js";
import { modeNamed, programAddress, unchosenAddress } from "./ui/page_address.js";

/** @typedef {import("./run/site.js").Program} Program */

const FONT = "Console Mono"; // the site's own font, with Hangul (style/base.css)

startLanguage();

const runButton = element("run", HTMLButtonElement);
const stopButton = element("stop", HTMLButtonElement);
const noteLine = element("note", HTMLElement);
const soundBox = element("sound", HTMLInputElement);
const narrow = matchMedia("(max-width: 48rem)");

const programs = new PagePrograms(element("programs", HTMLElement), element("own-list", HTMLElement), address, pick);
/** @type {Program | null} */
let current = null; // the chosen program
let choices = 0; // programs chosen so far: only the latest choice starts
// A link's edit of a program that has edits of the learner's own is a copy apart: kept
// only while the page is open, so that neither typing nor Reset puts it over theirs.
let linkCopy = false;
const modeBox = element("mode", HTMLSelectElement);
let mode = modeNamed(new URLSearchParams(location.search).get("mode")) ?? "live";
modeBox.value = mode;

addEventListener("unhandledrejection", (event) => problem(errorMessage(event.reason)));

const beep = bell(soundBox);

// The font must be there before the terminal measures its cells.
await document.fonts.load(`15px "${FONT}"`, "가…").catch(() => []);
/** @type {ReturnType<typeof setTimeout> | undefined} */
let noteTimer; // takes a refusal's note away
const terminal = new Terminal(element("terminal", HTMLElement), element("log", HTMLElement), `"${FONT}", monospace`, {
    interrupt: () => runs.stop(),
    alerts: (count) => {
        showAlerts(count);
        beep();
    },
    refused: (text) => {
        say(noteLine, text);
        clearTimeout(noteTimer);
        noteTimer = setTimeout(() => say(noteLine, null), 4000);
    },
});

const sourceView = new SourceView(
    {
        files: element("files", HTMLElement),
        code: element("code", HTMLElement),
        editor: element("editor", HTMLElement),
    },
    {
        // An own program's file "ships" as the main it started with.
        shippedText: (path) =>
            current && path === ownPath(current.name) ? Promise.resolve(starter(path)) : shippedText(path),
        changed: () => {
            // An open exercise keeps its source apart from the program's own edits.
            const unkept = !exercises.keep() && !linkCopy && current ? saveEdits(current.name, sourceView.edits) : null;
            if (unkept) problem(unkept);
            editPanel.showEdited();
        },
        problem,
        runTo: (path, line) => memoryView.session?.runToLine(path, line),
    },
);
// What the memory view does to the source view.
const source = {
    /** @type {SourceView["mark"]} */
    mark: (file, line, made, follow) => sourceView.mark(file, line, made, follow),
    clear: () => sourceView.clearMarks(),
    steerable: (/** @type {boolean} */ on) => sourceView.numbersAct(on),
};

const memoryView = new MemoryView(
    {
        frames: element("frames", HTMLElement),
        step: element("step", HTMLElement),
        where: element("where", HTMLElement),
        back: element("back", HTMLButtonElement),
        next: element("next", HTMLButtonElement),
        continue: element("continue", HTMLButtonElement),
        over: element("over", HTMLButtonElement),
        out: element("out", HTMLButtonElement),
        said: element("step-said", HTMLElement),
    },
    source,
);
memoryView.mode = mode;

// The address of the page for program `name` in the mode chosen.
/** @param {string} name */
function address(name) {
    return programAddress(name, mode);
}

modeBox.addEventListener("change", () => {
    const before = mode;
    mode = modeNamed(modeBox.value) ?? "live";
    memoryView.setMode(mode);
    if (current) history.replaceState(null, "", address(current.name));
    programs.mark(current?.name);
    // Between off and the traced modes the program is another build: the next run uses it.
    if (runs.running && (before === "off") !== (mode === "off"))
        memoryNote(new Text(mode === "off" ? "memory.plainNext" : "memory.tracedNext"));
});

stepKeys(sourceView, () => memoryView.session);

// Chooses program `name` and starts it; `shared`, the edit that a link holds, is shown
// instead of the program's own edits, and waits for Run.
/**
 * @param {string} name
 * @param {import("./ui/edits.js").SharedEdit | null} [shared]
 */
async function choose(name, shared = null) {
    // A link's own program that the learner has not is theirs from now on, as the link has it.
    const adopted = !programs.has(name) && shared !== null && isOwn(name);
    const program = adopted ? ownProgram(name) : programs.get(name);
    if (!program) {
        problem(new Text("problem.noProgram", { name: name.slice(0, 80) }));
        return;
    }
    problem("");
    const choice = ++choices;
    await runs.stop();
    if (choice !== choices) return; // another program was chosen while this run stopped
    current = program;
    linkCopy = shared !== null && loadEdits(name) !== null;
    if (adopted && shared) {
        const unkept = programs.keepOwn(name, name) ?? saveEdits(name, shared.files);
        if (unkept) problem(unkept);
    }
    programs.mark(name);
    sayMessage(element("title", HTMLElement), name);
    say(/** @type {HTMLTitleElement} */ (document.querySelector("title")), "page.titleProgram", { name });
    // On a narrow screen the console comes first after the list: bring it into view.
    if (narrow.matches) element("console", HTMLElement).scrollIntoView({ block: "start" });
    const shown = sourceView.open(name, programFiles(program), shared?.files ?? loadEdits(name) ?? {});
    editPanel.showChosen();
    exercises.showFor(program);
    if (shared) {
        setStatus("shared", linkCopy ? "status.sharedCopy" : "status.shared", { name });
        runButton.disabled = false;
    } else if (isOwn(name)) {
        // what an own program needs first is the editor, and it runs when the learner has written it
        setStatus("own", "status.own", { name });
        runButton.disabled = false;
        terminal.clear();
        memoryView.idle(new Text("own.notRun"));
        memoryNote(null);
    } else {
        start();
    }
    await shown;
    if (isOwn(name) && choice === choices && !sourceView.editing)
        await editPanel.showEditor(sourceView.setEditing(true));
}

// The program chosen in the list: a step in the browser's history, then chosen.
/** @param {string} name */
function pick(name) {
    if (current?.name !== name) history.pushState(null, "", address(name));
    return choose(name);
}

// Deletes own program `name`, its text too, and leaves the page with no program chosen.
/** @param {string} name */
async function deleteOwn(name) {
    const choice = ++choices; // a choice that waits for a run to stop is left
    await runs.stop();
    if (choice !== choices) return;
    programs.dropOwn(name);
    current = null;
    linkCopy = false;
    await terminal.clear();
    memoryView.idle(new Text("memory.choose"));
    memoryNote(null);
    // The source view as a first visit finds it: no file, and what to do.
    await sourceView.setEditing(false);
    editPanel.showEditor(Promise.resolve());
    sourceView.program = null;
    sourceView.edits = {};
    element("files", HTMLElement).replaceChildren();
    const code = element("code", HTMLElement);
    delete code.dataset.path;
    code.replaceChildren(say(document.createElement("code"), "source.choose"));
    editPanel.showChosen();
    exercises.showFor(null);
    say(element("title", HTMLElement), "console.title");
    say(/** @type {HTMLTitleElement} */ (document.querySelector("title")), "page.title");
    programs.mark(undefined);
    history.pushState(null, "", unchosenAddress());
    runButton.disabled = true;
    setStatus("deleted", "own.deleted", { name });
    newProgram.focus();
}

// Starts the chosen program, unless a run is going on.
function start() {
    if (current) runs.start(current);
}

startSpare();

const editPanel = new EditPanel(
    {
        edit: element("edit", HTMLButtonElement),
        reset: element("reset", HTMLButtonElement),
        share: element("share", HTMLButtonElement),
        remove: element("delete", HTMLButtonElement),
        shareLink: element("share-link", HTMLInputElement),
        edited: element("edited", HTMLElement),
        diagnostics: element("diagnostics", HTMLElement),
        loading: element("loading", HTMLElement),
        loadingBar: element("loading-bar", HTMLProgressElement),
        loadingText: element("loading-text", HTMLElement),
        args: element("args", HTMLInputElement),
        language: element("compiled-as", HTMLElement),
        note: element("build-note", HTMLElement),
    },
    sourceView,
    () => current,
    problem,
);

const exercises = new ExercisesPanel(element("exercises", HTMLElement), {
    sourceView,
    editPanel,
    current: () => current,
    choose,
    program: (name) => programs.get(name),
});
const runs = new ProgramRuns({
    terminal,
    memoryView,
    editPanel,
    source,
    run: runButton,
    stop: stopButton,
    note: noteLine,
    mode: () => mode,
});
const newProgram = new NewProgramForm({
    sourceView,
    editPanel,
    current: () => current,
    taken: (name) => programs.has(name),
    keep: (name) => programs.keepOwn(name, current?.name),
    pick,
});
editPanel.deleted = deleteOwn;
// Reset with an exercise open puts the program back in the exercise, not in its own edits.
editPanel.forget = (name) => {
    if (!exercises.keep() && !linkCopy) saveEdits(name, null);
};

// Another tab's save or Reset of the program shown: this tab's text is no longer what is
// kept, and its next keystroke would put it back over the other's; said, not done silently.
addEventListener("storage", (event) => {
    if (current && !linkCopy && event.key === STORE + current.name)
        problem(new Text("problem.editedElsewhere", { name: current.name }));
});

// A page that goes for good (not into the browser's back-forward cache) ends the
// compiler's worker, and a Check's, at once rather than when the browser gets to it.
addEventListener("pagehide", (event) => {
    if (event.persisted) return;
    editPanel.dispose();
    exercises.dispose();
});

runButton.addEventListener("click", () => start());
stopButton.addEventListener("click", () => runs.stop());

// Back and Forward go through the programs chosen.
addEventListener("popstate", () => {
    const query = new URLSearchParams(location.search);
    const name = query.get("program");
    const linked = modeNamed(query.get("mode") ?? "live");
    if (linked && linked !== mode) {
        mode = modeBox.value = linked;
        memoryView.setMode(mode);
    }
    if (name) choose(name);
});

// A link to an edit opened in a tab already on the page changes only its fragment.
addEventListener("hashchange", () => {
    if (location.hash.startsWith("#edit=")) openLink(programs, choose);
    else if (location.hash.startsWith("#exercise=")) exercises.openLink(location.hash, problem);
});

watchUpdates(element("update", HTMLElement));

tellUnkept(element("unkept", HTMLElement));

// A switch of language draws what the run's state draws again; the catalogue's texts
// have been drawn already. The run goes on as it was, a prompt still waiting.
onLanguage(() => {
    memoryView.redraw();
    sourceView.relabel();
    programs.mark(current?.name);
});

try {
    await programs.load();
    await openLink(programs, choose);
    await exercises.openLink(location.hash, problem);
} catch (error) {
    problem(errorMessage(error));
}
