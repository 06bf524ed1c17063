// The trace build, shipped and edited: no module keeps a bulk copy or fill that its
// store hooks would not see; an edited height_sort with only a comment added changes
// memory at as many steps as the shipped one; and a long edit (a thousand functions,
// each called from main) is compiled, traced and run to its end. That its time grows
// with the edit's length, where asyncify's clean-up once took minutes, is
// bench/page_responses.mjs's to measure.
// Usage: node trace_build_test.mjs --site SITE --npm NPM_DIR
import { readFileSync, readdirSync } from "node:fs";
import path from "node:path";
import { pathToFileURL } from "node:url";
import { parseArgs } from "node:util";
import { describe, describeStore } from "../../web/trace/describe.js";
import { pageCompiler, runModule } from "./harness.mjs";

/** @typedef {import("../../web/trace/values.js").Value} Value */
/** @typedef {import("../../web/trace/types.js").TraceMap} TraceMap */
/** @typedef {import("../../web/trace/types.js").Step} Step */
/** @typedef {import("../../web/trace/describe.js").BlockModel} BlockModel */

const { values: options } = parseArgs({ options: { site: { type: "string" }, npm: { type: "string" } } });
if (!options.site || !options.npm) throw new Error("usage: node trace_build_test.mjs --site SITE --npm NPM_DIR");
const { build } = await pageCompiler(options.site);
const binaryen = (await import(pathToFileURL(path.join(options.npm, "node_modules/binaryen/index.js")).href)).default;
const header = readFileSync(path.join(options.site, "sources/common/console_io.hpp"), "utf8");
const LONG_FUNCTIONS = 1000;

let failed = 0;
/**
 * @param {string} name
 * @param {() => Promise<string | void> | string | void} body  what it returns is said after the name
 */
async function check(name, body) {
    try {
        console.log(`ok   ${name}${(await body()) ?? ""}`);
    } catch (error) {
        failed++;
        console.log(`FAIL ${name}: ${error.message}`);
    }
}

/**
 * A value as the kind that a check expects it to be, which it must be.
 * @template {Value["kind"]} K
 * @param {Value | null | undefined} value
 * @param {K} kind
 * @returns {Extract<Value, { kind: K }>}
 */
function ofKind(value, kind) {
    if (value?.kind !== kind) throw new Error(`a ${value?.kind ?? "missing"} value where a ${kind} is drawn`);
    return /** @type {Extract<Value, { kind: K }>} */ (value);
}

/**
 * The bulk memory instructions left in `bytes`, by binaryen's text of the module.
 * @param {Uint8Array} bytes
 * @returns {string[]}
 */
function bulkLeft(bytes) {
    const module = binaryen.readBinary(bytes);
    try {
        module.setFeatures(binaryen.Features.All);
        return [...new Set(module.emitText().match(/memory\.(?:copy|fill)/g) ?? [])];
    } finally {
        module.dispose();
    }
}

// Runs a trace module to its end on no input: { status, steps, changed, output, kept,
// memory }: `keep` steps kept, and the program's memory at its end.
/**
 * @param {Uint8Array} bytes
 * @param {TraceMap} map
 * @param {number} [keep]
 */
async function traceRun(bytes, map, keep = 1) {
    let changed = 0;
    const { status, error, output, recorder } = await runModule(bytes, {
        map,
        recorder: { keep },
        onStep: (step) => {
            changed += step.changed ? 1 : 0;
        },
    });
    if (error) throw error;
    if (!recorder?.memory) throw new Error("the run was not traced, or its memory never attached");
    return {
        status,
        steps: recorder.total,
        changed,
        output,
        kept: recorder.steps,
        memory: new Uint8Array(recorder.memory.buffer),
    };
}

// The trace build of `files` through the page's compiler, with the seconds it took.
/**
 * @param {string} name
 * @param {string} folder
 * @param {Record<string, string>} files
 */
async function traceBuild(name, folder, files) {
    const started = performance.now();
    const result = await build({ id: name, name, folder, files, asyncify: false, kinds: ["trace"] });
    if (!result.ok) throw new Error(`it did not compile:\n${result.diagnostics}`);
    return { ...result, seconds: (performance.now() - started) / 1000 };
}

