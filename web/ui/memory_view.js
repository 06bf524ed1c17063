// The memory view: the frames of the running functions drawn as memory cells beside
// the terminal, for the step that a traced run's session (run/session.js) shows, and
// the buttons that step through it. The run keeps the steps and decides where the
// program stops, and which step is shown; describe.js says what the step shows, and
// memory_cells.js, memory_store.js and memory_arrows.js draw it.
import { describeStep } from "../trace/describe.js";
import { say, t } from "../i18n/language.js";
import { drawArrows, linkTarget } from "./memory_arrows.js";
import { element, entry, text } from "./memory_cells.js";
import { section, storePanels } from "./memory_store.js";

/** @typedef {import("../trace/types.js").Fault} Fault */
/** @typedef {import("../run/stops.js").Mode} Mode */
/**
 * The view's elements: where the frames are drawn, the step's number and place, the
 * step buttons, and where a screen reader hears the step.
 * @typedef {{ frames: HTMLElement, step: HTMLElement, where: HTMLElement, said: HTMLElement,
 *             back: HTMLButtonElement, next: HTMLButtonElement, continue: HTMLButtonElement,
 *             over: HTMLButtonElement, out: HTMLButtonElement }} MemoryParts
 */

/**
 * Outlines, in `box`, what memory error `fault` reached: the variable or block it
 * concerns, and the smallest object drawn that holds the byte it reached.
 * @param {HTMLElement} box
 * @param {Fault} fault
 */
function outline(box, fault) {
    const nodes = [.../** @type {NodeListOf<HTMLElement>} */ (box.querySelectorAll("[data-address]"))].map((node) => ({
        node,
        start: Number(node.dataset.address),
        size: Number(node.dataset.size),
    }));
    const reached = fault.object;
    const object =
        reached &&
        nodes
            .filter((n) => n.start === reached.start && n.size === reached.size)
            .sort((a, b) => Number(b.node.contains(a.node)) - Number(a.node.contains(b.node)))[0];
    const address = fault.address;
    const holding =
        address === null
            ? null
            : nodes.filter((n) => n.start <= address && address < n.start + n.size).sort((a, b) => a.size - b.size)[0];
    for (const n of [object, holding]) n?.node.classList.add("faulty");
}

export class MemoryView {
    // `parts`: the view's elements (`said` is where a screen reader hears the step);
    // `source.mark(file, nextLine, madeLine, follow)` marks the source, and
    // `source.steerable(on)` makes its line numbers run to their line, or do nothing.
    /**
     * @param {MemoryParts} parts
     * @param {{ mark: Function, steerable: (on: boolean) => void }} source
     */
    constructor(parts, source) {
        this.parts = parts;
        this.source = source;
        /** @type {Mode} the mode of runs to come */
        this.mode = "live";
        /** @type {import("../run/session.js").RunSession | null} the traced run shown */
        this.session = null;
        /** @type {Set<string>} the keys of what the person has opened: a string's bytes, a name's tail, a variable's bytes */
        this.opened = new Set();
        /** @type {Set<number>} the frames asked for and not yet come */
        this.waitingFrames = new Set();
        /** @type {{ at: number, later: ReturnType<typeof setTimeout> | 0 }} when the step was last said, and the text held back */
        this.said = { at: 0, later: 0 };
        // Ends at dispose() what the view listens to on the page's elements.
        this.ending = new AbortController();
        const signal = this.ending.signal;
        // The arrows follow the cells when the view's width changes their places.
        this.resizes = new ResizeObserver(() => {
            if (this.session?.shown) drawArrows(parts.frames);
        });
        this.resizes.observe(parts.frames);
        /** @type {string | null} the key of the bytes switch that Tab reaches */
        this.roving = null;
        parts.back.addEventListener("click", () => this.session?.back(), { signal });
        parts.next.addEventListener("click", () => this.session?.next(), { signal });
        parts.continue.addEventListener("click", () => this.session?.continue(), { signal });
        parts.over.addEventListener("click", () => this.session?.stepOver(), { signal });
        parts.out.addEventListener("click", () => this.session?.stepOut(), { signal });
        parts.frames.addEventListener(
            "click",
            (event) => {
                // A disclosure, or a variable's bytes switch, kept as the person set it.
                const clicked = /** @type {Element} */ (event.target);
                const toggle = /** @type {HTMLButtonElement | null} */ (
                    clicked.closest("button[data-toggle], button[data-bytes]")
                );
                if (toggle) {
                    const [attribute, key] = toggle.dataset.toggle
                        ? ["toggle", toggle.dataset.toggle]
                        : ["bytes", /** @type {string} */ (toggle.dataset.bytes)];
                    if (attribute === "bytes") this.roving = key;
                    if (!this.opened.delete(key)) this.opened.add(key);
                    this.show();
                    /** @type {HTMLButtonElement | null} */ (
                        parts.frames.querySelector(`button[data-${attribute}="${key}"]`)
                    )?.focus();
                    return;
                }
                // A pointer's link brings what it reaches into view and outlines it, without
                // a step in the browser's history.
                const link = /** @type {HTMLAnchorElement | null} */ (clicked.closest("a.pointer"));
                if (!link) return;
                event.preventDefault();
                const target = linkTarget(link);
                if (!target) return;
                for (const old of parts.frames.querySelectorAll(".pointed")) old.classList.remove("pointed");
                target.classList.add("pointed");
                target.tabIndex = -1;
                target.focus({ preventScroll: true });
                target.scrollIntoView({ block: "nearest" });
            },
            { signal },
        );
        // ↑ ↓ Home End move between the variables' bytes switches.
        parts.frames.addEventListener(
            "keydown",
            (event) => {
                const from = /** @type {HTMLButtonElement | null | undefined} */ (
                    /** @type {Element} */ (event.target).closest?.("button[data-bytes]")
                );
                if (!from || !["ArrowDown", "ArrowUp", "Home", "End"].includes(event.key)) return;
                event.preventDefault();
                const switches = [
                    .../** @type {NodeListOf<HTMLButtonElement>} */ (
                        parts.frames.querySelectorAll("button[data-bytes]")
                    ),
                ];
                const at = switches.indexOf(from);
                /** @type {Record<string, number>} */
                const moves = {
                    ArrowDown: Math.min(at + 1, switches.length - 1),
                    ArrowUp: Math.max(at - 1, 0),
                    Home: 0,
                    End: switches.length - 1,
                };
                this.roving = switches[moves[event.key]].dataset.bytes ?? null;
                this.rove(this.roving)?.focus(); // `from` is one of them
            },
            { signal },
        );
        this.idle("memory.choose");
    }

