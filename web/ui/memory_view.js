// The memory view: the frames of the running functions drawn as memory cells beside
// the terminal, the steps of a traced run (steps.js) kept for going back and forth,
// and the run paused at each change or each line when a person steps through it.
//
// Modes, as links name them: off (the plain program, no view), live (the view follows
// the run), change (stop at each step that changes memory), line (stop at each line).
import { KEEP, describe, keepLatest, stopsAt, touches } from "../trace/steps.js";

export const MODES = ["off", "live", "change", "line"];
const YIELD_MS = 12;  // a live run lets the page draw and its timers fire this often
const LIVE_DRAW_MS = 100;  // a live run's view is drawn at most this often

// A new element: tag.class, with text or children.
function element(tag, className, content) {
    const node = document.createElement(tag);
    if (className)
        node.className = className;
    if (typeof content === "string")
        node.textContent = content;
    else if (content)
        node.append(...content);
    return node;
}

// The id of the cells of variable `name` in the frame at `base`.
function cellsId(base, name) {
    return `cells-${base}-${name}`;
}

// The classes that a value's cell takes from its marks: a store of the value already
// there is drawn more quietly than a change.
function markClasses(value) {
    return `${value.set ? "" : " unset"}${value.changed ? " changed" : value.wrote ? " wrote" : ""}`;
}

const HANGUL = /[\u1100-\u11ff\u3130-\u318f\uac00-\ud7a3]/u;

// Marks `node` as Korean if `text` has Hangul, so that a screen reader reads it so.
function language(node, text) {
    if (HANGUL.test(text))
        node.lang = "ko";
    return node;
}

// Tags `node` with where its object lies in memory, for the links of pointers to it.
function placed(node, value) {
    if (value.address !== undefined) {
        node.dataset.address = String(value.address);
        node.dataset.size = String(value.size ?? 1);
    }
    return node;
}

// Bytes as two hex digits each.
function hexBytes(bytes) {
    return [...bytes].map((byte) => byte.toString(16).padStart(2, "0")).join(" ");
}

// A scalar, pointer or float as one cell; a float has its parts below it, unless it is
// `compact` (in a table), where they are the cell's title. `view` keeps what the person
// has opened.
function scalarCell(view, value, drift, compact) {
    if (value.kind === "pointer") {
        // A pointer into a frame shown is a link to the cells it reaches.
        const cell = element(value.target ? "a" : "span", `cell pointer${markClasses(value)}`, `→ ${value.text}`);
        if (value.target) {
            cell.href = `#${cellsId(value.target.base, value.target.name)}`;
            cell.dataset.to = String(value.target.address);
            cell.dataset.toSize = String(value.target.size);
        }
        cell.title = `0x${value.to.toString(16)}`;
        language(cell, value.text);
        if (!value.string)
            return cell;
        // A string in constant data shows as its characters; its bytes on request.
        return element("span", "string-pointer", [cell, view.disclosure(`string-${value.to}`, "bytes",
                                                                     () => element("code", "hex", hexBytes(value.string)))]);
    }
    const cell = element("span", `cell${markClasses(value)}`, value.text);
    if (!value.set)
        cell.title = "not set";
    if (value.kind !== "float")
        return cell;
    if (compact) {
        cell.title = `${value.exact}\n${value.sign} ${value.exponent} ${value.mantissa}${value.set ? "" : "\nnot set"}`;
        return cell;
    }
    const parts = element("dl", "float", [
        element("dt", "", "exact"), element("dd", "", value.exact),
        element("dt", "", "bits"), element("dd", "bits", [
            element("span", "sign", value.sign), " ", element("span", "exponent", value.exponent), " ",
            element("span", "mantissa", value.mantissa)]),
    ]);
    if (drift)
        parts.append(element("dt", "", `x − ${drift.n}/100`), element("dd", "", drift.text));
    return element("div", "float-value", [cell, parts]);
}

// The text of a char buffer for a screen reader: its string, and how many bytes follow.
function bufferText(value) {
    if (value.cells.every((cell) => !cell.set))
        return `${value.size} bytes, not set`;
    const string = value.cells.filter((cell) => !cell.after && !cell.nul).map((cell) => cell.text).join("");
    const nul = value.cells.some((cell) => cell.nul);
    const after = value.cells.filter((cell) => cell.after).length;
    return nul ? `"${string}", then the NUL and ${after} bytes after it` : `"${string}", with no NUL`;
}

