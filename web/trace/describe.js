// What a step of a traced run shows in the memory view, as a model that the view only
// draws: each frame's variables, the globals, the heap's blocks and the strings in
// constant data, each with its cells, bytes, padding and pointers' ends, and the texts
// the view shows as Texts of the catalogues, which it draws in the page's language.
// Plain JavaScript without the DOM: the memory view and the tests under Node use it alike.
import { Text } from "../i18n/text.js";
import { blockValue, bytesOf, cellsId, charCells, rawBytes, valueAt } from "./values.js";

export { byteText, bytesOf, cellsId, exactDecimal } from "./values.js";

/** @typedef {import("./types.js").TraceMap} TraceMap */
/** @typedef {import("./types.js").Step} Step */
/** @typedef {string | Text | Array<string | Text>} Label a text for the view: its parts joined, each Text in
 *           the page's language */
/** @typedef {{ key: string, open: boolean }} Switch what the person may open or close, kept across steps by `key` */
/** @typedef {{ row?: number, padding: boolean, label: Label, cells: { text: string, offset: number, set: boolean,
 *               changed: boolean, wrote: boolean }[] }} ByteGroup a scalar's, a char's or a padding's bytes */
/** @typedef {{ label: Label, groups: ByteGroup[] }} ByteStrip a variable's bytes in memory order */
/** @typedef {{ term: Label, cells: string, extent: Label, value: object|null, strip?: ByteStrip|null,
 *               switch?: Switch & { label: Label }, fold?: Switch & { label: Label }, note?: Label,
 *               freed?: boolean }} Entry an object of the view: its term, its extent (a block's with where it was
 *           made), and its value or its bytes' strip */
/** @typedef {{ name: string, base: number, label: Label, vars: Entry[] }} FrameModel */
/** @typedef {{ frames: FrameModel[], globals: Entry[], heap: Entry[], leaks: Label[], constants: Entry[] }} StepModel */

const FOLDED = 256;  // a global larger than this is drawn only when the person opens it

// What the frames of `step` hold, for showing: [{ name, fn, base, vars }], the
// outermost first, each variable { name, type, value, size, address, place } (`place`
// is where its bytes lie, for bytesOf) with only the variables in scope
// where the frame stands: the running function at the step's site, a caller at the site
// it called from. `memory` (the program's bytes, at any time) serves the string
// literals that pointers reach outside the frames, which do not change.
/**
 * @param {TraceMap} traceMap
 * @param {Step} step
 * @param {Uint8Array} memory
 * @returns {{ name: string, fn: number, base: number, vars: object[] }[]}
 */
export function describe(traceMap, step, memory) {
    const last = step.frames.length - 1;
    return step.frames.map((frame, index) => {
        const fn = traceMap.functions[frame.fn];
        const address = traceMap.sites[index === last ? step.site : frame.at ?? step.site].address;
        // A static variable's bytes are kept with the globals'.
        const kept = (v) => (v.frame !== undefined ? frame : v.local !== undefined ? frame.held
            : step.globals?.[traceMap.globals.findIndex((g) => g.fn === frame.fn && g.address === v.address)]);
        const vars = fn.vars
            .filter((v) => kept(v) && v.type !== null && inScope(v.scope, address))
            .map((v) => {
                const [place, at] = v.frame !== undefined ? [frame, v.frame - frame.lo] : [kept(v), 0];
                const value = valueAt(traceMap, step, place, v.type, at, memory);
                return { name: v.name, type: `${v.address !== undefined ? "static " : ""}${traceMap.types[v.type].name}`,
                         param: v.param, value, ...(v.address !== undefined ? { static: true } : {}),
                         size: traceMap.types[v.type].size, address: value.address, cells: cellsId.frame(frame.base, v.name),
                         place: { kept: place, at, type: v.type } };
            });
        return { name: fn.name, fn: frame.fn, base: frame.base, vars };
    });
}

// Whether code offset `address` lies in `scope`, ranges [from, to) one after another
// (a block in pieces has several); no scope is the whole function.
function inScope(scope, address) {
    if (!scope)
        return true;
    for (let k = 0; k + 1 < scope.length; k += 2)
        if (address >= scope[k] && address < scope[k + 1])
            return true;
    return false;
}