    // Makes the bytes switch `key` (else the first) the one that Tab reaches: the
    // switches are one stop, ↑ and ↓ move between them, so that Tab passes the view.
    /**
     * @param {string|null} key
     * @returns {HTMLElement|undefined}
     */
    rove(key) {
        const switches = [
            .../** @type {NodeListOf<HTMLButtonElement>} */ (this.parts.frames.querySelectorAll("button[data-bytes]")),
        ];
        const chosen = switches.find((button) => button.dataset.bytes === key) ?? switches[0];
        for (const button of switches) button.tabIndex = button === chosen ? 0 : -1;
        return chosen;
    }

    // No traced run: the view says why, `text` a Text or a catalogue key.
    /** @param {string | import("../i18n/text.js").Text} text */
    idle(text) {
        this.session = null;
        this.parts.frames.replaceChildren(say(element("p", "empty"), text));
        this.parts.step.textContent = "";
        this.parts.where.textContent = "";
        this.hush();
        this.buttons();
    }

    // A traced run begins: the view shows `session` (a RunSession) from now on. Returns
    // what the session is to call when it changes: a step or a button is drawn at once,
    // a live run's progress on the next frame, once however often it went on meanwhile.
    /**
     * @param {import("../run/session.js").RunSession} session
     * @returns {(what: string) => void}
     */
    begin(session) {
        this.session = session;
        this.hush();
        this.parts.frames.replaceChildren(say(element("p", "empty"), "memory.starts"));
        this.parts.step.textContent = "";
        this.parts.where.textContent = "";
        this.buttons();
        let scheduled = false;
        return (what) => {
            if (this.session !== session) return;
            if (what !== "steps") {
                this.show();
            } else if (!scheduled) {
                scheduled = true;
                this.frame(() => {
                    scheduled = false;
                    if (this.session === session) this.show();
                });
            }
        };
    }

    // The mode for runs from now on, and for the run going on unless it is off.
    /** @param {Mode} mode */
    setMode(mode) {
        this.mode = mode;
        this.session?.setMode(mode);
    }

    // Enables the step buttons, and the source's line numbers, for what the run can do now.
    buttons() {
        const can = this.session?.can;
        this.parts.back.disabled = !can?.back;
        this.parts.next.disabled = !can?.next;
        this.parts.continue.disabled = !can?.continue;
        this.parts.over.disabled = !can?.over;
        this.parts.out.disabled = !can?.out;
        this.source.steerable(Boolean(can?.line));
    }

    // Ends what the screen reader was to hear of the run before, said or held back.
    hush() {
        clearTimeout(this.said.later);
        this.said = { at: 0, later: 0 };
        this.parts.said.textContent = "";
    }

