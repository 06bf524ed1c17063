// The memory view's steps without a browser: each program's trace module runs under
// Node through the page's WASI and recorder, and what one variable holds after each
// step that changed it must follow the table below. Also checks each program's map:
// every variable that the DWARF of its trace build declares in the program's
// functions is there, with its type, and every function has sites.
// Usage: node trace_steps_test.mjs --programs SITE/programs --trace-dir BUILD/trace
//        [--dwarfdump llvm-dwarfdump]
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { parseArgs } from "node:util";
import { describe } from "../../web/trace/describe.js";
import { runModule } from "./harness.mjs";

const { values } = parseArgs({
    options: {
        programs: { type: "string" },
        "trace-dir": { type: "string" },
        dwarfdump: { type: "string" },
    },
});
if (!values.programs || !values["trace-dir"])
    throw new Error(
        "usage: node trace_steps_test.mjs --programs SITE/programs --trace-dir BUILD/trace [--dwarfdump llvm-dwarfdump]",
    );
const options = /** @type {typeof values & { programs: string, "trace-dir": string }} */ (values);

/** @typedef {import("../../web/trace/types.js").TraceMap} TraceMap */
/** @typedef {import("../../web/trace/types.js").Step} Step */
/** @typedef {import("../../web/trace/values.js").Value} Value */
/** @typedef {import("../../web/trace/values.js").BytesValue} BytesValue */

// The text of a value as the view shows it: cells joined by blanks, "?" for a cell
// not set yet; records as "{...}" of their fields.
/**
 * @param {Value} value
 * @returns {string}
 */
function text(value) {
    switch (value.kind) {
        case "bytes":
            return value.cells.map((cell) => (cell.set ? cell.text : "?")).join(" ");
        case "array":
            return value.items.map(text).join(" ");
        case "struct":
            return `{${value.fields.map((field) => text(field.value)).join(" ")}}`;
        default: {
            const scalar = /** @type {import("../../web/trace/values.js").ScalarValue} */ (value);
            return scalar.set ? scalar.text : "?";
        }
    }
}

// The first `count` cells of a char buffer.
const first = (/** @type {number} */ count) => (/** @type {BytesValue} */ value) =>
    value.cells
        .slice(0, count)
        .map((cell) => (cell.set ? cell.text : "?"))
        .join(" ");
// The names of a table of records.
const names = (/** @type {{ items: { fields: { value: BytesValue }[] }[] }} */ value) =>
    value.items
        .map((row) => {
            const cells = row.fields[0].value.cells;
            return cells.every((cell) => !cell.set)
                ? "?"
                : cells
                      .slice(
                          0,
                          cells.findIndex((cell) => cell.nul),
                      )
                      .map((c) => c.text)
                      .join("");
        })
        .join(" ");

// program, input, variable as "function.name", how to show it, the texts it takes
// after each step that changes it (equal texts in a row are one). A value is as
// describe() draws it.
/** @type {[string, string, string, (value: any) => string, string[]][]} */
const SEQUENCES = [
    [
        "height_sort",
        "",
        "main.table",
        names,
        [
            "? ? ? ? ?",
            "James ? ? ? ?",
            "James Robert ? ? ?",
            "James Robert Kevin ? ?",
            "James Robert Kevin Mike ?",
            "James Robert Kevin Mike Brian",
            // Mike (165) is carried to the front; in the middle of each swap two rows
            // hold the same record.
            "James Robert Mike Mike Brian",
            "James Robert Mike Kevin Brian",
            "James Mike Mike Kevin Brian",
            "James Mike Robert Kevin Brian",
            "Mike Mike Robert Kevin Brian",
            "Mike James Robert Kevin Brian",
            // then Kevin (173) to the second row, then Robert (175) to the third
            "Mike James Kevin Kevin Brian",
            "Mike James Kevin Robert Brian",
            "Mike Kevin Kevin Robert Brian",
            "Mike Kevin James Robert Brian",
            "Mike Kevin Robert Robert Brian",
            "Mike Kevin Robert James Brian",
        ],
    ],
    ["word_copy", "A\n", "main.str", first(5), ["? ? ? ? ?", "A B C \\0 \\0", "A \\0 C \\0 \\0"]],
    // read_word stores the answer byte by byte; then the case changes in place.
    [
        "case_convert",
        "aB\n",
        "main.word",
        first(3),
        ["? ? ?", "a ? ?", "a B ?", "a B \\0", "A B \\0", "a B \\0", "a b \\0"],
    ],
    [
        "digit_count",
        "a1b22\n",
        "main.counts",
        text,
        [
            "? ? ? ? ? ? ? ? ? ?",
            "0 0 0 0 0 0 0 0 0 0",
            "0 1 0 0 0 0 0 0 0 0",
            "0 1 1 0 0 0 0 0 0 0",
            "0 1 2 0 0 0 0 0 0 0",
        ],
    ],
];