// What a step holds outside its frames, for showing, given `frames` from describe():
// { globals, heap, constants }. `globals` are the program's named globals, each as a
// frame's variable is (its `value` null if it is too large to keep at each step);
// `heap` the blocks, { address, size, site, freed, type, value, cells }, each typed by a
// pointer to its start (an array if it holds several), else its bytes (`value.kind`
// "raw"); `constants` the strings in constant data that pointers reach.
/**
 * @param {TraceMap} traceMap
 * @param {Step} step
 * @param {Uint8Array} memory
 * @param {{ vars: object[] }[]} frames
 * @returns {{ globals: object[], heap: object[], constants: object[] }}
 */
export function describeStore(traceMap, step, memory, frames) {
    const pointers = [];
    const collect = (value) => {
        if (!value)
            return;
        if (value.kind === "pointer")
            pointers.push(value);
        for (const item of value.items ?? [])
            collect(item);
        for (const field of value.fields ?? [])
            collect(field.value);
    };
    for (const frame of frames)
        for (const v of frame.vars)
            collect(v.value);
    const globals = traceMap.globals.filter((g) => g.name).map((g) => {
        const kept = step.globals?.[traceMap.globals.indexOf(g)] ?? null;
        const type = traceMap.types[g.type];
        const value = kept ? valueAt(traceMap, step, kept, g.type, 0, memory) : null;
        collect(value);
        // A function's static variable is shown with its function's name, which the
        // learner sees it by while the function is not running.
        const owner = g.fn !== undefined && g.fn >= 0 ? traceMap.functions[g.fn]?.name : null;
        return { name: owner ? `${owner}::${g.name}` : g.name, type: owner ? `static ${type.name}` : type.name,
                 size: type.size, address: g.address, value,
                 cells: cellsId.global(owner ? `${owner}-${g.name}` : g.name), ...(kept ? { place: { kept, at: 0, type: g.type } } : {}) };
    });
    const heap = (step.heap ?? []).map((kept) => ({ address: kept.address, size: kept.size, site: kept.site,
                                                   freed: Boolean(kept.freed), type: null, value: null,
                                                   cells: cellsId.block(kept.address), kept }));
    // A block's type comes from a pointer to its start, which may lie in another block.
    for (let typed = true; typed;) {
        typed = false;
        for (const block of heap) {
            const by = block.value ? null : pointers.find((p) => p.to === block.address && p.toType !== null &&
                                                                 traceMap.types[p.toType].size > 0);
            if (!by)
                continue;
            Object.assign(block, blockValue(traceMap, step, block.kept, by.toType, memory));
            collect(block.value);
            typed = true;
        }
    }
    for (const block of heap) {
        block.value ??= rawBytes(block.kept);
        delete block.kept;
    }
    const constants = [];
    for (const p of pointers)
        if (p.string && !constants.some((c) => c.address === p.to))
            constants.push({ address: p.to, text: p.text, size: p.string.length + 1, cells: cellsId.constant(p.to),
                             value: charCells({ bytes: memory.subarray(p.to, p.to + p.string.length + 1),
                                                written: new Uint8Array(p.string.length + 1).fill(1), diff: null, wrote: null,
                                                base: p.to, lo: 0 }, 0, p.string.length + 1) });
    return { globals, heap, constants };
}

/**
 * What the memory view shows of `step`: its frames (the outermost first, only the
 * variables in scope), then its globals, heap blocks (and, once the run has `ended`,
 * those never freed) and the strings in constant data that pointers reach. `opened`
 * holds the keys of what the person has opened (a variable's bytes, a large global, a
 * string's bytes, a buffer's bytes after its NUL); `drift` names the variable of the
 * innermost... of the outermost frame whose distance from n/100 is shown.
 * @param {TraceMap} traceMap
 * @param {Step} step
 * @param {Uint8Array} memory the program's bytes, at any time: only constant data is read
 * @param {{ opened?: Set<string>, drift?: string|null, ended?: boolean }} [how]
 * @returns {StepModel}
 */
