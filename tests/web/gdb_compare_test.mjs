// The memory view against gdb: each program is built natively at -O0 -g and stepped
// line by line under gdb (gdb_steps.py), and its trace module runs under Node through
// the page's WASI and recorder on the same input. At every gdb stop that lines up with
// a step of the trace (the same functions running, the same line), every variable that
// gdb shows in each frame must be in the view's frame (trace/describe.js) with the
// same value, and the view must show no variable that gdb does not. The shipped
// programs run from the site's trace modules; the small edits in edits/ are built
// the way the page builds an edit, by its own compiler under Node.
//
// The two builds differ by design, so what is compared is what they must agree on:
// - addresses differ, so a pointer is compared by what it reaches: null, a variable
//   of a frame or a global (with its element or field), a string's text, or
//   somewhere else; a pointer one past an object's end reaches whatever that build
//   put there and is not compared;
// - bytes not stored yet differ, so a value is compared only where both builds have
//   stored it (the order of stores within a statement differs too); gdb's side fills
//   a new call's variables with a pattern, and a value that no longer holds it was
//   stored, which the view must then mark set too;
// - wasm is 32-bit, so pointers, size_t and long are compared by value, not width;
// - char arrays compare byte by byte: a byte the view marks set must hold gdb's byte,
//   and a byte that gdb sees stored must be marked set;
// - va_list is an array of a record natively and a pointer in wasm: not compared.
// The trace build stops before each statement, gdb where `step` lands (a new line):
// gdb's stops are lined up with the trace's steps by the functions running and the
// line, in order (align below), and enough of them must line up.
// Usage: node gdb_compare_test.mjs --site SITE --gdb GDB --cxx CLANG++ --python PYTHON
//        --out DIR [--only NAME] [--all]
// --all prints each variable's first difference, not only the program's first, and the
// gdb stops that did not line up.
import { execFile, execFileSync } from "node:child_process";
import { existsSync, mkdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { parseArgs, promisify } from "node:util";
import { byteText, describe } from "../../web/trace/describe.js";
import { pageCompiler, runModule } from "./harness.mjs";

const { values } = parseArgs({
    options: {
        site: { type: "string" },
        gdb: { type: "string" },
        cxx: { type: "string" },
        python: { type: "string" },
        out: { type: "string" },
        only: { type: "string" },
        all: { type: "boolean" },
    },
});
if (!values.site || !values.gdb || !values.cxx || !values.python || !values.out)
    throw new Error("usage: node gdb_compare_test.mjs --site SITE --gdb GDB --cxx CLANG++ --python PYTHON --out DIR");
const options = /** @type {typeof values & { site: string, gdb: string, cxx: string, python: string, out: string }} */ (
    values
);
const run = promisify(execFile);
const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, "../..");
mkdirSync(options.out, { recursive: true });

/** @typedef {import("../../web/trace/types.js").TraceMap} TraceMap */
/** @typedef {import("../../web/trace/types.js").Step} Step */
/** @typedef {import("../../web/trace/types.js").Field} Field */
/** @typedef {import("../../web/trace/values.js").Value} Value */
/** @typedef {import("../../web/trace/describe.js").FrameVars} FrameVars */
/**
 * A program or an edit to compare: its name, its source and the files it is built
 * from, its input, what it stresses, and where its trace module comes from.
 * @typedef {{ name: string, source: string, files: string[], input: string, about?: string, sample?: Sample,
 *             traceOf: (program: Program) => Trace | Promise<Trace> }} Program
 * @typedef {{ lines: number[], every: number, stack: number }} Sample which of a deep edit's stops are compared
 * @typedef {{ trace: Uint8Array, map: TraceMap }} Trace
 */
/**
 * A value as gdb_steps.py writes it, by its kind `k`: a leaf's value `v` (and an enum's
 * `name`), a char's `byte`, a float's `bits`, what a pointer reaches (`to`, and its
 * frame's `depth` and `path`, or a string's bytes in `hex`), a char array's bytes in
 * `hex`, an array's items, a record's fields; `set` says whether a leaf was stored, and
 * of a char array which bytes were, a "1" or a "0" each.
 * @typedef {{ k: string, v: string | number, name?: string, plain?: boolean, byte: number, size: number,
 *             bits: string, to: string, depth: number, path: string, hex: string, of: string,
 *             set: boolean & string, items: GdbValue[], fields: [string, GdbValue][] }} GdbValue
 * @typedef {{ fn: string, file: string, line: number, vars: { name: string, value: GdbValue }[] }} GdbFrame
 * @typedef {{ frames: GdbFrame[] }} GdbStop
 * @typedef {{ vars: Record<string, { offset: number, size: number } | { ambiguous: true, offset?: undefined,
 *             size?: undefined }>, offsets: Set<number> }} GdbFrameLayout
 * @typedef {{ frames: Record<string, GdbFrameLayout>,
 *             records: Record<string, { size: number | null, fields: Record<string, number> }> }} GdbLayout
 * @typedef {{ sizes: number, gaps: number, fields: number }} Tally the layout's sizes and places compared
 * @typedef {{ frame?: string, where: string, gdb: string | number | false, model: string | number }} Difference
 */

