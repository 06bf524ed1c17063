// What a step of a traced run shows in the memory view, as a model that the view only
// draws: each frame's variables, the globals, the heap's blocks and the strings in
// constant data, each with its cells, bytes, padding and pointers' ends, and the texts
// the view shows as Texts of the catalogues, which it draws in the page's language.
// Plain JavaScript without the DOM: the memory view and the tests under Node use it alike.
import { Text } from "../i18n/text.js";
import { blockValue, bytesOf, cellsId, charCells, rawBytes, valueAt } from "./values.js";
import { drift, shown } from "./describe_shown.js";

export { byteText, bytesOf, cellsId, exactDecimal } from "./values.js";

/** @typedef {import("./types.js").TraceMap} TraceMap */
/** @typedef {import("./types.js").Step} Step */
/** @typedef {import("./types.js").Region} Region */
/** @typedef {import("./types.js").HeapBlock} HeapBlock */
/** @typedef {import("./values.js").Value} Value */
/** @typedef {import("./values.js").PointerValue} PointerValue */
/** @typedef {import("./values.js").FloatValue} FloatValue */
/** @typedef {import("./values.js").BytesValue} BytesValue */
/** @typedef {import("./values.js").RawValue} RawValue */
/** @typedef {import("./values.js").StructValue} StructValue */
/** @typedef {import("./values.js").ArrayValue} ArrayValue */
/** @typedef {import("./values.js").Place} Place */
/** @typedef {{ name: string, type: string | undefined, param?: boolean, static?: boolean, value: Value, size: number,
 *               address: number, cells: string, place: Place }} VarModel a frame's variable, or a global kept at
 *           the step, with its value and where its bytes lie */
/** @typedef {VarModel | { name: string, type: string | undefined, size: number, address: number, value: null,
 *               cells: string, place?: undefined }} GlobalModel a global: as a variable, or without its value
 *           where the step does not keep its bytes */
/** @typedef {{ name: string, fn: number, base: number, vars: VarModel[] }} FrameVars */
/** @typedef {{ address: number, size: number, site: number, freed: boolean, type: string | null, value: Value,
 *               cells: string }} BlockModel a heap block, typed by a pointer to its start or as its raw bytes */
/** @typedef {{ address: number, text: string, size: number, cells: string, value: BytesValue }} ConstantModel */
/** @typedef {string | Text | Array<string | Text>} Label a text for the view: its parts joined, each Text in
 *           the page's language */
/** @typedef {{ key: string, open: boolean }} Switch what the person may open or close, kept across steps by `key` */
/** @typedef {{ row?: number, padding: boolean, label: Label, cells: { text: string, offset: number, set: boolean,
 *               changed: boolean, wrote: boolean }[] }} ByteGroup a scalar's, a char's or a padding's bytes */
/** @typedef {{ label: Label, groups: ByteGroup[] }} ByteStrip a variable's bytes in memory order */
/** @typedef {PointerValue & { label: Label, stringBytes?: Switch & { label: Label, hex: string | null } }} ShownPointer
 *           a pointer with its text, and a string's bytes that the person may open */
/** @typedef {{ exponent: Label, significand: Label, gap: Label | null, drift: { term: string, text: string } | null }}
 *           FloatWords */
/** @typedef {FloatValue & { words: FloatWords }} ShownFloat */
/** @typedef {BytesValue & { label: Label, fold: Switch & { rest: number } }} ShownBytes a buffer with its text and the
 *           bytes after its NUL that the person may open */
/** @typedef {RawValue & { label: Label }} ShownRaw */
/** @typedef {{ offset: number, field?: number, spare?: number, gap?: number, bit?: number, bits?: string }} Column
 *           a column of a record: a field, a storage unit's spare bits or a padding, by their indexes */
/** @typedef {StructValue & { columns: Column[] }} ShownStruct */
/** @typedef {import("./values.js").ScalarValue | ShownPointer | ShownFloat | ShownBytes | ShownRaw | ShownStruct
 *           | ArrayValue} Shown a value with what the view shows of it beside its own fields */
/** @typedef {{ term: Label, cells: string, extent: Label, value: Shown|null, strip?: ByteStrip|null,
 *               switch?: Switch & { label: Label }, fold?: Switch & { label: Label }, note?: Label,
 *               freed?: boolean }} Entry an object of the view: its term, its extent (a block's with where it was
 *           made), and its value or its bytes' strip */
/** @typedef {{ name: string, base: number, label: Label, vars: Entry[] }} FrameModel */
/** @typedef {{ frames: FrameModel[], globals: Entry[], heap: Entry[], leaks: Label[], constants: Entry[] }} StepModel */

const FOLDED = 256; // a global larger than this is drawn only when the person opens it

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
 * @returns {FrameVars[]}
 */