// A char buffer: its bytes as cells, 16 to a row, a UTF-8 character across its bytes.
// In a table (`compact`) the bytes after the NUL are one "+N" that opens to show them.
function byteGrid(view, value, compact) {
    const grid = element("div", compact ? "bytes compact" : "bytes");
    const text = bufferText(value);
    grid.setAttribute("role", "img");
    grid.setAttribute("aria-label", text);
    language(grid, text);
    const rest = value.cells.filter((cell) => cell.after).length;
    const key = `after-${value.address}`;
    const folded = compact && rest > 0 && !view.opened.has(key);
    for (const cell of value.cells) {
        if (folded && cell.after)
            break;
        const node = element("span", `cell${markClasses(cell)}${cell.nul ? " nul" : ""}${cell.after ? " after" : ""}`,
                             cell.text);
        if (cell.size > 1)
            node.style.gridColumn = `span ${cell.size}`;
        node.title = `[${cell.index}]${cell.set ? "" : " not set"}`;
        grid.append(language(placed(node, cell), cell.text));
    }
    if (!compact || !rest)
        return grid;
    const toggle = element("button", "cell after more", folded ? `+${rest}` : "−");
    toggle.type = "button";
    toggle.setAttribute("aria-expanded", String(!folded));
    toggle.setAttribute("aria-label", folded ? `show the ${rest} bytes after the NUL` : "hide the bytes after the NUL");
    toggle.dataset.toggle = key;
    return element("span", "buffer", [grid, toggle]);
}

function isScalar(value) {
    return value.kind === "scalar" || value.kind === "pointer" || value.kind === "float";
}

// A value of any type, drawn by its kind, each object tagged with its place in memory.
function draw(view, value, drift, compact = false) {
    return placed(drawn(view, value, drift, compact), value);
}

function drawn(view, value, drift, compact) {
    if (isScalar(value))
        return scalarCell(view, value, drift, compact);
    if (value.kind === "bytes")
        return byteGrid(view, value, compact);
    if (value.kind === "struct")
        return recordTable(view, [value]);
    const items = value.items;
    if (items.length && items[0].kind === "struct")
        return recordTable(view, items);
    if (items.length && items[0].kind === "bytes") {  // a table of strings: a grid of rows
        const rows = element("div", "rows");
        items.forEach((row, i) => rows.append(element("div", "row", [element("span", "index", `[${i}]`),
                                                                     draw(view, row)])));
        return rows;
    }
    if (items.length && items[0].kind === "array") {  // a matrix
        const table = element("table", "matrix");
        items.forEach((row, i) => table.append(placed(element("tr", "", [
            element("th", "", `[${i}]`),
            ...row.items.map((item) => placed(element("td", "", [draw(view, item, null, true)]), item))]), row)));
        return table;
    }
    const table = element("table", "array");
    table.append(element("tr", "", items.map((_, i) => element("th", "", `[${i}]`))),
                 element("tr", "", items.map((item) => placed(element("td", "", [draw(view, item, null, true)]), item))));
    return table;
}

// Records as rows, with a column for each field.
function recordTable(view, records) {
    const table = element("table", "records");
    const many = records.length > 1;
    table.append(element("tr", "", [...(many ? [element("th", "", [element("span", "visually-hidden", "index")])] : []),
                                    ...records[0].fields.map((field) => element("th", "", field.name))]));
    records.forEach((record, i) => table.append(placed(element("tr", "", [
        ...(many ? [element("th", "", `[${i}]`)] : []),
        ...record.fields.map((field) => element("td", "", [draw(view, field.value, null, true)]))]), record)));
    return table;
}

// The element of `cells` (a variable's) that holds the object of `size` bytes at
// `address`: the one that starts there with that size, else the smallest that starts
// there and holds it, else the variable.
function pointedElement(cells, address, size) {
    const starting = [...cells.querySelectorAll(`[data-address="${address}"]`)];
    const holding = starting.filter((node) => Number(node.dataset.size) >= size)
        .sort((a, b) => Number(a.dataset.size) - Number(b.dataset.size));
    return holding[0] ?? starting[0] ?? cells;
}