export function describeStep(traceMap, step, memory, { opened = new Set(), drift = null, ended = false } = {}) {
    const frames = describe(traceMap, step, memory);
    const { globals, heap, constants } = describeStore(traceMap, step, memory, frames);
    const file = (site) => traceMap.files[traceMap.sites[site].file].split("/").pop();
    const kept = heap.filter((block) => !block.freed);
    return {
        frames: frames.map((frame, index) => ({
            name: frame.name, base: frame.base, label: new Text("memory.frame", { name: frame.name }),
            vars: frame.vars.map((v) => variable(traceMap, v, `bytes-${frame.base}-${v.name}`, opened,
                                                 drift === v.name && index === 0 && step.n !== undefined ? step.n : null)),
        })),
        globals: globals.map((g) => {
            if (g.value && g.size <= FOLDED)
                return variable(traceMap, g, `bytes-global-${g.name}`, opened, null);
            // Drawn when asked for (a live run draws ten steps a second), or not kept.
            const key = `global-${g.name}`;
            const open = opened.has(key);
            return { term: `${g.type} ${g.name}`, cells: g.cells, extent: extent(g.size, g.address),
                     value: g.value && open ? shown(g.value, opened) : null,
                     ...(g.value ? { fold: { key, open, label: new Text("memory.showGlobal", { name: g.name }) } }
                         : { note: new Text("memory.tooLarge") }) };
        }),
        heap: heap.map((block) => ({
            term: block.type ?? new Text("memory.block"), cells: block.cells, freed: block.freed,
            extent: block.site >= 0
                ? new Text("memory.blockFrom", { extent: extent(block.size, block.address),
                                                 line: traceMap.sites[block.site].line, file: file(block.site) })
                : extent(block.size, block.address),
            value: block.freed ? null : shown(block.value, opened),
            ...(block.freed ? { note: new Text("memory.freedHere") } : {}),
        })),
        leaks: ended ? kept.map((block) => block.site >= 0
            ? new Text(block.size === 1 ? "memory.leakFromOne" : "memory.leakFrom",
                       { size: block.size, line: traceMap.sites[block.site].line, file: file(block.site) })
            : new Text(block.size === 1 ? "memory.leakOne" : "memory.leak", { size: block.size })) : [],
        constants: constants.map((c) => ({ term: c.text, cells: c.cells, extent: extent(c.size, c.address),
                                           value: shown(c.value, opened) })),
    };
}

// "· 76 bytes at 0x1f2a0": an object's size and address.
function extent(size, address) {
    return new Text(size === 1 ? "memory.extentOne" : "memory.extent", { size, address: `0x${address.toString(16)}` });
}

// A variable (of a frame, or a global) as an entry: its name and type, its extent and
// bytes switch, over its value or, switched, its bytes. `n`, if not null, is how many
// times a drifting float has changed.
function variable(traceMap, v, key, opened, n) {
    const pressed = opened.has(key);
    return { term: `${v.type} ${v.name}`, cells: v.cells, extent: extent(v.size, v.address),
             switch: { key, open: pressed, label: new Text("memory.asBytes", { name: v.name }) },
             value: pressed ? null : shown(v.value, opened, n === null ? null : drift(v.value, n)),
             strip: pressed ? byteStrip(traceMap, v) : null };
}

// A variable's bytes in memory order as a strip: each scalar's or char's bytes a group
// named by its path, a padding's named as the record's padding.
function byteStrip(traceMap, v) {
    const bytes = bytesOf(traceMap, v);
    const groups = [];
    for (const b of bytes) {
        if (b.first)
            groups.push({ ...(b.row !== undefined ? { row: b.row } : {}), padding: b.padding, cells: [],
                          label: b.padding ? new Text("memory.leafPadding", { path: b.leaf }) : `${v.name}${b.leaf}` });
        groups[groups.length - 1].cells.push({ text: b.byte.toString(16).padStart(2, "0"), offset: b.offset, set: b.set,
                                               changed: b.changed, wrote: b.wrote });
    }
    return { label: new Text("memory.strip", { count: bytes.length, name: v.name }), groups };
}