    // Says the step to a screen reader: each step where the person steps, and at most
    // once a second while the run goes on by itself. A text held back by that second is
    // said at its end, so the last state is always the one heard.
    /**
     * @param {string} text
     * @param {boolean} stepping
     */
    say(text, stepping) {
        const now = performance.now();
        clearTimeout(this.said.later);
        this.said.later = 0;
        const wait = this.said.at + 1000 - now;
        if (!stepping && wait > 0) {
            this.said.later = setTimeout(() => this.say(text, true), wait);
            return;
        }
        this.said.at = now;
        this.parts.said.textContent = text;
    }

    // Draws the step shown again, in the page's language now, and says it at once in
    // that language.
    redraw() {
        if (this.session?.shown) this.show(true);
    }

    // Draws the step shown: its frames, where it is, and the source lines marked;
    // `anew` says it to a screen reader even within a live run's calm second.
    /** @param {boolean} [anew] */
    show(anew = false) {
        const session = this.session;
        const step = session?.shown;
        this.buttons();
        // A session with a step to show is a traced run's, which has its map.
        const traceMap = session?.map;
        if (!session || !step || !traceMap) return;
        const change = session.mode === "change";
        const number = change ? step.change : step.number;
        const total = change ? session.changes : session.total;
        this.parts.step.textContent = t(session.oldest ? "memory.stepOldest" : "memory.step", { number, total });
        const site = traceMap.sites[step.site];
        const made = step.from >= 0 ? traceMap.sites[step.from] : null;
        const file = (/** @type {{ file: number }} */ s) => traceMap.files[s.file].split("/").pop();
        this.parts.where.textContent =
            session.waiting && step === session.newest && !session.ended
                ? t("memory.waiting", { line: site.line, file: file(site) })
                : made && step.changed
                  ? t("memory.nextChanged", {
                        line: site.line,
                        file: file(site),
                        madeLine: made.line,
                        madeFile: file(made),
                    })
                  : t("memory.nextLine", { line: site.line, file: file(site) });
        const stepping = session.stopping !== "live" || !session.following || session.ended;
        const found = session.faults.filter((fault) => fault.step === step.number).map((fault) => t(fault.sentence));
        this.say(
            [
                t("memory.said", { step: this.parts.step.textContent, where: this.parts.where.textContent }),
                ...found,
            ].join("; "),
            anew || stepping || found.length > 0,
        );
        // The run sends its bytes as it starts, before any step.
        const memory = /** @type {Uint8Array} */ (session.memory);
        const model = describeStep(
            traceMap,
            step,
            memory,
            // Blocks are never freed only once the run has ended, and only at
            // its last step: at an earlier one they were simply live.
            { opened: this.opened, drift: session.drift, ended: session.ended && step === session.newest },
        );
        this.parts.frames.replaceChildren(
            ...model.frames.map((frame) => {
                const box = section("frame", frame.name, text(frame.label));
                const list = element("dl", "vars");
                for (const v of frame.vars) list.append(...entry(v));
                if (!frame.vars.length) list.append(element("dd", "empty", t("memory.noVars")));
                box.append(list);
                return box;
            }),
            ...storePanels(model),
        );
        // The memory errors found so far, above the frames, each with its step (a live
        // run goes on past a warning); those of the step shown marked, their bytes outlined.
        const faults = session.faults.filter((fault) => fault.step === step.number);
        this.parts.frames.prepend(
            ...session.faults.map((fault) =>
                element(
                    "p",
                    `fault${fault === session.stoppedBy ? " stopped" : ""}${faults.includes(fault) ? " here" : ""}`,
                    t(fault === session.stoppedBy ? "memory.faultStopped" : "memory.faultWarning", {
                        step: fault.step,
                        sentence: fault.sentence,
                    }),
                ),
            ),
        );
        for (const fault of faults) outline(this.parts.frames, fault);
        this.rove(this.roving);
        // Drawn now, and again once whatever else this frame changes has been laid out.
        drawArrows(this.parts.frames);
        this.frame(() => {
            if (this.session === session && session.shown === step) drawArrows(this.parts.frames);
        });
        const follow = session.mode !== "live" || !session.following;
        this.source.mark(
            traceMap.files[site.file],
            site.line,
            step.changed && made ? { file: traceMap.files[made.file], line: made.line } : null,
            follow,
        );
    }

    /**
     * Calls `callback` on the next frame, unless the view is disposed of first.
     * @param {() => void} callback
     */
    frame(callback) {
        const id = requestAnimationFrame(() => {
            this.waitingFrames.delete(id);
            callback();
        });
        this.waitingFrames.add(id);
    }

    // Ends what the view started: its observer, its listeners, its frames and the text
    // held back for a screen reader, and lets go of the session shown (which goes on,
    // no longer drawn). A caller that takes the view off the page for good calls it
    // once; nothing is called on the view after.
    dispose() {
        this.resizes.disconnect();
        this.ending.abort();
        for (const id of this.waitingFrames) cancelAnimationFrame(id);
        this.waitingFrames.clear();
        this.hush();
        this.session = null;
    }
}
