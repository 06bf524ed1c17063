// The page: lists the programs by subsystem, runs the chosen one in a terminal, draws
// its memory as it runs and shows its source (and the headers it is built with) beside
// it. index.html?program=NAME opens NAME and starts it at once, &mode=MODE sets the
// memory view's mode; each program chosen is a step in the browser's history. A
// program can be edited and run, compiled in the page by a worker; edited programs
// run in a worker of their own. A link whose fragment holds an edit opens it, and it
// runs when Run is pressed. The page speaks Korean or English (i18n/): &lang=ko or
// &lang=en in the address chooses, as the switch in the header does.
import { errorMessage, languageQuery, onLanguage, say, sayMessage, startLanguage } from "./i18n/language.js";
import { Text } from "./i18n/text.js";
import { Terminal } from "./ui/terminal.js";
import { MODES, RunFailed, RunSession } from "./run/session.js";
import { MemoryView } from "./ui/memory_view.js";
import { markPrograms, showPrograms } from "./ui/program_list.js";
import { bell } from "./ui/bell.js";
import { fetchFile, programMap, programModule, shippedText } from "./run/site.js";
import { SourceView } from "./ui/source_view.js";
import { LinkError, loadEdits, readFragment, saveEdits } from "./ui/edits.js";
import { EditPanel, programFiles } from "./ui/edit_panel.js";
import { watchUpdates } from "./ui/updates.js";

const FONT = "Console Mono";  // the site's own font, with Hangul (style/base.css)

startLanguage();

const runButton = document.getElementById("run");
const stopButton = document.getElementById("stop");
const statusLine = document.getElementById("status");
const noteLine = document.getElementById("note");
const alertsLine = document.getElementById("alerts");
const soundBox = document.getElementById("sound");
const problemLine = document.getElementById("problem");
const narrow = matchMedia("(max-width: 48rem)");
const programList = document.getElementById("programs");

const programs = new Map();  // name -> { name, folder, shows, headers }
let current = null;          // the chosen program
let run = null;              // the run going on: { stopped, session, done }
const modeBox = document.getElementById("mode");
const linkMode = new URLSearchParams(location.search).get("mode");
let mode = MODES.includes(linkMode) ? linkMode : "live";
modeBox.value = mode;

// What went wrong, in one sentence a person can act on: a Text, or an engine's own words.
function problem(message) {
    sayMessage(problemLine, message);
    problemLine.hidden = !message;
}

addEventListener("unhandledrejection", (event) => problem(errorMessage(event.reason)));

const beep = bell(soundBox);

function showAlerts(count) {
    say(alertsLine, count ? "console.alerts" : null, { count });
    alertsLine.dataset.count = String(count);
}

// The font must be there before the terminal measures its cells.
await document.fonts.load(`15px "${FONT}"`, "가…").catch(() => []);
const terminal = new Terminal(document.getElementById("terminal"), document.getElementById("log"),
                             `"${FONT}", monospace`, {
    interrupt: () => stopRun(),
    alerts: (count) => {
        showAlerts(count);
        beep();
    },
    refused: (text) => {
        say(noteLine, text);
        clearTimeout(noteLine.timer);
        noteLine.timer = setTimeout(() => say(noteLine, null), 4000);
    },
});

const sourceView = new SourceView({
    files: document.getElementById("files"),
    code: document.getElementById("code"),
    editor: document.getElementById("editor"),
}, {
    shippedText,
    changed: () => {
        if (!saveEdits(current.name, sourceView.edits))
            problem(new Text("problem.storage"));
        editPanel.showEdited();
    },
    problem,
    runTo: (path, line) => memoryView.session?.runToLine(path, line),
});
const source = {
    mark: (file, line, made, follow) => sourceView.mark(file, line, made, follow),
    clear: () => sourceView.clearMarks(),
    steerable: (on) => sourceView.numbersAct(on),
};

const memoryView = new MemoryView({
    frames: document.getElementById("frames"),
    step: document.getElementById("step"),
    where: document.getElementById("where"),
    back: document.getElementById("back"),
    next: document.getElementById("next"),
    continue: document.getElementById("continue"),
    over: document.getElementById("over"),
    out: document.getElementById("out"),
    said: document.getElementById("step-said"),
}, source);
memoryView.mode = mode;

// The address of the page for a program in the mode chosen, in the language that the
// address names, if it names one.
function address(name) {
    return `?program=${name}${mode === "live" ? "" : `&mode=${mode}`}${languageQuery()}`;
}