const GDB_STOPS = 600; // gdb's stops in a program at most; float_step never ends
const TRACE_STEPS = 6000; // the trace's steps at most, well past GDB_STOPS stops
const ALIGNED = 0.9; // the share of gdb's stops that must line up

// The small programs of edits/: each stresses one thing the view must show.
// name, standard input, what it stresses.
const EDITS = [
    ["recursion", "", "several frames of one function, each with its own variables"],
    ["padding", "", "a struct with padding between its fields, copied whole"],
    ["array_pointer", "", "pointers into a local array and a char array, and to a string literal"],
    ["caller_loop", "", "a caller's loop variable while the callee runs"],
    ["linked_list", "", "a linked list on the heap, from new and from malloc"],
    [
        "bitfields_enum",
        "",
        "bitfields sharing a word, an enum's names and a number it does not name, small numbers in chars",
    ],
    ["static_scope", "", "a function's static counter, and variables of blocks in loops, one in two pieces"],
    ["frees_all", "", "a comparator that qsort calls back, and heap blocks all freed"],
    ["closing_brace", "", "the steps at a closing brace: a function of no value, two returns, main without one"],
];
// Edits too deep to step through whole: gdb stops at the first of every `every` times
// that each of `lines` is reached, the stack below main filled with its pattern once
// (gdb_steps.py), and the trace keeps its steps at those lines counted alike; each must
// line up and agree, every frame of it. name, standard input, what it stresses, sample.
/** @type {[string, string, string, Sample][]} */
const SAMPLED = [
    [
        "deep_recursion",
        "",
        "5,000 frames of one function, at its deepest and every 1,000 returns",
        { lines: [11, 13], every: 1000, stack: 1 << 20 },
    ],
];

// Each shipped program with the input of its main case in the case table.
function shippedPrograms() {
    /** @type {import("../../web/run/site.js").Catalogue} */
    const catalogue = JSON.parse(readFileSync(path.join(options.site, "programs.json"), "utf8"));
    /** @type {import("./browser.mjs").Case[]} */
    const cases = JSON.parse(execFileSync(options.python, [path.join(here, "export_cases.py")], { encoding: "utf8" }));
    return catalogue.subsystems
        .flatMap((s) => s.programs)
        .map((program) => {
            const found = cases.find((c) => c.program === program.name);
            return {
                name: program.name,
                source: `${program.folder}/${program.name}.cpp`,
                files: [`${program.folder}/${program.name}.cpp`, "common/console_io.hpp", ...(program.headers ?? [])],
                input: (found?.steps ?? []).map(([, answer]) => answer).join(""),
            };
        });
}

// Builds `program` natively and returns gdb's stops on its input, and the layout that
// gdb gives of its frames and records (gdbLayout) once `built`, the trace, gives the map.
/**
 * @param {Program} program
 * @param {Promise<Trace>} built
 * @returns {Promise<{ stops: GdbStop[], layout: GdbLayout }>}
 */
async function gdbStops(program, built) {
    const binary = path.join(options.out, program.name);
    await run(options.cxx, [
        "-std=c++20",
        "-O0",
        "-g",
        "-fno-exceptions",
        "-Wl,-z,now", // no lazy binding to step through
        "-I",
        path.join(root, "common"),
        path.join(root, program.source),
        "-o",
        binary,
    ]);
    const layout = built.then(({ map }) => gdbLayout(binary, map));
    layout.catch(() => {});
    return { stops: await gdbSteps(program, binary), layout: await layout };
}

// gdb's stops of the native `binary` of `program` on its input.
/**
 * @param {Program} program
 * @param {string} binary
 * @returns {Promise<GdbStop[]>}
 */
async function gdbSteps(program, binary) {
    const input = `${binary}.in`,
        out = `${binary}.gdb.json`;
    writeFileSync(input, program.input);
    const settings = {
        binary,
        input,
        out,
        stops: GDB_STOPS,
        files: program.files.map((f) => path.join(root, f)),
        sample: program.sample,
    };
    rmSync(out, { force: true });
    const { stderr } = await run(options.gdb, ["-batch", "-nx", "-x", path.join(here, "gdb_steps.py")], {
        env: { ...process.env, GDB_STEPS: JSON.stringify(settings) },
        maxBuffer: 1 << 26,
    });
    if (!existsSync(out)) throw new Error(`gdb wrote no stops:\n${stderr}`);
    return JSON.parse(readFileSync(out, "utf8"));
}

