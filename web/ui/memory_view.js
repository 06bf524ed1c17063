// The memory view: the frames of the running functions drawn as memory cells beside
// the terminal, for the step that a traced run's session (run/session.js) shows, and
// the buttons that step through it. The run keeps the steps and decides where the
// program stops, and which step is shown; this draws.
import { bytesOf, describe, describeStore } from "../trace/describe.js";
import { say, t } from "../i18n/language.js";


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

// A panel of the view: a section headed `title`, named `label` for a screen reader.
function section(className, title, label, ...content) {
    const box = element("section", className, [element("h3", "", title), ...content]);
    box.setAttribute("aria-label", label);
    return box;
}

// "· 76 bytes at 0x1f2a0": an object's size and address.
function extent(size, address) {
    return t(size === 1 ? "memory.extentOne" : "memory.extent", { size, address: `0x${address.toString(16)}` });
}

// An object of the view as a term and its description: `term`, then its place (`where`:
// its extent's text, then any controls) over `content`; `id` names its cells, which
// pointers link to.
function described(term, id, [text, ...controls], content, className = "") {
    const cells = element("dd", className, [element("span", "place", [element("span", "extent", text), ...controls]), ...content]);
    cells.id = id;
    return [element("dt", "", [term]), cells];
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
        // A pointer into a heap block is named by the block, in the page's language.
        const named = value.block ? t(value.block.freed ? "memory.freedBlockAt" : "memory.blockAt",
                                      { address: `0x${value.block.address.toString(16)}` }) +
            (value.block.offset ? ` +${value.block.offset}` : "") : value.text;
        const text = value.nowhere ? `→ ${t("memory.nowhere", { text: named })}` : `→ ${named}`;
        const cell = element(value.target ? "a" : "span",
                             `cell pointer${markClasses(value)}${value.freed ? " dangling" : ""}${value.nowhere ? " nowhere" : ""}`, text);
        if (value.target) {
            cell.href = `#${value.target.cells}`;
            cell.dataset.to = String(value.target.address);
            cell.dataset.toSize = String(value.target.size);
        }
        cell.title = `0x${value.to.toString(16)}`;
        language(cell, value.text);
        if (!value.string)
            return cell;
        // A string in constant data shows as its characters; its bytes on request.
        return element("span", "string-pointer", [cell, view.disclosure(`string-${value.to}`, t("memory.bytes"),
                                                                     () => element("code", "hex", hexBytes(value.string)))]);
    }
    const cell = element("span", `cell${markClasses(value)}`, value.text);
    if (!value.set)
        cell.title = t("memory.notSet");
    if (value.kind !== "float")
        return cell;
    if (compact) {
        cell.title = `${value.exact}\n${value.sign} ${value.exponent} ${value.mantissa}${value.set ? "" : `\n${t("memory.notSet")}`}`;
        return cell;
    }
    const parts = element("dl", "float", [
        element("dt", "", t("float.exact")), element("dd", "", value.exact),
        element("dt", "", t("float.bits")), element("dd", "bits", [
            element("span", "sign", value.sign), " ", element("span", "exponent", value.exponent), " ",
            element("span", "mantissa", value.mantissa)]),
        element("dt", "sign", t("float.sign")), element("dd", "", `${value.sign} (${value.sign === "1" ? "−" : "+"})`),
        element("dt", "exponent", t("float.exponent")), element("dd", "", exponentText(value)),
        element("dt", "mantissa", t("float.significand")),
        element("dd", "", t("float.binary", { lead: value.subnormal ? "0" : "1", mantissa: value.mantissa })),
    ]);
    if (value.gap !== null)
        parts.append(element("dt", "", t("float.gap")), element("dd", "gap", gapText(value, drift)));
    if (drift)
        parts.append(element("dt", "", `x − ${drift.n}/100`), element("dd", "", drift.text));
    return element("div", "float-value", [cell, parts]);
}

// 2 to the power `n`, written with superscript digits: 2⁻⁷.
function power(n) {
    const digits = "⁰¹²³⁴⁵⁶⁷⁸⁹";
    return `2${n < 0 ? "⁻" : ""}${[...String(Math.abs(n))].map((d) => digits[d]).join("")}`;
}