modeBox.addEventListener("change", () => {
    const before = mode;
    mode = modeBox.value;
    memoryView.setMode(mode);
    if (current)
        history.replaceState(null, "", address(current.name));
    markPrograms(programList, current?.name, address);
    // Between off and the traced modes the program is another build: the next run uses it.
    if (run && (before === "off") !== (mode === "off"))
        memoryNote(new Text(mode === "off" ? "memory.plainNext" : "memory.tracedNext"));
});

// Alt+N, Alt+B, Alt+C, Alt+O and Alt+U step wherever the focus is, the terminal included;
// Alt+L in the editor runs to the line of its cursor.
addEventListener("keydown", (event) => {
    if (!event.altKey || event.ctrlKey || event.metaKey || event.shiftKey)
        return;
    const cursor = event.key.toLowerCase() === "l" ? sourceView.cursor() : null;
    if (cursor) {
        event.preventDefault();
        event.stopPropagation();
        if (memoryView.session?.can?.line)
            memoryView.session.runToLine(cursor.path, cursor.line);
        return;
    }
    const button = { n: "next", b: "back", c: "continue", o: "over", u: "out" }[event.key.toLowerCase()];
    if (!button)
        return;
    event.preventDefault();
    event.stopPropagation();
    const control = document.getElementById(button);
    if (!control.disabled)
        control.click();
}, true);

// The note under the memory view's controls: a Text, or none.
function memoryNote(text) {
    say(document.getElementById("memory-note"), text);
}

// Chooses program `name` and starts it; `shared`, the edit that a link holds, is shown
// instead of the program's own edits, and waits for Run.
async function choose(name, shared = null) {
    const program = programs.get(name);
    if (!program) {
        problem(new Text("problem.noProgram", { name }));
        return;
    }
    problem("");
    await stopRun();
    current = program;
    markPrograms(programList, name, address);
    sayMessage(document.getElementById("title"), name);
    say(document.querySelector("title"), "page.titleProgram", { name });
    // On a narrow screen the console comes first after the list: bring it into view.
    if (narrow.matches)
        document.getElementById("console").scrollIntoView({ block: "start" });
    const shown = sourceView.open(name, programFiles(program), shared?.files ?? loadEdits(name) ?? {});
    editPanel.showEdited();
    editPanel.showDiagnostics("");
    if (shared) {
        setStatus("shared", "status.shared", { name });
        runButton.disabled = false;
    } else {
        start();
    }
    await shown;
}

// Starts the chosen program in a fresh terminal: as it ships, or compiled first if it
// is edited.
async function start() {
    if (!current || run)
        return;
    const program = current;
    const name = program.name;
    const edited = editPanel.edited;
    const thisRun = { stopped: false, session: null, done: null, stop: null };
    run = thisRun;
    runButton.disabled = true;
    stopButton.disabled = false;
    setStatus(edited ? "compiling" : "running", edited ? "status.compiling" : "status.running", { name });
    say(noteLine, null);
    showAlerts(0);
    thisRun.done = (async () => {
        await terminal.clear();
        const traced = mode !== "off";
        memoryNote(traced ? program.traceNote ?? null : null);
        try {
            const built = edited ? await editPanel.build(thisRun, program, traced) : await shipped(program, traced);
            if (built.stopped || thisRun.stopped) {
                setStatus("stopped", "status.stopped", { name });
            } else if (built.uncompiled) {
                setStatus("failed", "status.uncompiled", { name });
                memoryView.idle(new Text("memory.uncompiled"));
            } else {
                if (edited)
                    setStatus("running", "status.runningEdited", { name });
                const result = await runModule(thisRun, built, traced, edited ? null : program.drift);
                showAlerts(terminal.alerts);
                if (result.stopped) {
                    setStatus("stopped", "status.stopped", { name });
                } else {
                    await terminal.settled();  // the last output is shown before the status
                    setStatus("exited", "status.exited", { status: result.status });
                    statusLine.dataset.status = String(result.status);
                }
            }
        } catch (error) {
            setStatus("failed", "status.failed", { name, reason: errorMessage(error) });
            if (error instanceof RunFailed && error.where)  // the line where it failed, in its file
                source.mark(error.where.file, error.where.line, null, true);
        } finally {
            terminal.close();
            run = null;
            runButton.disabled = false;
            stopButton.disabled = true;
        }
    })();
}

// The status line: its text (a catalogue key with its parameters), and its state for
// tests and styles.
function setStatus(state, key, params) {
    say(statusLine, key, params);
    statusLine.dataset.state = state;
    delete statusLine.dataset.status;
}

