// The page: lists the programs by subsystem, runs the chosen one in a terminal, draws
// its memory as it runs and shows its source (and the headers it is built with) beside
// it. index.html?program=NAME opens NAME and starts it at once, &mode=MODE sets the
// memory view's mode; each program chosen is a step in the browser's history. A
// program can be edited and run, compiled in the page by a worker; edited programs
// run in a worker of their own. A link whose fragment holds an edit opens it, and it
// runs when Run is pressed.
import { Terminal } from "./ui/terminal.js";
import { MODES, RunFailed, RunSession } from "./run/session.js";
import { MemoryView } from "./ui/memory_view.js";
import { StepControls } from "./ui/step_controls.js";
import { markPrograms, showPrograms } from "./ui/program_list.js";
import { bell } from "./ui/bell.js";
import { fetchFile, programMap, programModule, shippedText } from "./run/site.js";
import { SourceView } from "./ui/source_view.js";
import { LinkError, loadEdits, readFragment, saveEdits, shareFragment } from "./ui/edits.js";
import { BuildStopped, CompilerClient } from "./build/compiler_client.js";
import { watchUpdates } from "./ui/updates.js";

const SHARED_HEADER = "common/console_io.hpp";
const FONT = "Console Mono";  // the site's own font, with Hangul (style.css)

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

// What went wrong, in one sentence a person can act on.
function problem(message) {
    problemLine.textContent = message;
    problemLine.hidden = !message;
}

addEventListener("unhandledrejection", (event) => problem(String(event.reason?.message ?? event.reason)));

const beep = bell(soundBox);

function showAlerts(count) {
    alertsLine.textContent = count ? `alerts: ${count}` : "";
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
        noteLine.textContent = text;
        clearTimeout(noteLine.timer);
        noteLine.timer = setTimeout(() => { noteLine.textContent = ""; }, 4000);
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
            problem("This edit is too large for the browser's storage: it stays only while the page is open.");
        showEdited();
    },
    problem,
    runTo: (path, line) => stepControls.runToLine(path, line),
});
const stepControls = new StepControls({
    over: document.getElementById("over"),
    out: document.getElementById("out"),
}, (on) => sourceView.numbersAct(on));
const source = {
    mark: (file, line, made, follow) => sourceView.mark(file, line, made, follow),
    clear: () => sourceView.clearMarks(),
};

const memoryView = new MemoryView({
    frames: document.getElementById("frames"),
    step: document.getElementById("step"),
    where: document.getElementById("where"),
    back: document.getElementById("back"),
    next: document.getElementById("next"),
    continue: document.getElementById("continue"),
    said: document.getElementById("step-said"),
}, source);
memoryView.mode = mode;

// The address of the page for a program in the mode chosen.
function address(name) {
    return `?program=${name}${mode === "live" ? "" : `&mode=${mode}`}`;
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
        memoryNote(`The ${mode === "off" ? "plain" : "traced"} program runs from the next Run on.`);
});

// Alt+N, Alt+B, Alt+C, Alt+O and Alt+U step wherever the focus is, the terminal included.
addEventListener("keydown", (event) => {
    if (!event.altKey || event.ctrlKey || event.metaKey || event.shiftKey)
        return;
    const button = { n: "next", b: "back", c: "continue", o: "over", u: "out" }[event.key.toLowerCase()];
    if (!button)
        return;
    event.preventDefault();
    event.stopPropagation();
    const control = document.getElementById(button);
    if (!control.disabled)
        control.click();
}, true);

function memoryNote(text) {
    document.getElementById("memory-note").textContent = text;
}