// The drift of a float from n/100, n the number of times it has changed: its exact
// value less the exact n/100.
function drift(value, n) {
    let scaled = Math.abs(value.value);
    let power = 1n;
    while (!Number.isInteger(scaled)) {  // value = scaled / power, exactly
        scaled *= 2;
        power *= 2n;
    }
    const x = BigInt(scaled) * (value.value < 0 ? -1n : 1n);
    const difference = Number(x * 100n - BigInt(n) * power) / Number(power * 100n);
    return { n, text: difference === 0 ? "0" : `${difference > 0 ? "+" : ""}${difference.toPrecision(3)}` };
}

export class MemoryView {
    // `parts`: the view's elements (`said` is where a screen reader hears the step);
    // `source.mark(file, nextLine, madeLine, follow)` marks the source.
    constructor(parts, source) {
        this.parts = parts;
        this.source = source;
        this.mode = "live";
        this.run = null;
        this.opened = new Set();  // the keys of what the person has opened: a string's bytes, a name's tail
        parts.back.addEventListener("click", () => this.back());
        parts.next.addEventListener("click", () => this.next());
        parts.continue.addEventListener("click", () => this.continue());
        parts.frames.addEventListener("click", (event) => {
            const toggle = event.target.closest("button[data-toggle]");
            if (toggle) {
                const key = toggle.dataset.toggle;
                if (!this.opened.delete(key))
                    this.opened.add(key);
                this.show();
                parts.frames.querySelector(`button[data-toggle="${key}"]`)?.focus();
                return;
            }
            // A pointer's link brings what it reaches into view and outlines it, without
            // a step in the browser's history.
            const link = event.target.closest("a.pointer");
            if (!link)
                return;
            event.preventDefault();
            const cells = document.getElementById(link.hash.slice(1));
            if (!cells)
                return;
            for (const old of parts.frames.querySelectorAll(".pointed"))
                old.classList.remove("pointed");
            const target = pointedElement(cells, link.dataset.to, Number(link.dataset.toSize));
            target.classList.add("pointed");
            target.tabIndex = -1;
            target.focus({ preventScroll: true });
            target.scrollIntoView({ block: "nearest" });
        });
        this.idle("Choose a program.");
    }

    // A button that opens and closes `content()` under `label`, kept open across steps.
    disclosure(key, label, content) {
        const open = this.opened.has(key);
        const button = element("button", "disclose", label);
        button.type = "button";
        button.dataset.toggle = key;
        button.setAttribute("aria-expanded", String(open));
        return element("span", "disclosure", [button, ...(open ? [content()] : [])]);
    }

    // No traced run: the view says why.
    idle(text) {
        this.run = null;
        this.parts.frames.replaceChildren(element("p", "empty", text));
        this.parts.step.textContent = "";
        this.parts.where.textContent = "";
        this.parts.said.textContent = "";
        this.buttons();
    }

    // A traced run begins: `map` is its program's, `memory()` its bytes;
    // `options.drift` names a float whose drift from n/100 is shown. `recorder` holds
    // the steps: a Recorder (steps.js), or for a run in a worker null, and the steps
    // come to receive(). The run stops where `stopping` says: its mode, or live once
    // Continue is pressed, while Back, Next and the count keep to the mode.
    begin(map, recorder, memory, options = {}) {
        recorder ??= { steps: [], total: 0, changes: 0 };
        this.release();
        this.run = { map, recorder, memory, options, shown: null, following: true, paused: null,
                     stopping: this.mode, waiting: false, lastYield: performance.now(), n: 0,
                     scheduled: false, drawAfter: performance.now() + LIVE_DRAW_MS, saidAt: 0, ended: false };
        this.parts.frames.replaceChildren(element("p", "empty", "The program starts."));
        this.parts.step.textContent = "";
        this.parts.where.textContent = "";
        this.buttons();
    }

    // The mode for runs from now on, and for the run going on unless it is off. A run
    // in a worker decides its stops there: `stoppingChanged(mode)`, if set, tells it.
    setMode(mode) {
        this.mode = mode;
        if (this.run && mode !== "off") {
            this.stopAt(mode);
            if (mode === "live")
                this.continue();
            else
                this.show();
        }
    }