// What gdb says, without running `binary`, of where the variables of each function of
// `map` lie and of the records' fields: { frames: { fn: { vars: { name: { offset, size } },
// offsets } }, records: { name: { size, fields: { name: offset } } } }, `offset` from the
// frame's base register and `offsets` those of all the function's variables. A name
// that two variables of one function share is { ambiguous }. `info
// scope` at each line that the trace stops at reaches the variables of inner blocks too.
/**
 * @param {string} binary
 * @param {TraceMap} map
 * @returns {Promise<GdbLayout>}
 */
async function gdbLayout(binary, map) {
    const lines = [
        ...new Map(
            map.sites
                .filter((site) => site.fn >= 0)
                .map((site) => [`${path.join(root, map.files[site.file])}:${site.line}`, site.fn]),
        ).entries(),
    ];
    const records = [
        ...new Set(
            map.types
                .filter((t, i) => t.kind === "struct" && /^[\w:]+$/.test(t.name ?? "") && portable(map, i))
                .map((t) => t.name),
        ),
    ];
    // Each answer follows a line of its own that says what it answers.
    const commands = [
        ...lines.flatMap(([line], i) => ["-ex", `echo @@scope ${i}\\n`, "-ex", `info scope ${line}`]),
        ...records.flatMap((name) => ["-ex", `echo @@record ${name}\\n`, "-ex", `ptype/o ${name}`]),
    ];
    // gdb ends with a failure when its last command does: its answers are there still.
    const { stdout } = await run(options.gdb, ["-batch", "-nx", ...commands, binary], { maxBuffer: 1 << 26 }).catch(
        (error) => error,
    );
    /** @type {GdbLayout} */
    const layout = { frames: {}, records: {} };
    for (const part of stdout.split(/^@@/m).slice(1)) {
        const [head, ...rest] = part.split("\n");
        const text = rest.join("\n");
        const [kind, what] = head.split(" ");
        if (kind === "scope") {
            const frame = (layout.frames[map.functions[lines[Number(what)][1]].name] ??= {
                vars: {},
                offsets: new Set(),
            });
            for (const [, name, base, offset, size] of text.matchAll(
                /^Symbol (\w+) is a variable at frame base reg \$\w+ offset (-?\d+)\+(-?\d+), length (\d+)\./gm,
            )) {
                const at = Number(base) + Number(offset);
                const known = frame.vars[name];
                frame.vars[name] =
                    known && known.offset !== at ? { ambiguous: true } : { offset: at, size: Number(size) };
                frame.offsets.add(at);
            }
        } else if (/type = /.test(text)) {
            // A field on a line of its own, at the record's own depth: a nested record's
            // fields are indented more, and its name comes on its closing line.
            /** @type {Record<string, number>} */
            const fields = {};
            const found = [...text.matchAll(/^\/\*\s+(\d+)(?::\s*\d+)?\s+\|\s+\d+ \*\/( +)([^;{}]*);$/gm)];
            const indent = Math.min(...found.map((m) => m[2].length));
            for (const [, offset, spaces, declaration] of found) {
                const name = /(\w+)(?:\[\d+\])*$/.exec(declaration.trim())?.[1];
                if (spaces.length === indent && name) fields[name] = Number(offset);
            }
            const size = /total size \(bytes\):\s+(\d+)/.exec(text);
            layout.records[what] = { size: size ? Number(size[1]) : null, fields };
        }
    }
    return layout;
}

// The trace module and map of a shipped program, from the site.
/**
 * @param {Program} program
 * @returns {Trace}
 */
function siteTrace(program) {
    const base = path.join(options.site, "programs", program.name);
    return { trace: readFileSync(`${base}.trace.wasm`), map: JSON.parse(readFileSync(`${base}.map.json`, "utf8")) };
}

/** @type {Awaited<ReturnType<typeof pageCompiler>> | null} */
let compiler = null;

/** @type {Promise<unknown>} */
let building = Promise.resolve(); // the page's compiler builds one edit at a time

// The trace module and map of an edit, built by the page's compiler as the page does.
/** @param {Program} program */
function pageTrace(program) {
    const made = building.then(() => pageBuild(program));
    building = made.catch(() => {});
    return made;
}

/**
 * @param {Program} program
 * @returns {Promise<Trace>}
 */
