// Deep calls in every mode: each program below is built by the page's compiler and run
// under Node through the page's WASI as the run worker runs it, plain (pausing at each
// write, as a terminal that takes its time makes it) and traced through the recorder,
// pausing now and then as a live run does, and at every step as line mode does. Each
// pause unwinds the whole stack with asyncify and rewinds it, so a program deep in
// calls must still end as it does plain; one that recurses without end must be told
// that its stack ran out, in every mode.
// Usage: node deep_calls_test.mjs --site SITE
import { parseArgs } from "node:util";
import { faultSentence } from "../../web/run/faults.js";
import { pageCompiler, runModule } from "./harness.mjs";

/** @typedef {import("../../web/trace/types.js").TraceMap} TraceMap */

const { values: options } = parseArgs({ options: { site: { type: "string" } } });
if (!options.site) throw new Error("usage: node deep_calls_test.mjs --site SITE");
const { build } = await pageCompiler(options.site);

const DEEP = `#include <cstdio>

// Each call keeps locals of its own across the call it makes.
static long depth(int n)
{
    int here = n;
    long twice = 2L * here;
    if (n == 0)
        return 0;
    long below = depth(n - 1);
    std::printf("%d\\n", n);
    return below + twice - here - n + 1;
}

int main()
{
    std::printf("%ld\\n", depth(1000));
    return 0;
}
`;
// A main of 2,000 statements, each a call: too large a function for asyncify's clean-up
// (trace_passes.js), so each pause saves all of main's many locals.
const ROW = `#include <cstdio>

static int next(int n)
{
    int step = n % 7 + 1;
    return n + step;
}

int main()
{
    int n = 0;
${Array.from({ length: 2000 }, () => "    n = next(n);\n").join("")}    std::printf("%d\\n", n);
    return 0;
}
`;
const ENDLESS = `#include <cstdio>

static int down(int n)
{
    volatile int pad[16] = {};
    return down(n + 1) + pad[0];
}

int main()
{
    std::printf("down\\n");
    return down(0);
}
`;
// What 2,000 calls of next() from 0 give.
const rowTotal = () => {
    let n = 0;
    for (let i = 0; i < 2000; i++) n += (n % 7) + 1;
    return n;
};
const deepOutput = `${Array.from({ length: 1000 }, (_, i) => `${i + 1}\n`).join("")}1000\n`;

// name, source, the output it ends with, or the sentence of its fault. Pausing at every
// step costs time with the depth: each pause unwinds all the calls running; the endless
// recursion pauses as a live run does.
/** @type {[string, string, { output: string } | { fault: RegExp }, boolean][]} */
const CASES = [
    ["recursion 1,000 calls deep", DEEP, { output: deepOutput }, true],
    ["2,000 calls in a row", ROW, { output: `${rowTotal()}\n` }, true],
    ["endless recursion", ENDLESS, { fault: /^its stack ran out.*endless recursion/ }, false],
];

// How a run is paced: `every` steps between pauses (0: none, a plain run), and whether
// each write waits for the terminal. (Under V8's optimizing tier, which the test does
// without as the compiler's tests do, pausing at every step of the 2,000 calls' large
// main took memory without end.)
/** @type {[string, { every: number, slowWrites: boolean }][]} */
const MODES = [
    ["line", { every: 1, slowWrites: false }],
    ["live", { every: 64, slowWrites: true }],
    ["traced, unpaused", { every: 0, slowWrites: false }],
    ["mode off", { every: 0, slowWrites: true }],
];

/**
 * Runs `module` (`map` for a traced run) as `mode` paces it: its output and status, or the
 * sentence of the fault that ended it.
 * @param {Uint8Array<ArrayBuffer>} module
 * @param {TraceMap | null} map
 * @param {{ every: number, slowWrites: boolean }} mode
 */
async function run(module, map, { every, slowWrites }) {
    const { output, status, error, recorder } = await runModule(module, {
        map,
        writesWait: slowWrites,
        onStep: (step) => (every && step.number % every === 0 ? Promise.resolve() : undefined),
    });
    if (!error) return { output, status };
    const calls = recorder ? recorder.frames.map((frame) => frame.fn) : null;
    return { output, status, fault: String(faultSentence(error, { output, calls })) };
}

let failed = 0;
for (const [name, source, expected, everyStep] of CASES) {
    const built = await build({
        id: "deep",
        name: "deep",
        folder: "records",
        files: { "records/deep.cpp": source },
        asyncify: true,
    });
    if (!built.ok) throw new Error(`${name} did not compile:\n${built.diagnostics}`);
    const problems = [];
    for (const [mode, pace] of MODES) {
        if (pace.every === 1 && !everyStep) continue;
        const module = /** @type {Uint8Array<ArrayBuffer>} */ (
            pace.every || !pace.slowWrites ? built.trace : built.plain
        );
        const map = pace.every || !pace.slowWrites ? built.map : null;
        const ended = await run(module, map, pace);
        if ("output" in expected) {
            if (ended.fault !== undefined || ended.output !== expected.output || ended.status !== 0)
                problems.push(
                    `${mode}: ${ended.fault ?? `status ${ended.status}`}, ` +
                        `output ${JSON.stringify(ended.output.slice(-40))}`,
                );
        } else if (!expected.fault.test(ended.fault ?? "")) {
            problems.push(`${mode}: ${ended.fault ?? `no fault, status ${ended.status}`}`);
        }
    }
    failed += problems.length ? 1 : 0;
    console.log(problems.length ? `FAIL ${name}: ${problems.join("; ")}` : `ok   ${name}`);
}

process.exitCode = failed ? 1 : 0;