export function describe(traceMap, step, memory) {
    const last = step.frames.length - 1;
    return step.frames.map((frame, index) => {
        const fn = traceMap.functions[frame.fn];
        const address = traceMap.sites[index === last ? step.site : (frame.at ?? step.site)].address;
        // A static variable's bytes are kept with the globals'.
        /** @type {(v: import("./types.js").Variable) => import("./types.js").Kept | null | undefined} */
        const kept = (v) =>
            v.frame !== undefined
                ? frame
                : v.local !== undefined
                  ? frame.held
                  : step.globals?.[traceMap.globals.findIndex((g) => g.fn === frame.fn && g.address === v.address)];
        const vars = fn.vars.flatMap((v) => {
            const place = kept(v);
            if (!place || v.type === null || !inScope(v.scope, address)) return [];
            const at = v.frame !== undefined ? v.frame - frame.lo : 0;
            const value = valueAt(traceMap, step, place, v.type, at, memory);
            return {
                name: v.name,
                type: `${v.address !== undefined ? "static " : ""}${traceMap.types[v.type].name}`,
                param: v.param,
                value,
                ...(v.address !== undefined ? { static: true } : {}),
                size: traceMap.types[v.type].size,
                address: value.address,
                cells: cellsId.frame(frame.base, v.name),
                place: { kept: place, at, type: v.type },
            };
        });
        return { name: fn.name, fn: frame.fn, base: frame.base, vars };
    });
}

// Whether code offset `address` lies in `scope`, ranges [from, to) one after another
// (a block in pieces has several); no scope is the whole function.
/**
 * @param {number[] | undefined} scope
 * @param {number} address
 */