// Runs a trace module on `input`; calls `onStep(step, memory bytes, map)` at each step,
// until it returns true.
/**
 * @param {string} program
 * @param {string} input
 * @param {(step: Step, memory: Uint8Array, map: TraceMap) => boolean | void} onStep
 */
async function trace(program, input, onStep) {
    /** @type {TraceMap} */
    const map = JSON.parse(readFileSync(`${options.programs}/${program}.map.json`, "utf8"));
    const result = await runModule(readFileSync(`${options.programs}/${program}.trace.wasm`), {
        input,
        map,
        onStep: (step, memory) => onStep(step, memory, map) === true,
    });
    if (result.error) throw result.error;
    return { map, result };
}

let failures = 0;
/**
 * @param {boolean} ok
 * @param {string} label
 * @param {string} [detail]
 */
function check(ok, label, detail = "") {
    console.log(`${ok ? "ok  " : "FAIL"} ${label}${ok || !detail ? "" : `\n    ${detail}`}`);
    if (!ok) failures++;
}

for (const [program, input, variable, show, expected] of SEQUENCES) {
    const [fnName, varName] = variable.split(".");
    /** @type {string[]} */
    const seen = [];
    await trace(program, input, (step, memory, map) => {
        const frame = describe(map, step, memory).find((f) => f.name === fnName);
        const value = frame?.vars.find((v) => v.name === varName)?.value;
        if (!value) return;
        const shown = show(value);
        if (seen[seen.length - 1] !== shown) seen.push(shown);
    });
    const same = JSON.stringify(seen) === JSON.stringify(expected);
    check(
        same,
        `${program}: ${variable} with ${JSON.stringify(input)}`,
        `expected ${JSON.stringify(expected)}\n    got      ${JSON.stringify(seen)}`,
    );
}

// What the view must show at particular steps: [program, input, what, test], where
// test(step, frames, map) is called at each step and returns true once it has seen
// what it looks for (false or undefined: not yet).
/** @type {(frames: any[], fnName: string, varName: string) => any} */
const findVar = (frames, fnName, varName) =>
    frames.find((f) => f.name === fnName)?.vars.find((/** @type {{ name: string }} */ v) => v.name === varName);
/** @type {[string, string, string, (step: any, frames: any[], map: any) => unknown][]} */
const MOMENTS = [
    // A caller keeps the variables of the scope it called from while the callee runs.
    [
        "height_sort",
        "",
        "sort_by_height's i and j while swap_Student runs",
        (step, frames) =>
            frames[frames.length - 1].name === "swap_Student" &&
            findVar(frames, "sort_by_height", "i")?.value.text === "0" &&
            findVar(frames, "sort_by_height", "j")?.value.text === "3",
    ],
    [
        "array_average",
        "1\n2\n3\n4\n5\n",
        "main's i while ask_int asks for v[2]",
        (step, frames) =>
            frames[frames.length - 1].name === "ask_int" && findVar(frames, "main", "i")?.value.text === "2",
    ],
    // A string in constant data is its characters, Korean included.
    [
        "hand_choice",
        "1\n",
        'hands[0] reaches "가위"',
        (step, frames) => findVar(frames, "main", "hands")?.value.items[0].text === '"가위"',
    ],
    ["string_forms", "", 'ptr reaches "123"', (step, frames) => findVar(frames, "main", "ptr")?.value.text === '"123"'],
    // A record returned through a hidden pointer lies outside its function's frame,
    // and is still one of its variables: next_window's w, once its next is set.
    [
        "float_step",
        "",
        "next_window's w, returned through a hidden pointer",
        (step, frames) => {
            const w = findVar(frames, "next_window", "w")?.value;
            return (
                w?.kind === "struct" &&
                w.fields[0].name === "next" &&
                w.fields[0].value.set &&
                /^buffer\[\d+\]$/.test(w.fields[0].value.text)
            );
        },
    ],
    // A store of the value a byte already holds is a write the view shows: the NUL
    // that ends the word read, stored where a zero lay, sets that byte.
    [
        "word_copy",
        "A\n",
        "the NUL after the word read is written, though memory held 0 there",
        (step, frames) => {
            const cell = findVar(frames, "main", "word")?.value.cells[1];
            return cell?.wrote && !cell.changed && cell.nul;
        },
    ],
];
for (const [program, input, what, test] of MOMENTS) {
    let seen = false;
    await trace(program, input, (step, memory, map) => {
        seen ||= Boolean(test(step, describe(map, step, memory), map));
        return seen;
    });
    check(seen, `${program}: ${what}`);
}