    // Where the run going on stops from now on: at the steps of `mode`.
    stopAt(mode) {
        if (this.run.stopping !== mode) {
            this.run.stopping = mode;
            this.stoppingChanged?.(mode);
        }
    }

    // The hook of the run: `step` was just recorded. Returns a promise when the program
    // is to wait: for Next in a step mode, or for the page to draw in live mode.
    line(step) {
        const run = this.run;
        if (!run)
            return undefined;
        if (run.options.drift)
            this.count(step);
        if (stopsAt(run.stopping, step)) {
            if (run.following)
                run.shown = step;
            this.show();
            return new Promise((resolve) => {
                run.paused = resolve;
                this.buttons();
            });
        }
        this.follow();
        // The clock is read every few steps: reading it costs as much as a step.
        if ((step.number & 63) !== 0)
            return undefined;
        const now = performance.now();
        if (now - run.lastYield < YIELD_MS)
            return undefined;
        run.lastYield = now;
        return new Promise((resolve) => {
            const channel = new MessageChannel();
            channel.port1.onmessage = () => resolve();
            channel.port2.postMessage(null);
        });
    }

    // Steps that a run in a worker sent ({ steps, paused, total, changes }); when it
    // has stopped at the last of them, `resume()` lets it go on.
    receive(batch, resume) {
        const run = this.run;
        if (!run)
            return;
        const kept = run.recorder;
        for (const step of batch.steps) {
            if (run.options.drift)
                this.count(step);
            kept.steps.push(step);
        }
        keepLatest(kept.steps, KEEP);
        kept.total = batch.total;
        kept.changes = batch.changes;
        if (batch.paused) {
            if (run.following)
                run.shown = kept.steps[kept.steps.length - 1];
            run.paused = resume;
            this.show();
        } else {
            this.follow();
        }
    }

    // The program waits for input (`on`), or has its answer: the view says so.
    waiting(on) {
        const run = this.run;
        if (!run || run.waiting === on)
            return;
        run.waiting = on;
        // Drawn on the next frame, after the prompt: the view never holds up the terminal.
        if (run.following && run.stopping === "live")
            this.follow(true);
        else
            this.show();
    }

    // Draws the newest step soon, if the view follows the run: on the next frame, or
    // later when drawing takes long, so that a live run keeps most of the time; `soon`
    // asks for the next frame.
    follow(soon = false) {
        const run = this.run;
        if (soon)
            run.drawAfter = 0;
        if (!run.following || run.scheduled)
            return;
        run.scheduled = true;
        const draw = () => requestAnimationFrame(() => {
            run.scheduled = false;
            if (this.run !== run || !run.following)
                return;
            const started = performance.now();
            run.shown = run.recorder.steps[run.recorder.steps.length - 1];
            this.show();
            const now = performance.now();
            // The page lays out and paints what was drawn too: ten times a second is
            // live to the eye and leaves the program most of the time.
            run.drawAfter = now + Math.max(LIVE_DRAW_MS, 3 * (now - started));
        });
        const wait = run.drawAfter - performance.now();
        if (wait > 0)
            setTimeout(draw, wait);
        else
            draw();
    }

    // Counts the changes of the drift variable (main's), the n of n/100.
    count(step) {
        const run = this.run;
        const main = step.frames[0];
        run.driftVar ??= run.map.functions[main.fn].vars.find((v) => v.name === run.options.drift) ?? null;
        if (!run.driftVar)
            return;
        if (touches(main.diff, run.driftVar.frame - main.lo, 4))
            run.n++;
        step.n = run.n;
    }

    // The run has ended (or was stopped): its last step stays shown.
    end() {
        const run = this.run;
        if (!run)
            return;
        this.release();
        run.ended = true;
        run.waiting = false;
        if (run.following)
            run.shown = run.recorder.steps.findLast((step) => this.visible(step)) ?? null;
        this.show();
    }

    // Lets a paused program go on.
    release() {
        const paused = this.run?.paused;
        if (paused) {
            this.run.paused = null;
            paused();
        }
    }

    // The steps that Back and Next go through in this mode: every step, or in change
    // mode those that changed memory.
    visible(step) {
        return this.mode !== "change" || step.changed;
    }