async function pageBuild(program) {
    const { build } = (compiler ??= await pageCompiler(options.site));
    const files = Object.fromEntries(program.files.map((f) => [f, readFileSync(path.join(root, f), "utf8")]));
    const result = await build({
        id: program.name,
        name: program.name,
        folder: "tests/web/edits",
        files,
        asyncify: false,
        kinds: ["trace"],
    });
    if (!result.ok) throw new Error(`the page's compiler did not build it:\n${result.diagnostics}`);
    return { trace: result.trace, map: result.map };
}

// The steps of a trace module on `input`, at most TRACE_STEPS, with the memory it ended
// with; with `sample` (SAMPLED), only the steps that gdb's stops sample.
/**
 * @param {Trace} trace
 * @param {string} input
 * @param {Sample} [sample]
 */
async function traceSteps({ trace, map }, input, sample) {
    /** @type {Step[]} */
    const steps = [];
    /** @type {Map<number, number>} */
    const hits = new Map();
    const kept = (/** @type {Step} */ step) => {
        if (!sample) return true;
        const { line } = map.sites[step.site];
        if (!sample.lines.includes(line)) return false;
        const count = (hits.get(line) ?? 0) + 1;
        hits.set(line, count);
        return (count - 1) % sample.every === 0;
    };
    const { error, recorder } = await runModule(trace, {
        input,
        map,
        onStep: (step) => {
            if (kept(step)) steps.push(step);
            return !sample && steps.length >= TRACE_STEPS;
        },
    });
    if (error) throw error;
    if (!recorder?.memory) throw new Error("the run gave the recorder no memory");
    return { steps, memory: new Uint8Array(recorder.memory.buffer) };
}

// Where a run stands, as both sides can tell it: the running functions and the line.
const base = (/** @type {string} */ file) => file.split("/").pop();
const gdbKey = (/** @type {GdbStop} */ stop) => {
    const top = stop.frames[stop.frames.length - 1];
    return `${stop.frames.map((f) => f.fn).join(" > ")} @ ${base(top.file)}:${top.line}`;
};
const traceKey = (/** @type {TraceMap} */ map, /** @type {Step} */ step) => {
    const site = map.sites[step.site];
    return `${step.frames.map((f) => map.functions[f.fn].name).join(" > ")} @ ${base(map.files[site.file])}:${site.line}`;
};
// The innermost function and its line alone.
const innermost = (/** @type {string} */ key) => key.replace(/^(.* > )?/, "");

// The bytes of the view's char cells: [{ byte, set }], a UTF-8 cell as its bytes.
/** @param {import("../../web/trace/values.js").CharCell[]} cells */
function cellBytes(cells) {
    /** @type {{ byte: number, set: boolean }[]} */
    const bytes = [];
    /** @type {Record<string, number>} */
    const escapes = { "\\0": 0, "\\a": 7, "\\t": 9, "\\n": 10, "\\r": 13 };
    for (const cell of cells) {
        let values;
        if (cell.size > 1) values = [...new TextEncoder().encode(cell.text)];
        else if (cell.text in escapes) values = [escapes[cell.text]];
        else if (cell.text.startsWith("\\x")) values = [parseInt(cell.text.slice(2), 16)];
        else values = [cell.text.charCodeAt(0)];
        for (const byte of values) bytes.push({ byte, set: cell.set });
    }
    return bytes;
}

// A string's bytes as a quoted text, or in hex where they are not UTF-8.
/** @param {Uint8Array} bytes */
function stringText(bytes) {
    try {
        return JSON.stringify(new TextDecoder("utf-8", { fatal: true }).decode(bytes));
    } catch {
        return `the bytes ${Buffer.from(bytes).toString("hex")}`;
    }
}

// gdb's leaf value as the view would write it.
/**
 * @param {GdbValue} value
 * @returns {string | number | false}
 */
function gdbText(value) {
    switch (value.k) {
        case "char":
            return value.plain || (value.byte >= 0x20 && value.byte < 0x7f)
                ? `'${byteText(value.byte)}'`
                : `${value.v} '${byteText(value.byte)}'`;
        case "bool":
            return value.v ? "true" : "false";
        case "float": {
            const view = new DataView(new ArrayBuffer(8));
            if (value.size === 4) {
                view.setUint32(0, Number(value.bits), true);
                return `${view.getFloat32(0, true)} (bits ${BigInt(value.bits).toString(16)})`;
            }
            view.setBigUint64(0, BigInt(value.bits), true);
            return `${view.getFloat64(0, true)} (bits ${BigInt(value.bits).toString(16)})`;
        }
        case "ptr":
            return /** @type {Record<string, string | false>} */ ({
                null: "null",
                frame: `frame ${value.depth}: ${value.path}`,
                global: value.path,
                string: value.to === "string" && stringText(Buffer.from(value.hex, "hex")),
                elsewhere: "somewhere else",
                past: `one past ${value.of}`,
            })[value.to];
        default:
            return value.name ? `${value.name} (${value.v})` : value.v;
    }
}

