// The chosen program's runs, one at a time: started in a fresh terminal as it ships, or
// compiled first if it is edited, the status line saying how each goes; Stop ends one
// at once, its build too.
import { errorMessage, say } from "../i18n/language.js";
import { Text } from "../i18n/text.js";
import { RunFailed, RunSession } from "../run/session.js";
import { programMap, programModule } from "../run/site.js";
import { runWorker } from "../run/spare_worker.js";
import { element } from "./page_element.js";
import { memoryNote, setStatus, showAlerts, statusLine } from "./page_status.js";

/** @typedef {import("../run/site.js").Program} Program */
/** @typedef {import("../run/stops.js").Mode} Mode */
/** @typedef {import("./edit_panel.js").Built} Built */
/**
 * A run going on: whether Stop was pressed, its end, and how to stop it at once.
 * @typedef {{ stopped: boolean, done: Promise<void> | null, stop: (() => void) | null }} Run
 */
/**
 * What a run draws on and reads from: the terminal, the memory view, the edit panel (the
 * edited build and the command line), what the memory view does to the source view, Run
 * and Stop, the terminal's note, and the mode chosen when it is asked.
 * @typedef {object} RunParts
 * @property {import("./terminal.js").Terminal} terminal
 * @property {import("./memory_view.js").MemoryView} memoryView
 * @property {import("./edit_panel.js").EditPanel} editPanel
 * @property {{ clear: () => void, mark: import("./source_view.js").SourceView["mark"] }} source
 * @property {HTMLButtonElement} run
 * @property {HTMLButtonElement} stop
 * @property {HTMLElement} note
 * @property {() => Mode} mode
 */

const MODE_OFF = new Text("memory.off");
// The memory a shipped program may grow to: WebAssembly's own limit for a 32-bit module.
const SHIPPED_MEMORY_LIMIT = 2 ** 32;

export class ProgramRuns {
    /** @param {RunParts} parts */
    constructor(parts) {
        this.parts = parts;
        /** @type {Run | null} */
        this.run = null; // the run going on
    }

    // Whether a run is going on, its build included.
    get running() {
        return this.run !== null;
    }

    // Starts `program` in a fresh terminal, unless a run is going on: as it ships, or
    // compiled first if it is edited.
    /** @param {Program} program */
    start(program) {
        if (this.run) return;
        const { terminal, memoryView, editPanel, source } = this.parts;
        const name = program.name;
        const edited = editPanel.edited;
        /** @type {Run} */
        const thisRun = { stopped: false, done: null, stop: null };
        this.run = thisRun;
        this.parts.run.disabled = true;
        this.parts.stop.disabled = false;
        setStatus(edited ? "compiling" : "running", edited ? "status.compiling" : "status.running", { name });
        if (edited) editPanel.clearMessages();
        say(this.parts.note, null);
        showAlerts(0);
        thisRun.done = (async () => {
            await terminal.clear();
            const traced = this.parts.mode() !== "off";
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
                    const result = await this.runModule(thisRun, built, traced, edited ? null : program.drift);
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
                this.run = null;
                this.parts.run.disabled = false;
                this.parts.stop.disabled = true;
            }
        })();
    }

    // Runs `built` in a run worker for `thisRun`, traced if `traced`, counting the changes
    // of `drift` if it names a variable; resolves as its session does.
    /**
     * @param {Run} thisRun
     * @param {Built} built
     * @param {boolean} traced
     * @param {string | null | undefined} drift
     */
    runModule(thisRun, built, traced, drift) {
        const { terminal, memoryView, editPanel, source } = this.parts;
        terminal.focus();
        const session = new RunSession(
            runWorker(),
            terminal,
            {
                module: built.module,
                map: traced ? built.map : null,
                mode: this.parts.mode(),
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

    // Stops the run going on, if any: what it wrote and the terminal has not yet shown is
    // dropped, and the promise resolves once the run has ended.
    async stop() {
        if (!this.run) return;
        const stopping = this.run;
        stopping.stopped = true;
        stopping.stop?.(); // the run's worker, or the compiler's, ends at once
        this.parts.terminal.discard();
        await stopping.done;
    }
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