// The program as it ships: { module, map, memoryLimit }, the trace build if `traced`.
async function shipped(program, traced) {
    // A traced run's map comes while its module compiles.
    const [module, map] = await Promise.all([programModule(program.name, traced), traced ? programMap(program.name) : null]);
    return { module, map, memoryLimit: SHIPPED_MEMORY_LIMIT };
}

// Runs `built` ({ module, map, memoryLimit }) in a run worker for `thisRun`, traced if
// `traced`; resolves as its session does.
function runModule(thisRun, built, traced, drift) {
    terminal.focus();
    const session = new RunSession(runWorker(), terminal,
                                   { module: built.module, map: traced ? built.map : null, mode: memoryView.mode,
                                     memoryLimit: built.memoryLimit, drift,
                                     goOn: document.getElementById("go-on").checked }, (what) => changed(what));
    const changed = traced ? memoryView.begin(session) : () => {};
    if (!traced) {
        source.clear();
        memoryView.idle(MODE_OFF);
    }
    thisRun.stop = () => session.stop();
    return session.done();
}

// A run worker, started before it is wanted: a worker's start and the loading of its
// modules take tens of milliseconds that the first prompt would otherwise wait for.
let spareWorker = null;
function runWorker() {
    const worker = spareWorker ?? new Worker("run/run_worker.js", { type: "module" });
    spareWorker = null;
    setTimeout(() => { spareWorker ??= new Worker("run/run_worker.js", { type: "module" }); }, 1000);
    return worker;
}
spareWorker = new Worker("run/run_worker.js", { type: "module" });

const MODE_OFF = new Text("memory.off");
// The memory a shipped program may grow to: WebAssembly's own limit for a 32-bit module.
const SHIPPED_MEMORY_LIMIT = 2 ** 32;

// Stops the run going on, if any: what it wrote and the terminal has not yet shown is
// dropped, and the promise resolves once the run has ended.
async function stopRun() {
    if (!run)
        return;
    const stopping = run;
    stopping.stopped = true;
    stopping.stop?.();  // the run's worker, or the compiler's, ends at once
    terminal.discard();
    await stopping.done;
}

const editPanel = new EditPanel({
    edit: document.getElementById("edit"),
    reset: document.getElementById("reset"),
    share: document.getElementById("share"),
    shareLink: document.getElementById("share-link"),
    edited: document.getElementById("edited"),
    diagnostics: document.getElementById("diagnostics"),
    loading: document.getElementById("loading"),
    loadingBar: document.getElementById("loading-bar"),
    loadingText: document.getElementById("loading-text"),
}, sourceView, () => current, problem);

runButton.addEventListener("click", () => start());
stopButton.addEventListener("click", () => stopRun());

// Back and Forward go through the programs chosen.
addEventListener("popstate", () => {
    const query = new URLSearchParams(location.search);
    const name = query.get("program");
    if (MODES.includes(query.get("mode") ?? "live") && (query.get("mode") ?? "live") !== mode) {
        mode = modeBox.value = query.get("mode") ?? "live";
        memoryView.setMode(mode);
    }
    if (name)
        choose(name);
});

// Opens the edit that the address's fragment holds, if any, or else the program it
// names; what is wrong with a link's edit is said, and stays said.
async function openLink() {
    const files = new Map([...programs.values()].map((program) => [program.name, programFiles(program)]));
    let wrong = null;
    const shared = await readFragment(location.hash, files).catch((error) => {
        wrong = error instanceof LinkError ? errorMessage(error) : new Text("link.cutShort");
        return null;
    });
    const wanted = shared?.program ?? new URLSearchParams(location.search).get("program");
    if (wanted)
        await choose(wanted, shared);
    if (wrong)
        problem(wrong);
}

// A link to an edit opened in a tab already on the page changes only its fragment.
addEventListener("hashchange", () => {
    if (location.hash.startsWith("#edit="))
        openLink();
});

watchUpdates(document.getElementById("update"));

// A switch of language draws what the run's state draws again; the catalogue's texts
// have been drawn already. The run goes on as it was, a prompt still waiting.
onLanguage(() => {
    memoryView.redraw();
    sourceView.relabel();
    markPrograms(programList, current?.name, address);
});

try {
    const catalogue = await (await fetchFile("programs.json")).json();
    for (const program of catalogue.subsystems.flatMap((subsystem) => subsystem.programs))
        programs.set(program.name, program);
    showPrograms(programList, catalogue.subsystems, address, (name) => {
        if (current?.name !== name)
            history.pushState(null, "", address(name));
        choose(name);
    });
    await openLink();
} catch (error) {
    problem(errorMessage(error));
}