// A float's exponent field and the power of two it scales the significand by.
function exponentText(value) {
    if (value.power === null)
        return t("float.allOnes", { exponent: value.exponent });
    return t(value.subnormal ? "float.subnormal" : "float.power", { exponent: value.exponent, power: power(value.power) });
}

// The spacing of floats at a float's value, in a sentence: a sum that moves it by less
// than half of it rounds back to it, which is where float_step's x stops.
function gapText(value, drift) {
    const gap = 2 ** value.gap;
    return t("float.next", { type: value.mantissa.length === 23 ? "float" : "double", power: power(value.gap),
                             gap: gap.toPrecision(3), sum: t(drift ? "float.sumDrift" : "float.sumAny"),
                             half: (gap / 2).toPrecision(3) });
}

// The text of a char buffer for a screen reader: its string, and how many bytes follow.
function bufferText(value) {
    if (value.cells.every((cell) => !cell.set))
        return t("memory.bufferUnset", { size: value.size });
    const string = value.cells.filter((cell) => !cell.after && !cell.nul).map((cell) => cell.text).join("");
    const nul = value.cells.some((cell) => cell.nul);
    const after = value.cells.filter((cell) => cell.after).length;
    return t(nul ? "memory.bufferNul" : "memory.bufferNoNul", { text: string, after });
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
        node.title = cell.set ? `[${cell.index}]` : t("memory.indexNotSet", { index: `[${cell.index}]` });
        grid.append(language(placed(node, cell), cell.text));
    }
    if (!compact || !rest)
        return grid;
    const toggle = element("button", "cell after more", folded ? `+${rest}` : "−");
    toggle.type = "button";
    toggle.setAttribute("aria-expanded", String(!folded));
    toggle.setAttribute("aria-label", folded ? t("memory.showAfter", { count: rest }) : t("memory.hideAfter"));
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
    if (value.kind === "raw")
        return rawStrip(value);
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

// Records as rows, with a column for each field headed by its offset, and a column of
// padding cells for each run of bytes that no field covers, where it lies.
function recordTable(view, records) {
    const table = element("table", "records");
    const many = records.length > 1;
    const columns = [...records[0].fields.map((field, i) => ({ offset: field.offset, field: i })),
                     ...records[0].padding.map((gap, i) => ({ offset: gap.offset, gap: i }))]
        .sort((a, b) => a.offset - b.offset);
    const heading = (column) => {
        if (column.gap === undefined)
            return element("th", "", [records[0].fields[column.field].name, " ", element("span", "offset", `+${column.offset}`)]);
        const gap = records[0].padding[column.gap];
        return element("th", "padding", [element("span", "visually-hidden", t("memory.paddingAt", { size: gap.size })),
                                          element("span", "offset", `+${column.offset}`)]);
    };
    table.append(element("tr", "", [...(many ? [element("th", "", [element("span", "visually-hidden", t("memory.index"))])] : []),
                                    ...columns.map(heading)]));
    records.forEach((record, i) => table.append(placed(element("tr", "", [
        ...(many ? [element("th", "", `[${i}]`)] : []),
        ...columns.map((column) => column.gap === undefined
            ? element("td", "", [draw(view, record.fields[column.field].value, null, true)])
            : element("td", "padding", [paddingCells(record.padding[column.gap])]))]), record)));
    return table;
}

// A run of padding bytes as a cell each, named as padding for a screen reader.
function paddingCells(gap) {
    const cells = element("span", "padding-bytes");
    cells.setAttribute("role", "img");
    cells.setAttribute("aria-label", t("memory.padding", { size: gap.size }));
    for (let k = 0; k < gap.size; k++)
        cells.append(element("span", "cell padding", "·"));
    cells.title = t("memory.paddingTitle", { size: gap.size });
    return placed(cells, gap);
}