const programs = path.join(options.site, "programs");
const sources = path.join(options.site, "sources");
await check("no shipped trace module keeps memory.copy or memory.fill", () => {
    const kept = readdirSync(programs)
        .filter((file) => file.endsWith(".trace.wasm"))
        .map((file) => /** @type {[string, string[]]} */ ([file, bulkLeft(readFileSync(path.join(programs, file)))]))
        .filter(([, left]) => left.length);
    if (kept.length) throw new Error(kept.map(([file, left]) => `${file}: ${left.join(", ")}`).join("; "));
});

await check("height_sort edited by a comment changes memory at the shipped build's steps", async () => {
    const source = readFileSync(path.join(sources, "records/height_sort.cpp"), "utf8");
    const edited = await traceBuild("height_sort", "records", {
        "records/height_sort.cpp": `// a comment\n${source}`,
        "common/console_io.hpp": header,
    });
    const left = bulkLeft(edited.trace);
    if (left.length) throw new Error(`the edited build keeps ${left.join(", ")}`);
    const shipped = await traceRun(
        readFileSync(path.join(programs, "height_sort.trace.wasm")),
        JSON.parse(readFileSync(path.join(programs, "height_sort.map.json"), "utf8")),
    );
    const ours = await traceRun(edited.trace, edited.map);
    if (ours.output !== shipped.output) throw new Error("the edited build writes another output");
    if (ours.changed !== shipped.changed)
        throw new Error(`${ours.changed} steps changed memory, against the shipped build's ${shipped.changed}`);
    return ` (${ours.changed} of ${ours.steps} steps)`;
});

// A string that a pointer reaches outside the frames is read from memory only where it
// never changes: a string literal. Read from the program's memory now, a step gone back
// to would show what later steps wrote there.
await check("a step gone back to shows no text that a later step wrote where its pointer reaches", async () => {
    const source = `#include <cstdio>
#include <cstring>

int main()
{
    const char* greeting = "hi";
    char* word = new char[8];
    std::strcpy(word, "old");
    std::printf("%s %s\\n", greeting, word);
    std::strcpy(word, "new");
    std::printf("%s\\n", word);
    delete[] word;
    return 0;
}
`;
    const built = await traceBuild("heap_text", "records", {
        "records/heap_text.cpp": source,
        "common/console_io.hpp": header,
    });
    const run = await traceRun(built.trace, built.map, 100000);
    if (run.output !== "hi old\nnew\n") throw new Error(`it wrote ${JSON.stringify(run.output)}`);
    const main = built.map.functions.findIndex(
        (/** @type {import("../../web/trace/types.js").MapFunction} */ fn) => fn.name === "main",
    );
    const pointers = (/** @type {Step} */ step) =>
        Object.fromEntries(
            describe(built.map, step, run.memory)[0].vars.flatMap((v) =>
                v.value.kind === "pointer" && v.value.to !== 0 ? [[v.name, v.value.text]] : [],
            ),
        );
    const set = run.kept.filter(
        (step) => step.frames.length === 1 && step.frames[0].fn === main && pointers(step).word !== undefined,
    );
    if (!set.length) throw new Error("no step of main with word set");
    if (pointers(set[0]).greeting !== '"hi"')
        throw new Error(`greeting is shown as ${pointers(set[0]).greeting}, not as its literal`);
    for (const step of set) {
        const text = pointers(step).word;
        if (/new|old/.test(text))
            throw new Error(`word at step ${step.number} is shown as ${text}, bytes that the program held at its end`);
    }
});