// The view's leaf value in the same terms, with the frames' depth for a pointer's target.
/**
 * @param {any} value  a leaf of values.js's Value, of the kind that gdb's has
 * @param {FrameVars[]} frames
 * @returns {string}
 */
function modelText(value, frames) {
    if (value.kind === "float")
        return `${value.value} (bits ${BigInt(`0b${value.sign}${value.exponent}${value.mantissa}`).toString(16)})`;
    if (value.kind === "pointer") {
        if (value.target?.base !== undefined)
            return `frame ${frames.findIndex((f) => f.base === value.target.base)}: ${value.text.replace(/^[^:]*: /, "")}`;
        if (value.string) return stringText(value.string);
        // gdb names no heap block: to it, as to a pointer to nowhere, it is an address.
        return value.text.startsWith("0x") || /^(freed )?block at /.test(value.text) ? "somewhere else" : value.text;
    }
    return value.text;
}

// The first difference between gdb's value `g` and the view's `m` of one variable, as
// { where, gdb, model }, or null.
/**
 * @param {GdbValue} g
 * @param {any} m  values.js's Value, read as the kind that gdb's value has, or nothing
 * @param {string} where
 * @param {FrameVars[]} frames
 * @returns {Difference | null}
 */
function differ(g, m, where, frames) {
    /** @type {Record<string, string>} */
    const kinds = { bytes: "bytes", array: "array", struct: "struct", ptr: "pointer", float: "float" };
    const want = kinds[g.k] ?? "scalar";
    if (!m || m.kind !== want) return { where, gdb: `a ${want}`, model: m ? `a ${m.kind}` : "nothing" };
    if (g.k === "bytes") {
        const bytes = cellBytes(m.cells);
        const count = g.hex.length / 2;
        if (bytes.length !== count) return { where, gdb: `${count} bytes`, model: `${bytes.length} bytes` };
        for (let k = 0; k < count; k++) {
            const byte = parseInt(g.hex.slice(2 * k, 2 * k + 2), 16);
            if (bytes[k].set && g.set[k] === "1" && bytes[k].byte !== byte)
                return { where: `${where}[${k}]`, gdb: `'${byteText(byte)}'`, model: `'${byteText(bytes[k].byte)}'` };
            if (!bytes[k].set && g.set[k] === "1")
                return { where: `${where}[${k}]`, gdb: `'${byteText(byte)}', stored`, model: "not set" };
        }
        return null;
    }
    if (g.k === "array") {
        if (g.items.length !== m.items.length)
            return { where, gdb: `${g.items.length} elements`, model: `${m.items.length} elements` };
        for (let i = 0; i < g.items.length; i++) {
            const found = differ(g.items[i], m.items[i], `${where}[${i}]`, frames);
            if (found) return found;
        }
        return null;
    }
    if (g.k === "struct") {
        for (const [name, value] of g.fields) {
            const field = m.fields.find((/** @type {{ name: string }} */ f) => f.name === name);
            const found = differ(value, field?.value, `${where}.${name}`, frames);
            if (found) return found;
        }
        const extra = m.fields.filter(
            (/** @type {{ name: string }} */ f) => !g.fields.some(([name]) => name === f.name),
        );
        return extra.length ? { where, gdb: "no field", model: `field ${extra[0].name}` } : null;
    }
    if (!m.set) return g.set ? { where, gdb: `${gdbText(g)}, stored`, model: "not set" } : null;
    if (g.k === "ptr" && g.to === "past") return null;
    // Within one statement the two compilers may store in another order: clang for
    // wasm zeroes a record's constant fields before the call that gives its first one
    // (float_step's next_window), native code after. So a value that the view marks
    // set where gdb's build has not stored yet is not compared.
    if (!g.set) return null;
    const [gt, mt] = [gdbText(g), modelText(m, frames)];
    return gt === mt ? null : { where, gdb: gt, model: mt };
}

// The differences between a gdb stop and the view's frames at the same point, each
// variable's first: [{ frame, where, gdb, model }].
/**
 * @param {GdbStop} stop
 * @param {FrameVars[]} frames
 * @param {GdbLayout} layout
 * @param {TraceMap} map
 * @param {Tally} tally
 * @returns {Difference[]}
 */
