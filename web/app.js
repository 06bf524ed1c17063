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
import { errorMessage, languageQuery, onLanguage, say, sayMessage, startLanguage } from "./i18n/language.js";
import { Text } from "./i18n/text.js";
import { Terminal } from "./ui/terminal.js";
import { MODES, RunFailed, RunSession } from "./run/session.js";
import { MemoryView } from "./ui/memory_view.js";
import { addOwn, markPrograms, removeOwn, showPrograms } from "./ui/program_list.js";
import { isOwn, loadOwn, ownName, ownPath, ownProgram, saveOwn, starter, starterCursor } from "./ui/own_programs.js";
import { bell } from "./ui/bell.js";
import { fetchFile, programMap, programModule, shippedText } from "./run/site.js";
import { SourceView } from "./ui/source_view.js";
import { STORE, loadEdits, saveEdits } from "./ui/edits.js";
import { EditPanel, programFiles } from "./ui/edit_panel.js";
import { watchUpdates } from "./ui/updates.js";
import { ExercisesPanel } from "./ui/exercises.js";
import { element } from "./ui/page_element.js";
import { memoryNote, problem, setStatus, showAlerts, statusLine } from "./ui/page_status.js";
import { stepKeys } from "./ui/step_keys.js";
import { runWorker, startSpare } from "./run/spare_worker.js";
import { openLink } from "./ui/open_link.js";

/** @typedef {import("./run/site.js").Program} Program */
/** @typedef {import("./run/stops.js").Mode} Mode */
/** @typedef {import("./i18n/text.js").Message} Message */
/**
 * A run going on: whether Stop was pressed, its end, and how to stop it at once.
 * @typedef {{ stopped: boolean, done: Promise<void> | null, stop: (() => void) | null }} Run
 */
/** @typedef {import("./ui/edit_panel.js").Built} Built */

const FONT = "Console Mono"; // the site's own font, with Hangul (style/base.css)

startLanguage();

const runButton = element("run", HTMLButtonElement);
const stopButton = element("stop", HTMLButtonElement);
const noteLine = element("note", HTMLElement);
const soundBox = element("sound", HTMLInputElement);
const narrow = matchMedia("(max-width: 48rem)");
const programList = element("programs", HTMLElement);

/** @type {Map<string, Program>} */
const programs = new Map();
/** @type {Program | null} */
let current = null; // the chosen program
let choices = 0; // programs chosen so far: only the latest choice starts
// A link's edit of a program that has edits of the learner's own is a copy apart: kept
// only while the page is open, so that neither typing nor Reset puts it over theirs.
let linkCopy = false;
/** @type {Run | null} */
let run = null; // the run going on
const modeBox = element("mode", HTMLSelectElement);
let mode = modeNamed(new URLSearchParams(location.search).get("mode")) ?? "live";
modeBox.value = mode;

// The mode that a link's `name` names, if it names one.
/**
 * @param {string | null} name
 * @returns {Mode | undefined}
 */
function modeNamed(name) {
    return MODES.find((known) => known === name);
}

addEventListener("unhandledrejection", (event) => problem(errorMessage(event.reason)));

const beep = bell(soundBox);

