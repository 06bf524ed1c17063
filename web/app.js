// The page: lists the programs by subsystem, runs the chosen one in a terminal, draws
// its memory as it runs and shows its source (and the headers it is built with) beside
// it. index.html?program=NAME opens NAME and starts it at once, &mode=MODE sets the
// memory view's mode; each program chosen is a step in the browser's history.
import { Console } from "./terminal.js";
import { runProgram } from "./wasi.js";
import { Recorder, memoryHooks } from "./steps.js";
import { MemoryView, MODES } from "./memory_view.js";

const SHARED_HEADER = "common/console_io.hpp";
const FONT = "Console Mono";  // the site's own font, with Hangul (style.css)
const SOUND_GAP_MS = 250;     // alerts sound at most four times a second

const runButton = document.getElementById("run");
const stopButton = document.getElementById("stop");
const statusLine = document.getElementById("status");
const noteLine = document.getElementById("note");
const alertsLine = document.getElementById("alerts");
const soundBox = document.getElementById("sound");
const problemLine = document.getElementById("problem");
const narrow = matchMedia("(max-width: 48rem)");

const programs = new Map();  // name -> { name, folder, shows, headers }
let current = null;          // the chosen program
let run = null;              // the run going on: { stopped, done }
const modules = new Map();   // compiled programs, by name and build
const sources = new Map();   // source texts, by path
const modeBox = document.getElementById("mode");
const linkMode = new URLSearchParams(location.search).get("mode");
let mode = MODES.includes(linkMode) ? linkMode : "live";
modeBox.value = mode;

// What went wrong, in one sentence a person can act on.
function problem(message) {
    problemLine.textContent = message;
    problemLine.hidden = !message;
}

// A file of the site; a failure says which file and why.
async function fetchFile(path) {
    let response;
    try {
        response = await fetch(path);
    } catch {
        throw new Error(`could not load ${path}: the server did not answer; is it still running?`);
    }
    if (!response.ok)
        throw new Error(`could not load ${path} (${response.status}); rebuild the site or serve the folder it was built in`);
    return response;
}

addEventListener("unhandledrejection", (event) => problem(String(event.reason?.message ?? event.reason)));

let audio = null;
let lastBeep = 0;
function beep() {
    if (!soundBox.checked || performance.now() - lastBeep < SOUND_GAP_MS)
        return;
    lastBeep = performance.now();
    audio ??= new AudioContext();
    const tone = audio.createOscillator();
    const gain = audio.createGain();
    gain.gain.value = 0.1;
    tone.frequency.value = 880;
    tone.connect(gain).connect(audio.destination);
    tone.start();
    tone.stop(audio.currentTime + 0.08);
}

function showAlerts(count) {
    alertsLine.textContent = count ? `alerts: ${count}` : "";
    alertsLine.dataset.count = String(count);
}