function inScope(scope, address) {
    if (!scope) return true;
    for (let k = 0; k + 1 < scope.length; k += 2) if (address >= scope[k] && address < scope[k + 1]) return true;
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
 * @param {{ vars: { value: Value }[] }[]} frames
 * @returns {{ globals: GlobalModel[], heap: BlockModel[], constants: ConstantModel[] }}
 */
export function describeStore(traceMap, step, memory, frames) {
    /** @type {PointerValue[]} */
    const pointers = [];
    /** @type {(value: Value | null) => void} */
    const collect = (value) => {
        if (!value) return;
        if (value.kind === "pointer") pointers.push(value);
        for (const item of value.kind === "array" ? value.items : []) collect(item);
        for (const field of value.kind === "struct" ? value.fields : []) collect(field.value);
    };
    for (const frame of frames) for (const v of frame.vars) collect(v.value);
    /** @type {GlobalModel[]} */
    const globals = traceMap.globals
        .filter((g) => g.name)
        .map((g) => {
            const kept = step.globals?.[traceMap.globals.indexOf(g)] ?? null;
            // A named global is an object, never void.
            const index = /** @type {number} */ (g.type);
            const type = traceMap.types[index];
            const value = kept ? valueAt(traceMap, step, kept, index, 0, memory) : null;
            collect(value);
            // A function's static variable is shown with its function's name, which the
            // learner sees it by while the function is not running.
            const owner = g.fn !== undefined && g.fn >= 0 ? traceMap.functions[g.fn]?.name : null;
            const name = owner ? `${owner}::${g.name}` : g.name;
            const typeName = owner ? `static ${type.name}` : type.name;
            const cells = cellsId.global(owner ? `${owner}-${g.name}` : g.name);
            return kept && value
                ? {
                      name,
                      type: typeName,
                      size: type.size,
                      address: g.address,
                      value,
                      cells,
                      place: { kept, at: 0, type: index },
                  }
                : { name, type: typeName, size: type.size, address: g.address, value: null, cells };
        });
    /** @type {(Omit<BlockModel, "value"> & { value: Value | null, kept?: HeapBlock })[]} */
    const heap = (step.heap ?? []).map((kept) => ({
        address: kept.address,
        size: kept.size,
        site: kept.site,
        freed: Boolean(kept.freed),
        type: null,
        value: null,
        cells: cellsId.block(kept.address),
        kept,
    }));
    // A block's type comes from a pointer to its start, which may lie in another block.
    for (let typed = true; typed;) {
        typed = false;
        for (const block of heap) {
            const sized = (/** @type {PointerValue} */ p) =>
                p.toType !== null && p.toType !== undefined && traceMap.types[p.toType].size > 0;
            const by = block.value || !block.kept ? null : pointers.find((p) => p.to === block.address && sized(p));
            if (!by || !block.kept) continue;
            Object.assign(block, blockValue(traceMap, step, block.kept, /** @type {number} */ (by.toType), memory));
            collect(block.value);
            typed = true;
        }
    }
    /** @type {BlockModel[]} */
    const blocks = heap.map(({ kept, ...block }) => ({
        ...block,
        value: block.value ?? rawBytes(/** @type {HeapBlock} */ (kept)),
    }));
    /** @type {ConstantModel[]} */
    const constants = [];
    for (const p of pointers)
        if (p.string && !constants.some((c) => c.address === p.to))
            constants.push({
                address: p.to,
                text: p.text,
                size: p.string.length + 1,
                cells: cellsId.constant(p.to),
                value: charCells(
                    {
                        bytes: memory.subarray(p.to, p.to + p.string.length + 1),
                        written: new Uint8Array(p.string.length + 1).fill(1),
                        diff: null,
                        wrote: null,
                        base: p.to,
                        lo: 0,
                    },
                    0,
                    p.string.length + 1,
                ),
            });
    return { globals, heap: blocks, constants };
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
    const file = (/** @type {number} */ site) => traceMap.files[traceMap.sites[site].file].split("/").pop();
    const kept = heap.filter((block) => !block.freed);
    return {
        frames: frames.map((frame, index) => ({
            name: frame.name,
            base: frame.base,
            label: new Text("memory.frame", { name: frame.name }),
            vars: frame.vars.map((v) =>
                variable(
                    traceMap,
                    v,
                    `bytes-${frame.base}-${v.name}`,
                    opened,
                    drift === v.name && index === 0 && step.n !== undefined ? step.n : null,
                ),
            ),
        })),
        globals: globals.map((g) => {
            if (g.value && g.size <= FOLDED) return variable(traceMap, g, `bytes-global-${g.name}`, opened, null);
            // Drawn when asked for (a live run draws ten steps a second), or not kept.
            const key = `global-${g.name}`;
            const open = opened.has(key);
            return {
                term: `${g.type} ${g.name}`,
                cells: g.cells,
                extent: extent(g.size, g.address),
                value: g.value && open ? shown(g.value, opened) : null,
                ...(g.value
                    ? { fold: { key, open, label: new Text("memory.showGlobal", { name: g.name }) } }
                    : { note: new Text("memory.tooLarge") }),
            };
        }),
        heap: heap.map((block) => ({
            term: block.type ?? new Text("memory.block"),
            cells: block.cells,
            freed: block.freed,
            extent:
                block.site >= 0
                    ? new Text("memory.blockFrom", {
                          extent: extent(block.size, block.address),
                          line: traceMap.sites[block.site].line,
                          file: file(block.site),
                      })
                    : extent(block.size, block.address),
            value: block.freed ? null : shown(block.value, opened),
            ...(block.freed ? { note: new Text("memory.freedHere") } : {}),
        })),
        leaks: ended
            ? kept.map((block) =>
                  block.site >= 0
                      ? new Text(block.size === 1 ? "memory.leakFromOne" : "memory.leakFrom", {
                            size: block.size,
                            line: traceMap.sites[block.site].line,
                            file: file(block.site),
                        })
                      : new Text(block.size === 1 ? "memory.leakOne" : "memory.leak", { size: block.size }),
              )
            : [],
        constants: constants.map((c) => ({
            term: c.text,
            cells: c.cells,
            extent: extent(c.size, c.address),
            value: shown(c.value, opened),
        })),
    };
}

// "· 76 bytes at 0x1f2a0": an object's size and address.
/**
 * @param {number} size
 * @param {number} address
 */
function extent(size, address) {
    return new Text(size === 1 ? "memory.extentOne" : "memory.extent", { size, address: `0x${address.toString(16)}` });
}

// A variable (of a frame, or a global) as an entry: its name and type, its extent and
// bytes switch, over its value or, switched, its bytes. `n`, if not null, is how many
// times a drifting float has changed.
/**
 * @param {TraceMap} traceMap
 * @param {VarModel} v
 * @param {string} key
 * @param {Set<string>} opened
 * @param {number | null} n
 * @returns {Entry}
 */
function variable(traceMap, v, key, opened, n) {
    const pressed = opened.has(key);
    return {
        term: `${v.type} ${v.name}`,
        cells: v.cells,
        extent: extent(v.size, v.address),
        switch: { key, open: pressed, label: new Text("memory.asBytes", { name: v.name }) },
        value: pressed
            ? null
            : shown(v.value, opened, n === null || v.value.kind !== "float" ? null : drift(v.value, n)),
        strip: pressed ? byteStrip(traceMap, v) : null,
    };
}

// A variable's bytes in memory order as a strip: each scalar's or char's bytes a group
// named by its path, a padding's named as the record's padding.
/**
 * @param {TraceMap} traceMap
 * @param {VarModel} v
 * @returns {ByteStrip}
 */
function byteStrip(traceMap, v) {
    const bytes = bytesOf(traceMap, v);
    /** @type {ByteGroup[]} */
    const groups = [];
    for (const b of bytes) {
        if (b.first)
            groups.push({
                ...(b.row !== undefined ? { row: b.row } : {}),
                padding: b.padding,
                cells: [],
                label: b.padding ? new Text("memory.leafPadding", { path: b.leaf }) : `${v.name}${b.leaf}`,
            });
        groups[groups.length - 1].cells.push({
            text: b.byte.toString(16).padStart(2, "0"),
            offset: b.offset,
            set: b.set,
            changed: b.changed,
            wrote: b.wrote,
        });
    }
    return { label: new Text("memory.strip", { count: bytes.length, name: v.name }), groups };
}