function compareStop(stop, frames, layout, map, tally) {
    if (stop.frames.length !== frames.length)
        return [
            {
                where: "frames",
                gdb: stop.frames.map((f) => f.fn).join(" > "),
                model: frames.map((f) => f.name).join(" > "),
            },
        ];
    /** @type {Difference[]} */
    const found = [];
    for (let i = 0; i < frames.length; i++) {
        const g = stop.frames[i],
            m = frames[i];
        const frame = `${m.name} (frame ${i})`;
        found.push(...compareLayout(map, layout, m, map.functions[m.fn], frame, tally));
        const shown = m.vars.filter((v) => v.type !== "va_list");
        const missing = g.vars.filter((v) => !shown.some((s) => s.name === v.name)).map((v) => v.name);
        const extra = shown.filter((v) => !g.vars.some((s) => s.name === v.name)).map((v) => v.name);
        if (missing.length || extra.length)
            found.push({
                frame,
                where: "variables",
                gdb: g.vars.map((v) => v.name).join(", ") || "none",
                model: shown.map((v) => v.name).join(", ") || "none",
            });
        for (const variable of g.vars) {
            const model = shown.find((v) => v.name === variable.name);
            const difference = model && differ(variable.value, model.value, variable.name, frames);
            if (difference) found.push({ frame, ...difference });
        }
    }
    return found;
}

// Whether type `index` of the map has the same size and layout natively as in wasm:
// no pointer, no long or size_t (8 bytes natively, 4 in wasm), within it.
/**
 * @param {TraceMap} map
 * @param {number} index
 * @param {Map<number, boolean>} [seen]
 * @returns {boolean}
 */
function portable(map, index, seen = new Map()) {
    if (seen.has(index)) return /** @type {boolean} */ (seen.get(index));
    const type = map.types[index];
    seen.set(index, false);
    let same = false;
    if (type.kind === "base")
        same = !/\b(long|size_t|ssize_t|ptrdiff_t|u?intptr_t)\b/.test(
            /** @type {string} */ (type.name).replace(/long (long|double)/g, ""),
        );
    else if (type.kind === "array") same = portable(map, /** @type {number} */ (type.of), seen);
    else if (type.kind === "struct")
        same = /** @type {Field[]} */ (type.fields).every((field) =>
            portable(map, /** @type {number} */ (field.type), seen),
        );
    seen.set(index, same);
    return same;
}

// The alignment of type `index` of the map, as both builds give it to a portable type.
/**
 * @param {TraceMap} map
 * @param {number} index
 * @returns {number}
 */
function alignment(map, index) {
    const type = map.types[index];
    if (type.kind === "array") return alignment(map, /** @type {number} */ (type.of));
    if (type.kind === "struct")
        return Math.max(
            1,
            .../** @type {Field[]} */ (type.fields).map((field) => alignment(map, /** @type {number} */ (field.type))),
        );
    return Math.min(Math.max(type.size, 1), 16);
}

// The differences in size and place between gdb's layout of a frame's variables
// (gdbLayout) and the view's frame `m` of function `fn`: each variable's size, and the
// distance from each to the next above it, where both builds lay them out alike.
/**
 * @param {TraceMap} map
 * @param {GdbLayout} layout
 * @param {FrameVars} m
 * @param {import("../../web/trace/types.js").MapFunction} fn
 * @param {string} frame
 * @param {Tally} tally
 * @returns {Difference[]}
 */
function compareLayout(map, layout, m, fn, frame, tally) {
    /** @type {Difference[]} */
    const found = [];
    // A name that two variables share has no size: the filter below leaves it out.
    const { vars: native, offsets: all } =
        /** @type {{ vars: Record<string, { offset: number, size: number }>, offsets: Set<number> }} */ (
            layout.frames[m.name] ?? { vars: {}, offsets: new Set() }
        );
    const inFrame = (/** @type {string} */ name) =>
        fn.vars.filter((v) => v.name === name).every((v) => v.frame !== undefined);
    const shown = m.vars.filter(
        (v) => native[v.name]?.size !== undefined && portable(map, v.place.type) && inFrame(v.name),
    );
    tally.sizes += shown.length;
    for (const v of shown)
        if (v.size !== native[v.name].size)
            found.push({ frame, where: `sizeof ${v.name}`, gdb: native[v.name].size, model: v.size });
    // Neighbours in gdb's frame, nothing of the function between them, have the same
    // gap in both builds where the upper one lies alike to the lower one's alignment
    // (the pointers above them, of other sizes, may shift them apart; both builds keep
    // a frame's base aligned to 16).
    const offsets = [...all].sort((a, b) => a - b);
    const order = [...shown].sort((a, b) => native[a.name].offset - native[b.name].offset);
    for (let k = 0; k + 1 < order.length; k++) {
        const [low, high] = [native[order[k].name].offset, native[order[k + 1].name].offset];
        const align = alignment(map, order[k].place.type);
        if (
            offsets.indexOf(high) !== offsets.indexOf(low) + 1 ||
            (((high - order[k + 1].address) % align) + align) % align !== 0
        )
            continue;
        tally.gaps++;
        if (order[k + 1].address - order[k].address !== high - low)
            found.push({
                frame,
                where: `&${order[k + 1].name} − &${order[k].name}`,
                gdb: high - low,
                model: order[k + 1].address - order[k].address,
            });
    }
    return found;
}