// The heap: each block that new, malloc, calloc and realloc give is kept with the line
// that asked for it and typed by a pointer to its start; a freed block goes, and what
// is left at the end is what was never freed.
await check("heap blocks are typed by their pointers, go when freed, and those left at the end are named", async () => {
    const source = `#include <cstdio>
#include <cstdlib>
#include <cstring>

struct Node {
    int value;
    Node* next;
};

int main()
{
    Node* head = nullptr;
    for (int i = 1; i <= 3; i++)
        head = new Node{i, head};
    int* numbers = static_cast<int*>(std::calloc(4, sizeof(int)));
    numbers = static_cast<int*>(std::realloc(numbers, 8 * sizeof(int)));
    char* kept = static_cast<char*>(std::malloc(5));
    std::strcpy(kept, "left");
    std::free(numbers);
    while (head) {
        Node* next = head->next;
        delete head;
        head = next;
    }
    std::printf("%s\\n", kept);
    return 0;
}
`;
    const built = await traceBuild("heap_list", "records", {
        "records/heap_list.cpp": source,
        "common/console_io.hpp": header,
    });
    const run = await traceRun(built.trace, built.map, 100000);
    if (run.output !== "left\n") throw new Error(`it wrote ${JSON.stringify(run.output)}`);
    const store = (/** @type {Step} */ step) => {
        const frames = describe(built.map, step, run.memory);
        return { frames, ...describeStore(built.map, step, run.memory, frames) };
    };
    const line = (/** @type {number} */ site) => built.map.sites[site].line;
    const nodes = (/** @type {BlockModel[]} */ heap) => heap.filter((block) => !block.freed && block.type === "Node");
    const full = run.kept.find((step) => step.heap.length && nodes(store(step).heap).length === 3);
    if (!full) throw new Error("no step shows three Node blocks");
    const { frames, heap } = store(full);
    const next = nodes(heap).map((block) =>
        ofKind(ofKind(block.value, "struct").fields.find((f) => f.name === "next")?.value, "pointer"),
    );
    const linked = next.filter((p) => p.target?.cells.startsWith("block-")).length;
    if (linked !== 2 || next.filter((p) => p.text === "null").length !== 1)
        throw new Error(`the nodes' next pointers are ${next.map((p) => p.text).join(", ")}`);
    const head = ofKind(frames[0].vars.find((v) => v.name === "head")?.value, "pointer");
    if (!nodes(heap).some((block) => block.cells === head.target?.cells))
        throw new Error(`head is shown as ${head.text}`);
    if (nodes(heap).some((block) => line(block.site) !== 14))
        throw new Error(
            `the nodes come from lines ${nodes(heap)
                .map((block) => line(block.site))
                .join(", ")}`,
        );
    const resized = run.kept.map((step) => store(step).heap.find((block) => block.type === "int[8]")).find(Boolean);
    const items = resized ? ofKind(resized.value, "array").items : [];
    const set = (/** @type {Value | undefined} */ item) => Boolean(item && "set" in item && item.set);
    if (!resized || items.slice(0, 4).some((item) => !set(item)) || set(items[7]))
        throw new Error("the resized block does not show its first four ints set and the rest not");
    const end = store(run.kept[run.kept.length - 1]).heap;
    if (
        end.length !== 1 ||
        end[0].type !== "char[5]" ||
        line(end[0].site) !== 17 ||
        ofKind(end[0].value, "bytes").cells[0].text !== "l"
    )
        throw new Error(
            `at the end the heap holds ${end.map((block) => `${block.type} from line ${line(block.site)}`).join(", ")}`,
        );
});

await check(`a long edit of ${LONG_FUNCTIONS} functions is traced and run to its end`, async () => {
    let source = "#include <cstdio>\n\n";
    for (let i = 0; i < LONG_FUNCTIONS; i++)
        source += `static int step${i}(int x)\n{\n    int y = x + ${i};\n    return y % 1000;\n}\n\n`;
    source += "int main()\n{\n    int total = 0;\n";
    for (let i = 0; i < LONG_FUNCTIONS; i++) source += `    total = step${i}(total);\n`;
    source += '    std::printf("%d\\n", total);\n    return 0;\n}\n';
    const started = performance.now();
    const built = await traceBuild("long_edit", "records", {
        "records/long_edit.cpp": source,
        "common/console_io.hpp": header,
    });
    const left = bulkLeft(built.trace);
    if (left.length) throw new Error(`the build keeps ${left.join(", ")}`);
    const run = await traceRun(built.trace, built.map);
    const seconds = (performance.now() - started) / 1000;
    let expected = 0;
    for (let i = 0; i < LONG_FUNCTIONS; i++) expected = (expected + i) % 1000;
    if (run.status !== 0 || run.output !== `${expected}\n`)
        throw new Error(`it ended with status ${run.status}, writing ${JSON.stringify(run.output)}`);
    // Every statement a step: each call of a function at least two, main one a call.
    if (run.steps < 3 * LONG_FUNCTIONS) throw new Error(`only ${run.steps} steps`);
    const times = Object.entries(built.times)
        .map(([name, ms]) => `${name} ${(ms / 1000).toFixed(1)}`)
        .join(", ");
    return ` (${seconds.toFixed(1)} s: ${times}, run ${(seconds - built.seconds).toFixed(1)}; ${run.steps} steps)`;
});

process.exitCode = failed ? 1 : 0;
