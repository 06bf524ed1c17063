// The page: lists the programs by subsystem, shows the chosen one's source (and the
// headers it is built with) beside a terminal, and runs it there. index.html?program=NAME
// opens NAME and starts it at once.
import { Terminal } from "./vendor/xterm.js";
import { LineConsole } from "./line_console.js";
import { runProgram } from "./wasi.js";

const SHARED_HEADER = "common/console_io.hpp";

const terminal = new Terminal({
    convertEol: true,  // the programs end lines with a line feed alone
    cursorBlink: true,
    scrollback: 2000,  // float_step writes without end; the page keeps only the last lines
    fontFamily: getComputedStyle(document.documentElement).getPropertyValue("--mono"),
    fontSize: 15,
    rows: 24,
    cols: 80,
});
terminal.open(document.getElementById("terminal"));

const runButton = document.getElementById("run");
const stopButton = document.getElementById("stop");
const statusLine = document.getElementById("status");
const alertsLine = document.getElementById("alerts");
const soundBox = document.getElementById("sound");

const programs = new Map();  // name -> { name, folder, shows, headers }
let current = null;        // the chosen program
let run = null;            // the run going on: { stop }
let alerts = 0;
const modules = new Map();  // compiled programs, by name

const lineConsole = new LineConsole(terminal, () => stopRun());

// Each alert flashes the terminal, and sounds when sound is on.
let audio = null;
let lastBeep = 0;
terminal.onBell(() => {
    alerts++;
    alertsLine.textContent = `alerts: ${alerts}`;
    alertsLine.dataset.count = String(alerts);
    const box = document.getElementById("terminal");
    box.classList.add("bell");
    setTimeout(() => box.classList.remove("bell"), 150);
    if (soundBox.checked && performance.now() - lastBeep > 120) {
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
});

async function fetchText(path) {
    const response = await fetch(path);
    if (!response.ok)
        throw new Error(`${path}: ${response.status}`);
    return response.text();
}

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
            link.href = `?program=${program.name}`;
            link.dataset.program = program.name;
            link.innerHTML = "<strong></strong><span></span>";
            link.querySelector("strong").textContent = program.name;
            link.querySelector("span").textContent = program.shows;
            link.addEventListener("click", (event) => {
                event.preventDefault();
                history.replaceState(null, "", `?program=${program.name}`);
                choose(program.name);
            });
            item.append(link);
            list.append(item);
        }
        nav.append(heading, list);
    }
}

// Shows one of the chosen program's files.
async function showFile(path, tab) {
    for (const other of document.querySelectorAll("#files button"))
        other.setAttribute("aria-selected", String(other === tab));
    const code = document.getElementById("code");
    code.textContent = await fetchText(`sources/${path}`);
}

async function choose(name) {
    const program = programs.get(name);
    if (!program)
        return;
    await stopRun();
    current = program;
    for (const link of document.querySelectorAll("#programs a")) {
        if (link.dataset.program === name)
            link.setAttribute("aria-current", "page");
        else
            link.removeAttribute("aria-current");
    }
    document.getElementById("title").textContent = name;
    const files = document.getElementById("files");
    files.replaceChildren();
    const paths = [`${program.folder}/${name}.cpp`, SHARED_HEADER, ...(program.headers ?? [])];
    for (const path of paths) {
        const tab = document.createElement("button");
        tab.type = "button";
        tab.setAttribute("role", "tab");
        tab.textContent = path.split("/").pop();
        tab.addEventListener("click", () => showFile(path, tab));
        files.append(tab);
    }
    await showFile(paths[0], files.firstChild);
    start();
}

async function compiled(name) {
    if (!modules.has(name)) {
        const response = await fetch(`programs/${name}.wasm`);
        modules.set(name, await WebAssembly.compile(await response.arrayBuffer()));
    }
    return modules.get(name);
}

// Starts the chosen program in a fresh terminal.
async function start() {
    if (!current || run)
        return;
    const name = current.name;
    const thisRun = { stopped: false, done: null };
    run = thisRun;
    terminal.reset();
    lineConsole.reset();
    alerts = 0;
    alertsLine.textContent = "";
    alertsLine.dataset.count = "0";
    statusLine.textContent = `${name} is running`;
    statusLine.dataset.state = "running";
    runButton.disabled = true;
    stopButton.disabled = false;
    terminal.focus();
    thisRun.done = (async () => {
        try {
            const module = await compiled(name);
            const result = await runProgram(module, {
                read: (limit) => lineConsole.read(limit),
                readNow: (limit) => lineConsole.readNow(limit),
                write: (bytes) => lineConsole.write(bytes),
                stopped: () => thisRun.stopped,
            });
            // The last output is shown before the status.
            await new Promise((resolve) => terminal.write("", resolve));
            if (result.stopped) {
                statusLine.textContent = `${name} was stopped`;
                statusLine.dataset.state = "stopped";
            } else {
                statusLine.textContent = `exit status ${result.status}`;
                statusLine.dataset.state = "exited";
                statusLine.dataset.status = String(result.status);
            }
        } catch (error) {
            statusLine.textContent = `${name} failed: ${error.message}`;
            statusLine.dataset.state = "failed";
        } finally {
            lineConsole.close();
            run = null;
            runButton.disabled = false;
            stopButton.disabled = true;
        }
    })();
}

// Stops the run going on, if any, and waits until it has ended.
async function stopRun() {
    if (!run)
        return;
    const stopping = run;
    stopping.stopped = true;
    lineConsole.cancel();
    await stopping.done;
}

runButton.addEventListener("click", () => start());
stopButton.addEventListener("click", () => stopRun());

const catalogue = JSON.parse(await fetchText("programs.json"));
showList(catalogue.subsystems);
const wanted = new URLSearchParams(location.search).get("program");
if (wanted && programs.has(wanted))
    choose(wanted);