// The differences between gdb's records (gdbLayout) and the map's, which the view draws
// its fields and padding by: each portable record's size and its fields' offsets.
/**
 * @param {TraceMap} map
 * @param {GdbLayout} layout
 * @param {Tally} tally
 * @returns {Difference[]}
 */
function compareRecords(map, layout, tally) {
    /** @type {Difference[]} */
    const found = [];
    map.types.forEach((type, index) => {
        const native = type.kind === "struct" && layout.records[/** @type {string} */ (type.name)];
        if (!native || !portable(map, index)) return;
        if (native.size !== null && native.size !== type.size)
            found.push({ where: `sizeof ${type.name}`, gdb: native.size, model: type.size });
        const fields = /** @type {Field[]} */ (type.fields);
        tally.fields += fields.filter((field) => field.name in native.fields).length;
        for (const field of fields)
            if (field.name in native.fields && native.fields[field.name] !== field.offset)
                found.push({
                    where: `${type.name}.${field.name}'s offset`,
                    gdb: native.fields[field.name],
                    model: field.offset,
                });
    });
    return found;
}

// How many scalars, pointers and chars of `value` the view marks set.
/**
 * @param {Value} value
 * @returns {number}
 */
function setLeaves(value) {
    switch (value.kind) {
        case "bytes":
            return value.cells.filter((cell) => cell.set).length;
        case "array":
            return value.items.reduce((sum, item) => sum + setLeaves(item), 0);
        case "struct":
            return value.fields.reduce((sum, field) => sum + setLeaves(field.value), 0);
        default:
            return /** @type {{ set?: boolean }} */ (value).set ? 1 : 0;
    }
}

// The pairs [stop, step] of the longest run of gdb's stops that the trace's steps hold
// in the same order, key for key. Each build has lines of its own where the other has
// none (native code has a jump back to a loop's line after a call returns), so a stop is
// not simply matched with the next step of its key: that would lose its way at the
// first such line.
/**
 * @param {string[]} stopKeys
 * @param {string[]} stepKeys
 * @returns {[number, number][]}
 */
function align(stopKeys, stepKeys) {
    /** @type {Map<string, number>} */
    const ids = new Map();
    const id = (/** @type {string} */ key) => ids.get(key) ?? /** @type {number} */ (ids.set(key, ids.size).get(key));
    const a = stopKeys.map(id),
        b = stepKeys.map(id);
    const width = b.length + 1;
    const lengths = new Uint16Array((a.length + 1) * width);
    for (let i = a.length - 1; i >= 0; i--)
        for (let j = b.length - 1; j >= 0; j--)
            lengths[i * width + j] =
                a[i] === b[j]
                    ? lengths[(i + 1) * width + j + 1] + 1
                    : Math.max(lengths[(i + 1) * width + j], lengths[i * width + j + 1]);
    /** @type {[number, number][]} */
    const pairs = [];
    for (let i = 0, j = 0; i < a.length && j < b.length;) {
        if (a[i] === b[j] && lengths[i * width + j] === lengths[(i + 1) * width + j + 1] + 1) pairs.push([i++, j++]);
        else if (lengths[(i + 1) * width + j] >= lengths[i * width + j + 1]) i++;
        else j++;
    }
    return pairs;
}

// Lines gdb's stops up with the trace's steps and compares them: prints the first
// difference; true if there was none and enough stops lined up.
/**
 * @param {Program} program
 * @param {{ stops: GdbStop[], layout: GdbLayout }} native
 * @param {{ steps: Step[], memory: Uint8Array }} traced
 * @param {TraceMap} map
 */