// `value` (from values.js) with what the view shows of it beside its own fields: a
// pointer's text and a string's bytes, a float's parts in words, a buffer's text and
// the bytes after its NUL, a record's columns in memory order. Returns `value`.
function shown(value, opened, floatDrift = null) {
    if (value.kind === "pointer") {
        const at = value.block ? [new Text(value.block.freed ? "memory.freedBlockAt" : "memory.blockAt",
                                           { address: `0x${value.block.address.toString(16)}` }),
                                  value.block.offset ? ` +${value.block.offset}` : ""] : [value.text];
        value.label = ["→ ", ...(value.nowhere ? [new Text("memory.nowhere", { text: value.text })] : at)];
        if (value.string) {
            const key = `string-${value.to}`;
            const open = opened.has(key);
            value.stringBytes = { key, open, label: new Text("memory.bytes"), hex: open ? hexBytes(value.string) : null };
        }
    } else if (value.kind === "float") {
        value.words = floatWords(value, floatDrift);
    } else if (value.kind === "bytes") {
        const key = `after-${value.address}`;
        value.label = bufferText(value);
        value.fold = { key, open: opened.has(key), rest: value.cells.filter((cell) => cell.after).length };
    } else if (value.kind === "raw") {
        value.label = new Text("memory.rawStrip", { size: value.size });
    } else if (value.kind === "struct") {
        // A bitfield's column says its bits within its storage unit, as do the bits
        // that no field of a unit uses.
        const bits = (from, count) => (count === 1 ? `:${from}` : `:${from}–${from + count - 1}`);
        value.columns = [...value.fields.map((field, i) => ({ offset: field.offset, field: i,
                                                              ...(field.bits === undefined ? {} : { bit: field.bit, bits: bits(field.bit, field.bits) }) })),
                         ...(value.spareBits ?? []).map((spare, i) => ({ offset: spare.offset, spare: i, bit: spare.bit,
                                                                         bits: bits(spare.bit, spare.bits) })),
                         ...value.padding.map((gap, i) => ({ offset: gap.offset, gap: i }))]
            .sort((a, b) => a.offset - b.offset || (a.bit ?? 0) - (b.bit ?? 0));
        for (const field of value.fields)
            shown(field.value, opened);
    } else if (value.kind === "array") {
        for (const item of value.items)
            shown(item, opened);
    }
    return value;
}

// Bytes as two hex digits each.
function hexBytes(bytes) {
    return [...bytes].map((byte) => byte.toString(16).padStart(2, "0")).join(" ");
}

// The text of a char buffer for a screen reader: its string, and how many bytes follow.
function bufferText(value) {
    if (value.cells.every((cell) => !cell.set))
        return new Text("memory.bufferUnset", { size: value.size });
    const string = value.cells.filter((cell) => !cell.after && !cell.nul).map((cell) => cell.text).join("");
    const nul = value.cells.some((cell) => cell.nul);
    const after = value.cells.filter((cell) => cell.after).length;
    return new Text(nul ? "memory.bufferNul" : "memory.bufferNoNul", { text: string, after });
}

// What a float's parts mean, in words: its exponent's power of two, its significand,
// the gap to the next float, and its drift from n/100 if that is shown.
function floatWords(value, floatDrift) {
    return {
        exponent: value.power === null ? new Text("float.allOnes", { exponent: value.exponent })
            : new Text(value.subnormal ? "float.subnormal" : "float.power", { exponent: value.exponent, power: power(value.power) }),
        significand: new Text("float.binary", { lead: value.subnormal ? "0" : "1", mantissa: value.mantissa }),
        gap: value.gap === null ? null : gapText(value, floatDrift),
        drift: floatDrift,
    };
}

// 2 to the power `n`, written with superscript digits: 2⁻⁷.
function power(n) {
    const digits = "⁰¹²³⁴⁵⁶⁷⁸⁹";
    return `2${n < 0 ? "⁻" : ""}${[...String(Math.abs(n))].map((d) => digits[d]).join("")}`;
}

// The spacing of floats at a float's value, in a sentence: a sum that moves it by less
// than half of it rounds back to it, which is where float_step's x stops.
function gapText(value, floatDrift) {
    const gap = 2 ** value.gap;
    return new Text("float.next", { type: value.mantissa.length === 23 ? "float" : "double", power: power(value.gap),
                                    gap: gap.toPrecision(3), sum: new Text(floatDrift ? "float.sumDrift" : "float.sumAny"),
                                    half: (gap / 2).toPrecision(3) });
}

// The drift of a float from n/100, n the number of times it has changed: its exact
// value less the exact n/100, as { term, text }.
function drift(value, n) {
    let scaled = Math.abs(value.value);
    let scale = 1n;
    while (!Number.isInteger(scaled)) {  // value = scaled / scale, exactly
        scaled *= 2;
        scale *= 2n;
    }
    const x = BigInt(scaled) * (value.value < 0 ? -1n : 1n);
    const difference = Number(x * 100n - BigInt(n) * scale) / Number(scale * 100n);
    return { term: `x − ${n}/100`, text: difference === 0 ? "0" : `${difference > 0 ? "+" : ""}${difference.toPrecision(3)}` };
}