// A variable as its bytes in memory order, in hex: one strip, each scalar's or char's
// bytes together, padding marked, and each matrix row's start marked with its index.
function byteStrip(v, bytes) {
    const strip = element("div", "byte-strip");
    strip.setAttribute("role", "group");
    strip.setAttribute("aria-label", t("memory.strip", { count: bytes.length, name: v.name }));
    let group = null;
    for (const b of bytes) {
        if (b.row !== undefined)
            strip.append(element("span", "row-start", `[${b.row}]`));
        if (b.first) {
            group = element("span", b.padding ? "leaf padding" : "leaf");
            group.setAttribute("role", "group");
            // describe.js names a padding byte's leaf "PATH padding", PATH the record's.
            group.setAttribute("aria-label", b.padding ? t("memory.leafPadding", { path: b.leaf.replace(/ padding$/, "") }).trim()
                : `${v.name}${b.leaf}`);
            strip.append(group);
        }
        const cell = element("span", `cell byte${markClasses(b)}${b.padding ? " padding" : ""}`,
                             b.byte.toString(16).padStart(2, "0"));
        cell.title = b.set ? `+${b.offset}` : t("memory.offsetNotSet", { offset: `+${b.offset}` });
        group.append(cell);
    }
    return strip;
}

// A heap block that no pointer types, as its bytes in hex, 16 to a row.
function rawStrip(value) {
    const strip = element("div", "byte-strip raw");
    strip.setAttribute("role", "group");
    strip.setAttribute("aria-label", t("memory.rawStrip", { size: value.size }));
    value.cells.forEach((b, k) => {
        const cell = element("span", `cell byte${markClasses(b)}`, b.byte.toString(16).padStart(2, "0"));
        cell.title = b.set ? `+${k}` : t("memory.offsetNotSet", { offset: `+${k}` });
        strip.append(placed(cell, b));
    });
    return strip;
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

// The element that a pointer's link reaches in the frames shown, or null.
function linkTarget(link) {
    const cells = document.getElementById(link.hash.slice(1));
    return cells ? pointedElement(cells, link.dataset.to, Number(link.dataset.toSize)) : null;
}

const SVG = "http://www.w3.org/2000/svg";
const FOLDED = 256;  // a global larger than this is drawn only when the person opens it

// Draws, in an SVG layer over `frames` (its scrolling box), an arrow from each pointer
// whose target is shown to the cells it reaches: from the pointer's right edge to the
// target's left edge, bending around the frames' left margin when the target lies above
// or left of it. The links stay what a screen reader and the keyboard use; the layer
// is hidden from them.
function drawArrows(frames) {
    frames.querySelector(":scope > svg.arrows")?.remove();
    const links = [...frames.querySelectorAll("a.pointer[data-to]")];
    if (!links.length)
        return;
    const box = frames.getBoundingClientRect();
    const at = (rect) => ({ left: rect.left - box.left + frames.scrollLeft, right: rect.right - box.left + frames.scrollLeft,
                            top: rect.top - box.top + frames.scrollTop, bottom: rect.bottom - box.top + frames.scrollTop });
    const svg = document.createElementNS(SVG, "svg");
    svg.classList.add("arrows");
    svg.setAttribute("aria-hidden", "true");
    svg.setAttribute("width", String(frames.scrollWidth));
    svg.setAttribute("height", String(frames.scrollHeight));
    const defs = document.createElementNS(SVG, "defs");
    defs.innerHTML = '<marker id="arrow-head" viewBox="0 0 8 8" refX="7" refY="4" markerWidth="7" markerHeight="7" ' +
        'orient="auto-start-reverse"><path d="M0,0 L8,4 L0,8 z"/></marker>';
    svg.append(defs);
    for (const link of links) {
        const target = linkTarget(link);
        if (!target || !frames.contains(target))
            continue;
        const from = at(link.getBoundingClientRect());
        const to = at(target.getBoundingClientRect());
        const y1 = (from.top + from.bottom) / 2;
        const y2 = (to.top + to.bottom) / 2;
        const x1 = from.right;
        const x2 = to.left;
        const path = document.createElementNS(SVG, "path");
        // A target to the right is reached by a curve; one above or to the left, around
        // the left margin, so that the arrow does not cross the cells between.
        const d = x2 > x1 + 12
            ? `M${x1},${y1} C${x1 + 24},${y1} ${x2 - 24},${y2} ${x2},${y2}`
            : `M${from.left},${y1} C${Math.min(from.left, to.left) - 24},${y1} ${Math.min(from.left, to.left) - 24},${y2} ${to.left},${y2}`;
        path.setAttribute("d", d);
        path.setAttribute("marker-end", "url(#arrow-head)");
        path.dataset.from = link.closest("dd")?.id ?? "";
        svg.append(path);
    }
    frames.prepend(svg);
}

// Outlines, in `box`, what memory error `fault` reached: the variable or block it
// concerns, and the smallest object drawn that holds the byte it reached.
function outline(box, fault) {
    const nodes = [...box.querySelectorAll("[data-address]")].map((node) =>
        ({ node, start: Number(node.dataset.address), size: Number(node.dataset.size) }));
    const object = fault.object && nodes.filter((n) => n.start === fault.object.start && n.size === fault.object.size)
        .sort((a, b) => b.node.contains(a.node) - a.node.contains(b.node))[0];
    const address = fault.address;
    const holding = address === null ? null
        : nodes.filter((n) => n.start <= address && address < n.start + n.size).sort((a, b) => a.size - b.size)[0];
    for (const n of [object, holding])
        n?.node.classList.add("faulty");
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
    // `source.mark(file, nextLine, madeLine, follow)` marks the source, and
    // `source.steerable(on)` makes its line numbers run to their line, or do nothing.
    constructor(parts, source) {
        this.parts = parts;
        this.source = source;
        this.mode = "live";       // the mode of runs to come
        this.session = null;      // the traced run shown
        this.opened = new Set();  // the keys of what the person has opened: a string's bytes, a name's tail, a variable's bytes
        // The arrows follow the cells when the view's width changes their places.
        new ResizeObserver(() => {
            if (this.session?.shown)
                drawArrows(parts.frames);
        }).observe(parts.frames);
        this.roving = null;       // the key of the bytes switch that Tab reaches
        parts.back.addEventListener("click", () => this.session?.back());
        parts.next.addEventListener("click", () => this.session?.next());
        parts.continue.addEventListener("click", () => this.session?.continue());
        parts.over.addEventListener("click", () => this.session?.stepOver());
        parts.out.addEventListener("click", () => this.session?.stepOut());
        parts.frames.addEventListener("click", (event) => {
            // A disclosure, or a variable's bytes switch, kept as the person set it.
            const toggle = event.target.closest("button[data-toggle], button[data-bytes]");
            if (toggle) {
                const [attribute, key] = toggle.dataset.toggle ? ["toggle", toggle.dataset.toggle] : ["bytes", toggle.dataset.bytes];
                if (attribute === "bytes")
                    this.roving = key;
                if (!this.opened.delete(key))
                    this.opened.add(key);
                this.show();
                parts.frames.querySelector(`button[data-${attribute}="${key}"]`)?.focus();
                return;
            }
            // A pointer's link brings what it reaches into view and outlines it, without
            // a step in the browser's history.
            const link = event.target.closest("a.pointer");
            if (!link)
                return;
            event.preventDefault();
            const target = linkTarget(link);
            if (!target)
                return;
            for (const old of parts.frames.querySelectorAll(".pointed"))
                old.classList.remove("pointed");
            target.classList.add("pointed");
            target.tabIndex = -1;
            target.focus({ preventScroll: true });
            target.scrollIntoView({ block: "nearest" });
        });
        // ↑ ↓ Home End move between the variables' bytes switches.
        parts.frames.addEventListener("keydown", (event) => {
            const from = event.target.closest?.("button[data-bytes]");
            if (!from || !["ArrowDown", "ArrowUp", "Home", "End"].includes(event.key))
                return;
            event.preventDefault();
            const switches = [...parts.frames.querySelectorAll("button[data-bytes]")];
            const at = switches.indexOf(from);
            const to = { ArrowDown: Math.min(at + 1, switches.length - 1), ArrowUp: Math.max(at - 1, 0),
                         Home: 0, End: switches.length - 1 }[event.key];
            this.roving = switches[to].dataset.bytes;
            this.rove(this.roving).focus();
        });
        this.idle("memory.choose");
    }

    // Makes the bytes switch `key` (else the first) the one that Tab reaches: the
    // switches are one stop, ↑ and ↓ move between them, so that Tab passes the view.
    rove(key) {
        const switches = [...this.parts.frames.querySelectorAll("button[data-bytes]")];
        const chosen = switches.find((button) => button.dataset.bytes === key) ?? switches[0];
        for (const button of switches)
            button.tabIndex = button === chosen ? 0 : -1;
        return chosen;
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

    // No traced run: the view says why, `text` a Text or a catalogue key.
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
    begin(session) {
        this.session = session;
        this.hush();
        this.parts.frames.replaceChildren(say(element("p", "empty"), "memory.starts"));
        this.parts.step.textContent = "";
        this.parts.where.textContent = "";
        this.buttons();
        let scheduled = false;
        return (what) => {
            if (this.session !== session)
                return;
            if (what !== "steps") {
                this.show();
            } else if (!scheduled) {
                scheduled = true;
                requestAnimationFrame(() => {
                    scheduled = false;
                    if (this.session === session)
                        this.show();
                });
            }
        };
    }

    // The mode for runs from now on, and for the run going on unless it is off.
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
        clearTimeout(this.said?.later);
        this.said = { at: 0, later: 0 };
        this.parts.said.textContent = "";
    }

    // Says the step to a screen reader: each step where the person steps, and at most
    // once a second while the run goes on by itself. A text held back by that second is
    // said at its end, so the last state is always the one heard.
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

    // A variable's name and type, then its size, address and bytes switch over its
    // cells (or its bytes, when switched), as a term and its description.
    variable(map, v, key, shift = null) {
        const asBytes = this.opened.has(key);
        const toggle = element("button", "bytes-switch", t("memory.bytes"));
        toggle.type = "button";
        toggle.dataset.bytes = key;
        toggle.tabIndex = -1;
        toggle.setAttribute("aria-pressed", String(asBytes));
        toggle.setAttribute("aria-label", t("memory.asBytes", { name: v.name }));
        return described(element("code", "", `${v.type} ${v.name}`), v.cells, [extent(v.size, v.address), toggle],
                         [asBytes ? byteStrip(v, bytesOf(map, v)) : draw(this, v.value, shift)]);
    }

    // The panels of what lies outside the frames (describeStore's): the globals, the
    // heap's blocks (at the end, those never freed), and the strings in constant data
    // that pointers reach; each only if it has something.
    store(map, { globals, heap, constants }, ended) {
        const panels = [];
        if (globals.length) {
            const list = element("dl", "vars");
            for (const g of globals) {
                if (g.value && g.size <= FOLDED)
                    list.append(...this.variable(map, g, `bytes-global-${g.name}`));
                else  // drawn when asked for (a live run draws ten steps a second), or not kept
                    list.append(...described(element("code", "", `${g.type} ${g.name}`), g.cells, [extent(g.size, g.address)], [
                        g.value ? this.disclosure(`global-${g.name}`, t("memory.showGlobal", { name: g.name }), () => draw(this, g.value))
                                : element("span", "note", t("memory.tooLarge"))]));
            }
            panels.push(section("frame store", t("memory.globals"), t("memory.globalsLabel"), list));
        }
        if (heap.length) {
            const list = element("dl", "vars");
            const file = (site) => map.files[map.sites[site].file].split("/").pop();
            for (const block of heap) {
                const place = block.site >= 0
                    ? t("memory.blockFrom", { extent: extent(block.size, block.address), line: map.sites[block.site].line,
                                              file: file(block.site) })
                    : extent(block.size, block.address);
                list.append(...described(element("code", "", block.type ?? t("memory.block")), block.cells, [place],
                                         [block.freed ? element("span", "note", t("memory.freedHere")) : draw(this, block.value)],
                                         block.freed ? "freed" : ""));
            }
            const box = section("frame store heap", t("memory.heap"), t("memory.heapLabel"), list);
            const kept = heap.filter((block) => !block.freed);
            if (ended && kept.length) {
                const leaks = element("ul", "leaks", kept.map((block) => element("li", "", block.site >= 0
                    ? t(block.size === 1 ? "memory.leakFromOne" : "memory.leakFrom",
                        { size: block.size, line: map.sites[block.site].line, file: file(block.site) })
                    : t(block.size === 1 ? "memory.leakOne" : "memory.leak", { size: block.size }))));
                box.append(element("p", "note", t("memory.neverFreed")), leaks);
            }
            panels.push(box);
        }
        if (constants.length) {
            const list = element("dl", "vars");
            for (const c of constants) {
                list.append(...described(language(element("code", "", c.text), c.text), c.cells, [extent(c.size, c.address)],
                                         [draw(this, c.value)]));
            }
            panels.push(section("frame store", t("memory.constants"), t("memory.constantsLabel"), list));
        }
        return panels;
    }

    // Draws the step shown again, in the page's language now, and says it at once in
    // that language.
    redraw() {
        if (this.session?.shown)
            this.show(true);
    }

    // Draws the step shown: its frames, where it is, and the source lines marked;
    // `anew` says it to a screen reader even within a live run's calm second.
    show(anew = false) {
        const session = this.session;
        const step = session?.shown;
        this.buttons();
        if (!step)
            return;
        const { map } = session;
        const change = session.mode === "change";
        const number = change ? step.change : step.number;
        const total = change ? session.changes : session.total;
        this.parts.step.textContent = t(session.oldest ? "memory.stepOldest" : "memory.step", { number, total });
        const site = map.sites[step.site];
        const made = step.from >= 0 ? map.sites[step.from] : null;
        const file = (s) => map.files[s.file].split("/").pop();
        this.parts.where.textContent = session.waiting && step === session.newest && !session.ended
            ? t("memory.waiting", { line: site.line, file: file(site) })
            : made && step.changed
                ? t("memory.nextChanged", { line: site.line, file: file(site), madeLine: made.line, madeFile: file(made) })
                : t("memory.nextLine", { line: site.line, file: file(site) });
        const stepping = session.stopping !== "live" || !session.following || session.ended;
        const found = session.faults.filter((fault) => fault.step === step.number).map((fault) => t(fault.sentence));
        this.say([t("memory.said", { step: this.parts.step.textContent, where: this.parts.where.textContent }), ...found].join("; "),
                 anew || stepping || found.length > 0);
        const frames = describe(map, step, session.memory);
        const store = describeStore(map, step, session.memory, frames);
        this.parts.frames.replaceChildren(...frames.map((frame, index) => {
            const box = section("frame", frame.name, t("memory.frame", { name: frame.name }));
            const list = element("dl", "vars");
            for (const v of frame.vars) {
                const shift = session.drift === v.name && index === 0 && step.n !== undefined;
                list.append(...this.variable(map, v, `bytes-${frame.base}-${v.name}`, shift ? drift(v.value, step.n) : null));
            }
            if (!frame.vars.length)
                list.append(element("dd", "empty", t("memory.noVars")));
            box.append(list);
            return box;
        }), ...this.store(map, store, session.ended));
        // The memory errors found so far, above the frames, each with its step (a live
        // run goes on past a warning); those of the step shown marked, their bytes outlined.
        const faults = session.faults.filter((fault) => fault.step === step.number);
        this.parts.frames.prepend(...session.faults.map((fault) =>
            element("p", `fault${fault === session.stoppedBy ? " stopped" : ""}${faults.includes(fault) ? " here" : ""}`,
                    t(fault === session.stoppedBy ? "memory.faultStopped" : "memory.faultWarning",
                      { step: fault.step, sentence: fault.sentence }))));
        for (const fault of faults)
            outline(this.parts.frames, fault);
        this.rove(this.roving);
        // Drawn now, and again once whatever else this frame changes has been laid out.
        drawArrows(this.parts.frames);
        requestAnimationFrame(() => {
            if (this.session === session && session.shown === step)
                drawArrows(this.parts.frames);
        });
        const follow = session.mode !== "live" || !session.following;
        this.source.mark(map.files[site.file], site.line, step.changed && made ? { file: map.files[made.file], line: made.line } : null, follow);
    }
}