function compareRun(program, { stops, layout }, { steps, memory }, map) {
    const stopKeys = stops.map(gdbKey),
        stepKeys = steps.map((step) => traceKey(map, step));
    const pairs = align(stopKeys, stepKeys);
    /** @type {(Difference & { stop: number, step: number })[]} */
    const differences = []; // { stop, step, frame, where, gdb, model }, stop and step counted from 1
    let compared = 0;
    const tally = { sizes: 0, gaps: 0, fields: 0 }; // the layout's sizes and places compared
    for (const [stop, step] of pairs) {
        const frames = describe(map, steps[step], memory);
        compared += frames.reduce((sum, frame) => sum + frame.vars.reduce((n, v) => n + setLeaves(v.value), 0), 0);
        for (const difference of compareStop(stops[stop], frames, layout, map, tally))
            differences.push({ ...difference, stop: stop + 1, step: steps[step].number });
    }
    // A stop that did not line up, where the trace has a step at the same line of the
    // same function between the neighbouring stops that did, shows other frames.
    for (let k = 0, lo = 0; k <= pairs.length; k++) {
        const [to, hi] = pairs[k] ?? [stops.length, steps.length];
        for (let stop = k ? pairs[k - 1][0] + 1 : 0; stop < to; stop++) {
            const step = stepKeys.slice(lo, hi).findIndex((key) => innermost(key) === innermost(stopKeys[stop]));
            if (step >= 0)
                differences.push({
                    where: "frames",
                    gdb: stopKeys[stop],
                    model: stepKeys[lo + step],
                    stop: stop + 1,
                    step: steps[lo + step].number,
                });
        }
        lo = hi + 1;
    }
    differences.sort((a, b) => a.stop - b.stop);
    const show = (/** @type {Difference & { stop: number, step: number }} */ d) =>
        `at gdb stop ${d.stop}, trace step ${d.step} (${stopKeys[d.stop - 1]})\n` +
        `    ${d.frame ? `${d.frame} ` : ""}${d.where}: gdb ${d.gdb}; view ${d.model}`;
    if (options.all) {
        const seen = new Set();
        for (const d of differences) {
            const name = `${d.frame} ${d.where.split(/[.[]/)[0]}`;
            if (!seen.has(name)) {
                seen.add(name);
                console.log(`  ${program.name} ${show(d)}`);
            }
        }
        const matched = new Set(pairs.map(([stop]) => stop));
        stopKeys.forEach(
            (key, i) => matched.has(i) || console.log(`  ${program.name}: gdb stop ${i + 1} did not line up: ${key}`),
        );
    }
    const records = compareRecords(map, layout, tally);
    for (const d of records) console.log(`FAIL ${program.name}: ${d.where}: gdb ${d.gdb}; view ${d.model}`);
    const enough = pairs.length >= ALIGNED * stops.length && pairs.length > 0;
    const summary =
        `${program.about ? `${program.about}: ` : ""}` +
        `${pairs.length} of ${stops.length} gdb stops lined up with the trace's ${steps.length} steps`;
    if (differences.length) {
        const differing = new Set(differences.map((d) => d.stop)).size;
        console.log(`FAIL ${program.name}: ${summary}, ${differing} differ; the first ${show(differences[0])}`);
    } else if (!enough) {
        console.log(`FAIL ${program.name}: only ${summary} (at least ${Math.round(ALIGNED * 100)}% must)`);
    } else {
        console.log(
            `ok   ${program.name}: ${summary}, all ${compared} values set in them agree, and ` +
                `${tally.sizes} sizes, ${tally.gaps} gaps between variables and ${tally.fields} field offsets`,
        );
    }
    return !differences.length && !records.length && enough;
}

/** @type {Program[]} */
const programs = [
    ...shippedPrograms().map((p) => ({ ...p, traceOf: siteTrace })),
    ...EDITS.map(([name, input, about]) => ({
        name,
        input,
        about,
        source: `tests/web/edits/${name}.cpp`,
        files: [`tests/web/edits/${name}.cpp`],
        traceOf: pageTrace,
    })),
    ...SAMPLED.map(([name, input, about, sample]) => ({
        name,
        input,
        about,
        sample,
        source: `tests/web/edits/${name}.cpp`,
        files: [`tests/web/edits/${name}.cpp`],
        traceOf: pageTrace,
    })),
].filter((p) => !options.only || p.name === options.only);
if (!programs.length) {
    console.log(`FAIL no program or edit is named ${options.only}`);
    process.exit(1);
}

let failed = 0;
// A few programs at once: each one's native build and gdb run beside the traces, which
// run in this process, and the edits' builds one after another.
const queue = [...programs];
await Promise.all(
    Array.from({ length: 3 }, async () => {
        for (let program = queue.shift(); program; program = queue.shift()) {
            const built = Promise.resolve().then(() => program.traceOf(program));
            built.catch(() => {});
            const native = gdbStops(program, built);
            native.catch(() => {});
            try {
                const trace = await built;
                const traced = await traceSteps(trace, program.input, program.sample);
                if (!compareRun(program, await native, traced, trace.map)) failed++;
            } catch (error) {
                failed++;
                console.log(`FAIL ${program.name}: ${error.message.split("\n").join("\n    ")}`);
                await native.catch(() => {});
            }
        }
    }),
);
if (failed) {
    console.log(`${failed} of ${programs.length} programs differ`);
    process.exit(1);
}
