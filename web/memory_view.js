// The memory view: the frames of the running functions drawn as memory cells beside
// the terminal, the steps of a traced run (steps.js) kept for going back and forth,
// and the run paused at each change or each line when a person steps through it.
//
// Modes, as links name them: off (the plain program, no view), live (the view follows
// the run), change (stop at each step that changes memory), line (stop at each line).
import { KEEP, describe, keepLatest, stopsAt } from "./steps.js";

export const MODES = ["off", "live", "change", "line"];
const YIELD_MS = 12;  // a live run lets the page draw and its timers fire this often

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

// The classes that a value's cell takes from its marks.
function markClasses(value) {
    return `${value.set ? "" : " unset"}${value.changed ? " changed" : ""}`;
}

// A scalar, pointer or float as one cell; a float has its parts below it, unless it is
// `compact` (in a table), where they are the cell's title.
function scalarCell(value, drift, compact) {
    if (value.kind === "pointer") {
        // A pointer into a frame shown is a link to the cells it reaches.
        const cell = element(value.target ? "a" : "span", `cell pointer${markClasses(value)}`, `→ ${value.text}`);
        if (value.target)
            cell.href = `#${cellsId(value.target.base, value.target.name)}`;
        cell.title = `0x${value.address.toString(16)}`;
        return cell;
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

// A char buffer: its bytes as cells, 16 to a row, a UTF-8 character across its bytes.
function byteGrid(value, compact) {
    const grid = element("div", compact ? "bytes compact" : "bytes");
    for (const cell of value.cells) {
        if (compact && cell.after)
            break;
        const node = element("span", `cell${markClasses(cell)}${cell.nul ? " nul" : ""}${cell.after ? " after" : ""}`,
                             cell.text);
        if (cell.size > 1)
            node.style.gridColumn = `span ${cell.size}`;
        node.title = `[${cell.index}]${cell.set ? "" : " not set"}`;
        grid.append(node);
    }
    if (compact) {
        const rest = value.cells.filter((cell) => cell.after).length;
        if (rest)
            grid.append(element("span", "cell after more", `+${rest}`));
    }
    return grid;
}

function isScalar(value) {
    return value.kind === "scalar" || value.kind === "pointer" || value.kind === "float";
}

// A value of any type, drawn by its kind.
function draw(value, drift, compact = false) {
    if (isScalar(value))
        return scalarCell(value, drift, compact);
    if (value.kind === "bytes")
        return byteGrid(value, compact);
    if (value.kind === "struct")
        return recordTable([value]);
    const items = value.items;
    if (items.length && items[0].kind === "struct")
        return recordTable(items);
    if (items.length && items[0].kind === "bytes") {  // a table of strings: a grid of rows
        const rows = element("div", "rows");
        items.forEach((row, i) => rows.append(element("div", "row", [element("span", "index", `[${i}]`), byteGrid(row)])));
        return rows;
    }
    if (items.length && items[0].kind === "array") {  // a matrix
        const table = element("table", "matrix");
        items.forEach((row, i) => table.append(element("tr", "", [
            element("th", "", `[${i}]`), ...row.items.map((item) => element("td", "", [draw(item, null, true)]))])));
        return table;
    }
    const table = element("table", "array");
    table.append(element("tr", "", items.map((_, i) => element("th", "", `[${i}]`))),
                 element("tr", "", items.map((item) => element("td", "", [draw(item, null, true)]))));
    return table;
}

// Records as rows, with a column for each field.
function recordTable(records) {
    const table = element("table", "records");
    const many = records.length > 1;
    table.append(element("tr", "", [...(many ? [element("th", "", "")] : []),
                                    ...records[0].fields.map((field) => element("th", "", field.name))]));
    records.forEach((record, i) => table.append(element("tr", "", [
        ...(many ? [element("th", "", `[${i}]`)] : []),
        ...record.fields.map((field) => element("td", "", [draw(field.value, null, true)]))])));
    return table;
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
    // `parts`: the view's elements; `source.mark(file, nextLine, madeLine, follow)`
    // marks the source.
    constructor(parts, source) {
        this.parts = parts;
        this.source = source;
        this.mode = "live";
        this.run = null;
        parts.back.addEventListener("click", () => this.back());
        parts.next.addEventListener("click", () => this.next());
        parts.continue.addEventListener("click", () => this.continue());
        // A pointer's link brings its cells into view and marks them, without a step
        // in the browser's history.
        parts.frames.addEventListener("click", (event) => {
            const link = event.target.closest("a.pointer");
            if (!link)
                return;
            event.preventDefault();
            const cells = document.getElementById(link.hash.slice(1));
            if (!cells)
                return;
            for (const old of parts.frames.querySelectorAll(".pointed"))
                old.classList.remove("pointed");
            cells.classList.add("pointed");
            cells.tabIndex = -1;
            cells.focus({ preventScroll: true });
            cells.scrollIntoView({ block: "nearest" });
        });
        this.idle("Choose a program.");
    }

    // No traced run: the view says why.
    idle(text) {
        this.run = null;
        this.parts.frames.replaceChildren(element("p", "empty", text));
        this.parts.step.textContent = "";
        this.parts.where.textContent = "";
        this.buttons();
    }

    // A traced run begins: `map` is its program's, `memory()` its bytes;
    // `options.drift` names a float whose drift from n/100 is shown. `recorder` holds
    // the steps: a Recorder (steps.js), or for a run in a worker null, and the steps
    // come to receive().
    begin(map, recorder, memory, options = {}) {
        recorder ??= { steps: [], total: 0, changes: 0 };
        this.release();
        this.run = { map, recorder, memory, options, shown: null, following: true, paused: null,
                     policy: this.mode, lastYield: performance.now(), n: 0,
                     scheduled: false, ended: false };
        this.parts.frames.replaceChildren(element("p", "empty", "The program starts."));
        this.parts.step.textContent = "";
        this.parts.where.textContent = "";
        this.buttons();
    }

    // The mode for runs from now on, and for the run going on unless it is off. A run
    // in a worker decides its stops there: `policyChanged(mode)`, if set, tells it.
    setMode(mode) {
        this.mode = mode;
        if (this.run && mode !== "off") {
            this.run.policy = mode;
            this.policyChanged?.(mode);
            if (mode === "live")
                this.continue();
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
        if (stopsAt(run.policy, step)) {
            if (run.following)
                run.shown = step;
            this.show();
            return new Promise((resolve) => {
                run.paused = resolve;
                this.buttons();
            });
        }
        this.follow();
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

    // Draws the newest step on the next frame, if the view follows the run.
    follow() {
        const run = this.run;
        if (!run.following || run.scheduled)
            return;
        run.scheduled = true;
        requestAnimationFrame(() => {
            run.scheduled = false;
            if (this.run === run && run.following) {
                run.shown = run.recorder.steps[run.recorder.steps.length - 1];
                this.show();
            }
        });
    }

    // Counts the changes of the drift variable (main's), the n of n/100.
    count(step) {
        const run = this.run;
        const main = step.frames[0];
        const variable = run.map.functions[main.fn].vars.find((v) => v.name === run.options.drift);
        if (!variable)
            return;
        const at = variable.frame - main.lo;
        if (main.diff?.subarray(at, at + 4).some((changed) => changed))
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
        return this.run.policy !== "change" || step.changed;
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
        this.release();  // at the newest step: the program makes the next one
        this.buttons();
    }

    // Runs on without stopping, the view following.
    continue() {
        const run = this.run;
        if (!run)
            return;
        run.following = true;
        if (run.policy !== "live" && run.paused) {
            run.policy = "live";
            this.policyChanged?.("live");
        }
        run.shown = run.recorder.steps[run.recorder.steps.length - 1] ?? null;
        this.show();
        this.release();
    }

    buttons() {
        const run = this.run;
        const steps = run?.recorder.steps ?? [];
        const at = run?.shown ? steps.indexOf(run.shown) : -1;
        this.parts.back.disabled = !run || !steps.slice(0, Math.max(at, 0)).some((s) => this.visible(s));
        this.parts.next.disabled = !run || (at === steps.length - 1 && !run.paused) || at < 0;
        this.parts.continue.disabled = !run || run.ended || (run.following && !run.paused);
    }

    // Draws the step shown: its frames, where it is, and the source lines marked.
    show() {
        const run = this.run;
        const step = run?.shown;
        this.buttons();
        if (!step)
            return;
        const { map } = run;
        const change = run.policy === "change";
        const number = change ? step.change : step.number;
        const total = change ? run.recorder.changes : run.recorder.total;
        this.parts.step.textContent = `step ${number} of ${total}`;
        const site = map.sites[step.site];
        const made = step.from >= 0 ? map.sites[step.from] : null;
        const file = (s) => map.files[s.file].split("/").pop();
        this.parts.where.textContent = `next: line ${site.line} of ${file(site)}` +
            (made && step.changed ? `; changed by line ${made.line} of ${file(made)}` : "");
        const frames = describe(map, step, new Uint8Array(run.memory().buffer));
        this.parts.frames.replaceChildren(...frames.map((frame, index) => {
            const box = element("section", "frame", [element("h3", "", frame.name)]);
            box.setAttribute("aria-label", `${frame.name}'s frame`);
            const list = element("dl", "vars");
            for (const v of frame.vars) {
                const shift = run.options.drift === v.name && index === 0 && step.n !== undefined;
                const cells = element("dd", "", [draw(v.value, shift ? drift(v.value, step.n) : null)]);
                cells.id = cellsId(frame.base, v.name);
                list.append(element("dt", "", [element("code", "", `${v.type} ${v.name}`)]), cells);
            }
            if (!frame.vars.length)
                list.append(element("dd", "empty", "no variables here"));
            box.append(list);
            return box;
        }));
        const follow = run.policy !== "live" || !run.following || run.ended;
        this.source.mark(map.files[site.file], site.line, step.changed && made ? { file: map.files[made.file], line: made.line } : null, follow);
    }
}