    back() {
        const run = this.run;
        if (!run?.shown)
            return;
        const steps = run.recorder.steps;
        for (let i = steps.indexOf(run.shown) - 1; i >= 0; i--) {
            if (this.visible(steps[i])) {
                run.shown = steps[i];
                run.following = false;
                this.show();
                return;
            }
        }
    }

    // The next step kept; at the newest, the program makes the next one, stopping
    // again at the steps of the mode if Continue had let it run on.
    next() {
        const run = this.run;
        if (!run)
            return;
        const steps = run.recorder.steps;
        for (let i = steps.indexOf(run.shown) + 1; i < steps.length; i++) {
            if (this.visible(steps[i])) {
                run.shown = steps[i];
                run.following = i === steps.length - 1;
                this.show();
                return;
            }
        }
        run.following = true;
        if (this.mode !== "live" && !run.ended)
            this.stopAt(this.mode);
        this.release();
        this.buttons();
    }

    // Runs on without stopping, the view following.
    continue() {
        const run = this.run;
        if (!run)
            return;
        run.following = true;
        this.stopAt("live");
        run.shown = run.recorder.steps.findLast((step) => this.visible(step)) ?? null;
        this.show();
        this.release();
    }

    buttons() {
        const run = this.run;
        const steps = run?.recorder.steps ?? [];
        const at = run?.shown ? steps.indexOf(run.shown) : -1;
        this.parts.back.disabled = !run || !steps.slice(0, Math.max(at, 0)).some((s) => this.visible(s));
        this.parts.next.disabled = !run || (at === steps.length - 1 && !run.paused) || at < 0;
        this.parts.continue.disabled = !run || run.ended || (run.following && run.stopping === "live" && !run.paused);
    }

    // Says the step to a screen reader: each step where the person steps, and at most
    // once a second while the run goes on by itself.
    say(text, stepping) {
        const run = this.run;
        const now = performance.now();
        if (!stepping && now - run.saidAt < 1000)
            return;
        run.saidAt = now;
        this.parts.said.textContent = text;
    }

    // Draws the step shown: its frames, where it is, and the source lines marked.
    show() {
        const run = this.run;
        const step = run?.shown;
        this.buttons();
        if (!step)
            return;
        const { map } = run;
        const change = this.mode === "change";
        const steps = run.recorder.steps;
        const number = change ? step.change : step.number;
        const total = change ? run.recorder.changes : run.recorder.total;
        const oldest = !steps.slice(0, steps.indexOf(step)).some((s) => this.visible(s));
        const first = change ? step.change === 1 : step.number === 1;
        this.parts.step.textContent = `step ${number} of ${total}` +
            (oldest && !first ? `, the oldest kept: the steps before it are let go` : "");
        const site = map.sites[step.site];
        const made = step.from >= 0 ? map.sites[step.from] : null;
        const file = (s) => map.files[s.file].split("/").pop();
        const newest = step === steps[steps.length - 1];
        this.parts.where.textContent = run.waiting && newest && !run.ended
            ? `waiting for input, line ${site.line} of ${file(site)}`
            : `next: line ${site.line} of ${file(site)}` +
              (made && step.changed ? `; changed by line ${made.line} of ${file(made)}` : "");
        const stepping = run.stopping !== "live" || !run.following || run.ended;
        this.say(`${this.parts.step.textContent}; ${this.parts.where.textContent}`, stepping);
        const frames = describe(map, step, new Uint8Array(run.memory().buffer));
        this.parts.frames.replaceChildren(...frames.map((frame, index) => {
            const box = element("section", "frame", [element("h3", "", frame.name)]);
            box.setAttribute("aria-label", `${frame.name}'s frame`);
            const list = element("dl", "vars");
            for (const v of frame.vars) {
                const shift = run.options.drift === v.name && index === 0 && step.n !== undefined;
                const cells = element("dd", "", [draw(this, v.value, shift ? drift(v.value, step.n) : null)]);
                cells.id = cellsId(frame.base, v.name);
                list.append(element("dt", "", [element("code", "", `${v.type} ${v.name}`)]), cells);
            }
            if (!frame.vars.length)
                list.append(element("dd", "empty", "no variables here"));
            box.append(list);
            return box;
        }));
        const follow = this.mode !== "live" || !run.following;
        this.source.mark(map.files[site.file], site.line, step.changed && made ? { file: map.files[made.file], line: made.line } : null, follow);
    }
}