// swap_Student copies *x into temp at each swap; each copy is a step that changes
// memory, even where temp already held that record from the swap before.
{
    let copies = 0,
        swaps = 0;
    const { map } = await trace("height_sort", "", (step, memory, map) => {
        const frames = describe(map, step, memory);
        if (frames[frames.length - 1].name !== "swap_Student") return;
        const site = map.sites[step.from];
        if (step.from >= 0 && map.functions[site.fn].name === "swap_Student" && site.line === 18 && step.changed)
            copies++;
        if (map.sites[step.site].line === 18) swaps++;
    });
    check(
        swaps > 0 && copies === swaps,
        "height_sort: every temp = *x is a step that changed memory",
        `${copies} of ${swaps} copies changed memory (${map.files.length} files)`,
    );
}

// The variables of the program's functions as llvm-dwarfdump reads the trace build:
// [{ name, vars: [{ name, type }] }], for the compile unit of the program's source.
/**
 * @param {string} dwarfdump
 * @param {string} file
 * @param {string} source
 */
function dwarfFunctions(dwarfdump, file, source) {
    const text = execFileSync(dwarfdump, ["--debug-info", file], { encoding: "utf8", maxBuffer: 1 << 28 });
    /** @typedef {{ tag: string, depth: number, at: Record<string, string> }} Die */
    /** @type {{ entry: Die, vars: Die[] }[]} */
    const functions = [];
    let inUnit = false,
        fnDepth = 0;
    /** @type {{ entry: Die, vars: Die[] } | null} */
    let fn = null;
    /** @type {Die | null} */
    let entry = null;
    for (const line of text.split("\n")) {
        const tag = line.match(/^0x[0-9a-f]+:(\s+)DW_TAG_(\w+)/);
        if (tag) {
            const depth = tag[1].length;
            if (tag[2] === "compile_unit") inUnit = false;
            if (fn && depth <= fnDepth) fn = null;
            entry = { tag: tag[2], depth, at: {} };
            if (inUnit && entry.tag === "subprogram") {
                fnDepth = depth;
                fn = { entry, vars: [] };
                functions.push(fn);
            } else if (fn && (entry.tag === "variable" || entry.tag === "formal_parameter")) {
                fn.vars.push(entry);
            }
            continue;
        }
        const attribute = line.match(/^\s+DW_AT_(\w+)\s+\((.*)\)$/);
        if (attribute && entry) {
            entry.at[attribute[1]] = attribute[2];
            if (entry.tag === "compile_unit" && attribute[1] === "name") inUnit = attribute[2] === `"${source}"`;
        }
    }
    const quoted = (/** @type {string | undefined} */ value) => value?.match(/"(.*)"/)?.[1];
    return functions
        .filter((f) => f.entry.at.low_pc)
        .map((f) => ({
            name: quoted(f.entry.at.name),
            vars: f.vars
                .filter((v) => /DW_OP_fbreg/.test(v.at.location ?? ""))
                .map((v) => ({ name: quoted(v.at.name), type: quoted(v.at.type) })),
        }));
}

if (!options.dwarfdump) {
    check(false, "the maps against llvm-dwarfdump's reading of the trace builds", "no --dwarfdump given");
} else {
    /** @type {import("../../web/run/site.js").Catalogue} */
    const catalogue = JSON.parse(readFileSync(`${options.programs}/../programs.json`, "utf8"));
    for (const { name, folder } of catalogue.subsystems.flatMap((s) => s.programs)) {
        /** @type {TraceMap} */
        const map = JSON.parse(readFileSync(`${options.programs}/${name}.map.json`, "utf8"));
        const source = new URL(`../../${folder}/${name}.cpp`, import.meta.url).pathname;
        const problems = [];
        const functions = dwarfFunctions(options.dwarfdump, `${options["trace-dir"]}/${name}_trace.wasm`, source);
        if (!functions.length) problems.push(`llvm-dwarfdump finds no function of ${source}`);
        for (const fn of functions) {
            const index = map.functions.findIndex((f) => f.name === fn.name);
            if (index < 0) {
                problems.push(`no function ${fn.name}`);
                continue;
            }
            for (const v of fn.vars) {
                const mapped = map.functions[index].vars.find((m) => m.name === v.name);
                const type = mapped && map.types[/** @type {number} */ (mapped.type)].name;
                if (type !== v.type) problems.push(`${fn.name}: ${v.name} is ${type ?? "missing"}, not ${v.type}`);
            }
            if (!map.sites.some((site) => site.fn === index)) problems.push(`${fn.name} has no sites`);
        }
        check(
            !problems.length,
            `${name}: the map holds every variable of its functions, with its type`,
            problems.join("\n    "),
        );
    }
}

if (failures) {
    console.log(`${failures} failed`);
    process.exit(1);
}