// The font must be there before the terminal measures its cells.
await document.fonts.load(`15px "${FONT}"`, "가…").catch(() => []);
const terminal = new Console(document.getElementById("terminal"), document.getElementById("log"),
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

function showList(subsystems) {
    const nav = document.getElementById("programs");
    for (const subsystem of subsystems) {
        const heading = document.createElement("h2");
        heading.textContent = subsystem.title;
        const list = document.createElement("ul");
        for (const program of subsystem.programs) {
            programs.set(program.name, program);
            const item = document.createElement("li");
            const link = document.createElement("a");
            link.href = address(program.name);
            link.dataset.program = program.name;
            link.innerHTML = "<strong></strong><span></span>";
            link.querySelector("strong").textContent = program.name;
            link.querySelector("span").textContent = program.shows;
            link.addEventListener("click", (event) => {
                event.preventDefault();
                if (current?.name !== program.name)
                    history.pushState(null, "", address(program.name));
                choose(program.name);
            });
            item.append(link);
            list.append(item);
        }
        nav.append(heading, list);
    }
}

// The file tabs, as the ARIA tabs pattern has them: one tab in the Tab order, the arrow
// keys, Home and End move among them, and the panel shows the selected tab's file.
async function selectFile(tab, focus) {
    const tabs = [...document.querySelectorAll("#files [role=tab]")];
    for (const other of tabs) {
        other.setAttribute("aria-selected", String(other === tab));
        other.tabIndex = other === tab ? 0 : -1;
    }
    if (focus)
        tab.focus();
    const panel = document.getElementById("code");
    panel.setAttribute("aria-labelledby", tab.id);
    const code = document.createElement("code");
    const path = tab.dataset.path;
    try {
        if (!sources.has(path))
            sources.set(path, await (await fetchFile(`sources/${path}`)).text());
        // A line to each element, so that the memory view can mark the lines it runs.
        sources.get(path).split("\n").forEach((text, index) => {
            const line = document.createElement("span");
            line.className = "line";
            line.dataset.line = String(index + 1);
            line.textContent = text;
            code.append(line);
        });
    } catch (error) {
        problem(error.message);
    }
    panel.replaceChildren(code);
    panel.dataset.path = path;
    marked.shown = null;
    markSource();
}

// The lines that the memory view marks: the one about to run and the one that made
// the last change.
const marked = { next: null, made: null, shown: null };
function markSource() {
    const panel = document.getElementById("code");
    for (const old of panel.querySelectorAll(".line.next, .line.made"))
        old.classList.remove("next", "made");
    const mark = (where, name) => {
        if (where?.file !== panel.dataset.path)
            return null;
        const line = panel.querySelector(`.line[data-line="${where.line}"]`);
        line?.classList.add(name);
        return line;
    };
    mark(marked.made, "made");
    const next = mark(marked.next, "next");
    // Brought into view within the panel only, without moving the page.
    if (next && marked.shown !== next) {
        marked.shown = next;
        const top = next.offsetTop - panel.offsetTop;
        if (top < panel.scrollTop || top > panel.scrollTop + panel.clientHeight - next.offsetHeight)
            panel.scrollTop = Math.max(0, top - panel.clientHeight / 3);
    }
}

const source = {
    // Marks `line` of `file` as next and `made` as the changing line; with `follow`, a
    // step in another file brings that file's tab forward.
    mark(file, line, made, follow) {
        marked.next = { file, line };
        marked.made = made;
        const panel = document.getElementById("code");
        if (follow && panel.dataset.path !== file) {
            const tab = [...document.querySelectorAll("#files [role=tab]")].find((t) => t.dataset.path === file);
            if (tab && tab.getAttribute("aria-selected") !== "true") {
                selectFile(tab, false);
                return;
            }
        }
        markSource();
    },
    clear() {
        marked.next = marked.made = null;
        markSource();
    },
};

const memoryView = new MemoryView({
    frames: document.getElementById("frames"),
    step: document.getElementById("step"),
    where: document.getElementById("where"),
    back: document.getElementById("back"),
    next: document.getElementById("next"),
    continue: document.getElementById("continue"),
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
    for (const link of document.querySelectorAll("#programs a"))
        link.href = address(link.dataset.program);
    // Between off and the traced modes the program is another build: the next run uses it.
    if (run && (before === "off") !== (mode === "off"))
        memoryNote(`The ${mode === "off" ? "plain" : "traced"} program runs from the next Run on.`);
});

// Alt+N, Alt+B and Alt+C step wherever the focus is, the terminal included.
addEventListener("keydown", (event) => {
    if (!event.altKey || event.ctrlKey || event.metaKey || event.shiftKey)
        return;
    const button = { n: "next", b: "back", c: "continue" }[event.key.toLowerCase()];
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

function showFiles(paths) {
    const files = document.getElementById("files");
    files.replaceChildren();
    paths.forEach((path, index) => {
        const tab = document.createElement("button");
        tab.type = "button";
        tab.id = `file-${index}`;
        tab.setAttribute("role", "tab");
        tab.setAttribute("aria-controls", "code");
        tab.dataset.path = path;
        tab.textContent = path.split("/").pop();
        tab.addEventListener("click", () => selectFile(tab, false));
        files.append(tab);
    });
    return selectFile(files.firstChild, false);
}

document.getElementById("files").addEventListener("keydown", (event) => {
    const tabs = [...document.querySelectorAll("#files [role=tab]")];
    const at = tabs.indexOf(document.activeElement);
    const to = { ArrowLeft: at - 1, ArrowRight: at + 1, Home: 0, End: tabs.length - 1 }[event.key];
    if (at < 0 || to === undefined)
        return;
    event.preventDefault();
    selectFile(tabs[(to + tabs.length) % tabs.length], true);
});

async function choose(name) {
    const program = programs.get(name);
    if (!program) {
        problem(`There is no program named "${name}": choose one from the list.`);
        return;
    }
    problem("");
    await stopRun();
    current = program;
    for (const link of document.querySelectorAll("#programs a")) {
        if (link.dataset.program === name)
            link.setAttribute("aria-current", "page");
        else
            link.removeAttribute("aria-current");
    }
    document.getElementById("title").textContent = name;
    document.title = `${name}: fixed-size data console programs`;
    // On a narrow screen the console comes first after the list: bring it into view.
    if (narrow.matches)
        document.getElementById("console").scrollIntoView({ block: "start" });
    const shown = showFiles([`${program.folder}/${name}.cpp`, SHARED_HEADER, ...(program.headers ?? [])]);
    start();
    await shown;
}

// The program's module: programs/NAME.wasm, or its trace build NAME.trace.wasm.
async function compiled(name, traced) {
    const path = `programs/${name}${traced ? ".trace" : ""}.wasm`;
    if (!modules.has(path)) {
        const bytes = await (await fetchFile(path)).arrayBuffer();
        try {
            modules.set(path, await WebAssembly.compile(bytes));
        } catch {
            throw new Error(`${path} is not a WebAssembly program; rebuild the site`);
        }
    }
    return modules.get(path);
}

const maps = new Map();
async function programMap(name) {
    if (!maps.has(name))
        maps.set(name, await (await fetchFile(`programs/${name}.map.json`)).json());
    return maps.get(name);
}

// Starts the chosen program in a fresh terminal.
async function start() {
    if (!current || run)
        return;
    const name = current.name;
    const thisRun = { stopped: false, done: null };
    run = thisRun;
    runButton.disabled = true;
    stopButton.disabled = false;
    statusLine.textContent = `${name} is running`;
    statusLine.dataset.state = "running";
    delete statusLine.dataset.status;
    noteLine.textContent = "";
    showAlerts(0);
    thisRun.done = (async () => {
        await terminal.clear();
        terminal.focus();
        const traced = mode !== "off";
        memoryNote(traced ? current.traceNote ?? "" : "");
        try {
            const module = await compiled(name, traced);
            const io = {
                read: (limit) => terminal.read(limit),
                readNow: (limit) => terminal.readNow(limit),
                write: (bytes) => terminal.write(bytes),
                stopped: () => thisRun.stopped,
            };
            let trace = null;
            if (traced) {
                const map = await programMap(name);
                const recorder = new Recorder(map);
                let memory = null;
                trace = {
                    env: memoryHooks(recorder),
                    attach: (m) => {
                        memory = m;
                        recorder.attach(m);
                    },
                    line: (base, site) => memoryView.line(recorder.line(base, site)),
                };
                memoryView.begin(map, recorder, () => memory, { drift: current.drift });
            } else {
                source.clear();
                memoryView.idle("The mode is off: the plain program runs. Choose another mode to see its memory.");
            }
            const result = await runProgram(module, io, trace);
            memoryView.end();
            showAlerts(terminal.alerts);
            if (result.stopped) {
                statusLine.textContent = `${name} was stopped`;
                statusLine.dataset.state = "stopped";
            } else {
                await terminal.settled();  // the last output is shown before the status
                statusLine.textContent = `exit status ${result.status}`;
                statusLine.dataset.state = "exited";
                statusLine.dataset.status = String(result.status);
            }
        } catch (error) {
            memoryView.end();
            statusLine.textContent = `${name} failed: ${error.message}`;
            statusLine.dataset.state = "failed";
        } finally {
            terminal.close();
            run = null;
            runButton.disabled = false;
            stopButton.disabled = true;
        }
    })();
}

// Stops the run going on, if any: what it wrote and the terminal has not yet shown is
// dropped, and the promise resolves once the run has ended.
async function stopRun() {
    if (!run)
        return;
    const stopping = run;
    stopping.stopped = true;
    memoryView.release();  // a program paused at a step goes on, to stop
    terminal.discard();
    await stopping.done;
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

try {
    const catalogue = await (await fetchFile("programs.json")).json();
    showList(catalogue.subsystems);
    const wanted = new URLSearchParams(location.search).get("program");
    if (wanted)
        choose(wanted);
} catch (error) {
    problem(error.message);
}