// Chooses program `name` and starts it; `shared`, the edit that a link holds, is shown
// instead of the program's own edits, and waits for Run.
async function choose(name, shared = null) {
    const program = programs.get(name);
    if (!program) {
        problem(`There is no program named "${name}": choose one from the list.`);
        return;
    }
    problem("");
    await stopRun();
    current = program;
    markPrograms(programList, name, address);
    document.getElementById("title").textContent = name;
    document.title = `${name}: fixed-size data console programs`;
    // On a narrow screen the console comes first after the list: bring it into view.
    if (narrow.matches)
        document.getElementById("console").scrollIntoView({ block: "start" });
    const shown = sourceView.open(name, programFiles(program), shared?.files ?? loadEdits(name) ?? {});
    showEdited();
    showDiagnostics("");
    if (shared) {
        setStatus("shared", `a shared edit of ${name}: press Run to compile and run it`);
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
    const edited = Object.keys(sourceView.edits).length > 0;
    const thisRun = { stopped: false, session: null, done: null, stop: null };
    run = thisRun;
    runButton.disabled = true;
    stopButton.disabled = false;
    setStatus(edited ? "compiling" : "running", edited ? `${name} (edited) is being compiled` : `${name} is running`);
    noteLine.textContent = "";
    showAlerts(0);
    thisRun.done = (async () => {
        await terminal.clear();
        const traced = mode !== "off";
        memoryNote(traced ? program.traceNote ?? "" : "");
        try {
            const built = edited ? await buildEdited(thisRun, program, traced) : await shipped(program, traced);
            if (built.stopped || thisRun.stopped) {
                setStatus("stopped", `${name} was stopped`);
            } else if (built.uncompiled) {
                setStatus("failed", `${name} did not compile: see the compiler's messages`);
                memoryView.idle("The edited program did not compile.");
            } else {
                if (edited)
                    setStatus("running", `${name} (edited) is running`);
                const result = await runModule(thisRun, built, traced, edited ? null : program.drift);
                showAlerts(terminal.alerts);
                if (result.stopped) {
                    setStatus("stopped", `${name} was stopped`);
                } else {
                    await terminal.settled();  // the last output is shown before the status
                    setStatus("exited", `exit status ${result.status}`);
                    statusLine.dataset.status = String(result.status);
                }
            }
        } catch (error) {
            setStatus("failed", `${name} failed: ${error.message}`);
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

// The status line: its text, and its state for tests and styles.
function setStatus(state, text) {
    statusLine.textContent = text;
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
                                     memoryLimit: built.memoryLimit, drift }, (what) => changed(what));
    const drawn = traced ? memoryView.begin(session) : () => {};
    stepControls.begin(traced ? session : null);
    // A live run's progress ("steps") leaves the steering as it was: it changes only
    // when the program pauses, goes on or ends.
    const changed = (what) => {
        drawn(what);
        if (what !== "steps")
            stepControls.update();
    };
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

const MODE_OFF = "The mode is off: the plain program runs. Choose another mode to see its memory.";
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

const compiler = new CompilerClient((done, total) => showLoading(done, total), (message) => problem(message));
const editButton = document.getElementById("edit");
const resetButton = document.getElementById("reset");
const shareButton = document.getElementById("share");
const editedMark = document.getElementById("edited");
const diagnostics = document.getElementById("diagnostics");
// The browser's promise integration lets an edited program wait as it is; without it
// (or with &wait=asyncify in the address) binaryen's asyncify is run on it too.
const promiseIntegration = typeof WebAssembly.Suspending === "function" &&
    new URLSearchParams(location.search).get("wait") !== "asyncify";

function programFiles(program) {
    return [`${program.folder}/${program.name}.cpp`, SHARED_HEADER, ...(program.headers ?? [])];
}

// Shows whether the chosen program is edited, in its controls and in the list.
function showEdited() {
    const edited = Object.keys(sourceView.edits).length > 0;
    editedMark.hidden = !edited;
    resetButton.disabled = !edited;
    shareButton.disabled = !edited;
    const link = document.querySelector(`#programs a[data-program="${current?.name}"]`);
    link?.classList.toggle("edited", edited);
}

// The progress of the compiler's download, or none once it has come.
function showLoading(done, total) {
    const box = document.getElementById("loading");
    box.hidden = done === null;
    if (done === null)
        return;
    const bar = document.getElementById("loading-bar");
    bar.max = total;
    bar.value = Math.min(done, total);
    document.getElementById("loading-text").textContent =
        `${(done / 2 ** 20).toFixed(1)} of ${(total / 2 ** 20).toFixed(1)} MiB`;
}

// Builds the chosen program as edited, the trace build if `traced`, else the plain one,
// for `thisRun`: { ok, diagnostics, plainModule or traceModule and map, times }.
async function build(program, traced, thisRun) {
    const files = {};
    for (const path of programFiles(program))
        files[path] = await sourceView.text(path);
    const hookSource = await (await fetchFile("build/trace_hook.cpp")).text();
    if (thisRun.stopped)  // stopped while the files were read, before the build began
        throw new BuildStopped();
    return compiler.build({ name: program.name, folder: program.folder, files, hookSource,
                            asyncify: !promiseIntegration, kinds: [traced ? "trace" : "plain"] });
}

// Clang's messages, each "file:line:col:" a button that takes the editor there.
function showDiagnostics(text) {
    const pre = diagnostics.querySelector("pre");
    pre.replaceChildren();
    diagnostics.hidden = !text.trim();
    for (const line of text.split("\n")) {
        const at = /^([\w./-]+):(\d+):(\d+): /.exec(line);
        if (at && programFiles(current).includes(at[1])) {
            const jump = document.createElement("button");
            jump.type = "button";
            jump.className = "diagnostic";
            jump.textContent = at[0].trimEnd();
            jump.addEventListener("click", () => showEditor(sourceView.goTo(at[1], Number(at[2]), Number(at[3]))));
            pre.append(jump, `${line.slice(at[0].length - 1)}\n`);
        } else {
            pre.append(`${line}\n`);
        }
    }
}

// The editor shown, or the source view, as the Edit button says.
async function showEditor(shown) {
    await shown;
    const on = sourceView.editing;
    editButton.setAttribute("aria-pressed", String(on));
    editButton.textContent = on ? "Done" : "Edit";
    if (on)
        compiler.start();  // the compiler comes while the person edits
}

editButton.addEventListener("click", () => showEditor(sourceView.setEditing(!sourceView.editing)));

resetButton.addEventListener("click", async () => {
    sourceView.edits = {};
    saveEdits(current.name, null);
    showEdited();
    showDiagnostics("");
    await sourceView.redraw();
});

shareButton.addEventListener("click", async () => {
    const link = `${location.origin}${location.pathname}?program=${current.name}` +
        await shareFragment(current.name, sourceView.edits);
    const box = document.getElementById("share-link");
    box.value = link;
    box.hidden = false;
    box.select();
    await navigator.clipboard?.writeText(link).catch(() => {});
});

// Compiles the chosen program as edited: { module, map, memoryLimit }, or
// { uncompiled: true }, or { stopped: true } if Stop came first.
async function buildEdited(thisRun, program, traced) {
    thisRun.stop = () => compiler.stop();  // Stop during the build ends it at once
    let built;
    try {
        built = await build(program, traced, thisRun);
    } catch (error) {
        if (error instanceof BuildStopped)
            return { stopped: true };
        throw error;
    }
    showDiagnostics(built.diagnostics);
    if (thisRun.stopped)
        return { stopped: true };
    if (!built.ok)
        return { uncompiled: true };
    return { module: traced ? built.traceModule : built.plainModule, map: built.map, memoryLimit: built.memoryLimit };
}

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
        wrong = error instanceof LinkError ? error.message : "The link's edit could not be read: it may have been cut short.";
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
    problem(error.message);
}