// The font must be there before the terminal measures its cells.
await document.fonts.load(`15px "${FONT}"`, "가…").catch(() => []);
/** @type {ReturnType<typeof setTimeout> | undefined} */
let noteTimer; // takes a refusal's note away
const terminal = new Terminal(element("terminal", HTMLElement), element("log", HTMLElement), `"${FONT}", monospace`, {
    interrupt: () => stopRun(),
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

// The address of the page for a program in the mode chosen, in the language that the
// address names, if it names one.
/**
 * @param {string} name
 * @returns {string}
 */
function address(name) {
    return `?program=${name}${mode === "live" ? "" : `&mode=${mode}`}${languageQuery()}`;
}

modeBox.addEventListener("change", () => {
    const before = mode;
    mode = modeNamed(modeBox.value) ?? "live";
    memoryView.setMode(mode);
    if (current) history.replaceState(null, "", address(current.name));
    markPrograms(programList, current?.name, address);
    // Between off and the traced modes the program is another build: the next run uses it.
    if (run && (before === "off") !== (mode === "off"))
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
    await stopRun();
    if (choice !== choices) return; // another program was chosen while this run stopped
    current = program;
    linkCopy = shared !== null && loadEdits(name) !== null;
    if (adopted && shared) {
        const unkept = keepOwn(name) ?? saveEdits(name, shared.files);
        if (unkept) problem(unkept);
    }
    markPrograms(programList, name, address);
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

const ownList = element("own-list", HTMLElement);
const newButton = element("new-program", HTMLButtonElement);
const newForm = element("new-form", HTMLFormElement);
const newName = element("new-name", HTMLInputElement);
const newRefused = element("new-refused", HTMLElement);

// Makes `name` one of the learner's own programs, in the list and in the browser's
// storage: null, or what kept it from being kept.
/** @param {string} name */
function keepOwn(name) {
    programs.set(name, ownProgram(name));
    addOwn(ownList, name, address, pick);
    markPrograms(programList, current?.name, address);
    return saveOwn([...programs.keys()].filter(isOwn));
}

// The form that names a new program, shown (`open`) or put away, the focus in it or
// back on its button.
/** @param {boolean} open */
function askName(open) {
    newForm.hidden = !open;
    newButton.setAttribute("aria-expanded", String(open));
    say(newRefused, null);
    newRefused.hidden = true;
    (open ? newName : newButton).focus();
}

newButton.addEventListener("click", () => askName(newButton.getAttribute("aria-expanded") !== "true"));
element("new-cancel", HTMLButtonElement).addEventListener("click", () => askName(false));
newForm.addEventListener("keydown", (event) => {
    if (event.key === "Escape") askName(false);
});
// A name refused says why, in the form; a name taken is not written over.
newForm.addEventListener("submit", (event) => {
    event.preventDefault();
    const asked = ownName(newName.value);
    const refused =
        "refused" in asked
            ? asked.refused
            : programs.has(asked.name)
              ? new Text("own.exists", { name: asked.name })
              : null;
    if (refused || !("name" in asked)) {
        say(newRefused, refused);
        newRefused.hidden = false;
        return;
    }
    const unkept = keepOwn(asked.name);
    newName.value = "";
    askName(false);
    const path = ownPath(asked.name);
    // the learner writes next, in main
    pick(asked.name).then(() => {
        if (unkept) problem(unkept);
        const { line, column } = starterCursor(path);
        if (current?.name === asked.name) editPanel.showEditor(sourceView.goTo(path, line, column));
    });
});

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
    await stopRun();
    if (choice !== choices) return;
    programs.delete(name);
    removeOwn(ownList, name);
    saveEdits(name, null);
    saveOwn([...programs.keys()].filter(isOwn));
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
    markPrograms(programList, undefined, address);
    history.pushState(null, "", `${location.pathname}${languageQuery().replace("&", "?")}`);
    runButton.disabled = true;
    setStatus("deleted", "own.deleted", { name });
    newButton.focus();
}

// Starts the chosen program in a fresh terminal: as it ships, or compiled first if it
// is edited.
async function start() {
    if (!current || run) return;
    const program = current;
    const name = program.name;
    const edited = editPanel.edited;
    /** @type {Run} */
    const thisRun = { stopped: false, done: null, stop: null };
    run = thisRun;
    runButton.disabled = true;
    stopButton.disabled = false;
    setStatus(edited ? "compiling" : "running", edited ? "status.compiling" : "status.running", { name });
    if (edited) editPanel.clearMessages();
    say(noteLine, null);
    showAlerts(0);
    thisRun.done = (async () => {
        await terminal.clear();
        const traced = mode !== "off";
        memoryNote(traced ? (program.traceNote ?? null) : null);
        try {
            const built = edited ? await editPanel.build(thisRun, program, traced) : await shipped(program, traced);
            if ("stopped" in built || thisRun.stopped) {
                setStatus("stopped", "status.stopped", { name });
            } else if ("uncompiled" in built) {
                setStatus("failed", "status.uncompiled", { name });
                memoryView.idle(new Text("memory.uncompiled"));
            } else {
                if (edited) setStatus("running", "status.runningEdited", { name });
                const result = await runModule(thisRun, built, traced, edited ? null : program.drift);
                showAlerts(terminal.alerts ?? 0);
                if (result.stopped) {
                    setStatus("stopped", "status.stopped", { name });
                } else {
                    await terminal.settled(); // the last output is shown before the status
                    setStatus("exited", "status.exited", { status: result.status });
                    statusLine.dataset.status = String(result.status);
                }
            }
        } catch (error) {
            setStatus("failed", "status.failed", { name, reason: errorMessage(error) });
            if (error instanceof RunFailed && error.where)
                // the line where it failed, in its file
                source.mark(error.where.file, error.where.line, null, true);
        } finally {
            terminal.close();
            run = null;
            runButton.disabled = false;
            stopButton.disabled = true;
        }
    })();
}

// The program as it ships, the trace build if `traced`.
/**
 * @param {Program} program
 * @param {boolean} traced
 * @returns {Promise<Built>}
 */
async function shipped(program, traced) {
    // A traced run's map comes while its module compiles.
    const [module, map] = await Promise.all([
        programModule(program.name, traced),
        traced ? programMap(program.name) : null,
    ]);
    return { module, map, memoryLimit: SHIPPED_MEMORY_LIMIT };
}

// Runs `built` in a run worker for `thisRun`, traced if `traced`, counting the changes of
// `drift` if it names a variable; resolves as its session does.
/**
 * @param {Run} thisRun
 * @param {Built} built
 * @param {boolean} traced
 * @param {string | null | undefined} drift
 */
function runModule(thisRun, built, traced, drift) {
    terminal.focus();
    const session = new RunSession(
        runWorker(),
        terminal,
        {
            module: built.module,
            map: traced ? built.map : null,
            mode,
            memoryLimit: built.memoryLimit,
            drift,
            args: editPanel.commandLine(),
            goOn: element("go-on", HTMLInputElement).checked,
        },
        (/** @type {string} */ what) => changed(what),
    );
    const changed = traced ? memoryView.begin(session) : () => {};
    if (!traced) {
        source.clear();
        memoryView.idle(MODE_OFF);
    }
    thisRun.stop = () => session.stop();
    return session.done();
}

startSpare();

const MODE_OFF = new Text("memory.off");
// The memory a shipped program may grow to: WebAssembly's own limit for a 32-bit module.
const SHIPPED_MEMORY_LIMIT = 2 ** 32;

// Stops the run going on, if any: what it wrote and the terminal has not yet shown is
// dropped, and the promise resolves once the run has ended.
async function stopRun() {
    if (!run) return;
    const stopping = run;
    stopping.stopped = true;
    stopping.stop?.(); // the run's worker, or the compiler's, ends at once
    terminal.discard();
    await stopping.done;
}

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
stopButton.addEventListener("click", () => stopRun());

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

// What the service worker could not keep for offline use, and why (sw.js's Unkept): the page
// works on, and says that it then needs the network.
navigator.serviceWorker?.addEventListener("message", (event) => {
    /** @type {{ type: "unkept", part: "page" | "compiler", full: boolean, reason: string } | undefined} */
    const told = event.data;
    if (told?.type !== "unkept") return;
    const line = element("unkept", HTMLElement);
    say(line, told.part === "page" ? "offline.pageUnkept" : "offline.compilerUnkept", {
        reason: told.full ? new Text("offline.full") : told.reason,
    });
    line.hidden = false;
});
navigator.serviceWorker?.startMessages();

// A switch of language draws what the run's state draws again; the catalogue's texts
// have been drawn already. The run goes on as it was, a prompt still waiting.
onLanguage(() => {
    memoryView.redraw();
    sourceView.relabel();
    markPrograms(programList, current?.name, address);
});

try {
    /** @type {import("./run/site.js").Catalogue} */
    const catalogue = await (await fetchFile("programs.json")).json();
    for (const program of catalogue.subsystems.flatMap((subsystem) => subsystem.programs))
        programs.set(program.name, program);
    showPrograms(programList, catalogue.subsystems, address, pick);
    for (const name of loadOwn()) {
        programs.set(name, ownProgram(name));
        addOwn(ownList, name, address, pick);
    }
    await openLink(programs, choose);
    await exercises.openLink(location.hash, problem);
} catch (error) {
    problem(errorMessage(error));
}
