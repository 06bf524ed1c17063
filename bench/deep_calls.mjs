// Deep calls traced against mode off: a recursion 1,000 calls deep and a main that
// makes 2,000 calls in a row, built by the page's compiler and run under Node through
// the page's WASI, plain and traced as a live run is (a pause every 64 steps, each of
// which unwinds every call running and rewinds it), in paired rounds that alternate
// which goes first; the medians of each one's time and of their ratio, with the goal
// beside it: a traced call at 1,000 deep to cost no more than twice one made from main,
// so that a pause's unwinding, which grows with the depth, is not what a deep run waits on.
// Usage: node bench/deep_calls.mjs SITE [ROUNDS]
import { pageCompiler, runModule } from "../tests/web/harness.mjs";

const [site = "build/wasm/web", rounds = "5"] = process.argv.slice(2);
const { build } = await pageCompiler(site);
const REPEAT = 20; // each program does its calls this many times, for a time that a clock can tell

const SOURCES = {
    "recursion 1,000 deep": `#include <cstdio>

static long depth(int n)
{
    int here = n;
    if (n == 0)
        return 0;
    long below = depth(n - 1);
    return below + here;
}

int main()
{
    long total = 0;
    for (int round = 0; round < ${REPEAT}; ++round)
        total += depth(1000);
    std::printf("%ld\\n", total);
    return 0;
}
`,
    "2,000 calls in a row": `#include <cstdio>

static long next(long n)
{
    long step = n % 7 + 1;
    return n + step;
}

int main()
{
    long n = 0;
    for (int call = 0; call < ${REPEAT * 2000}; ++call)
        n = next(n);
    std::printf("%ld\\n", n);
    return 0;
}
`,
};

/** @param {number[]} values */
function median(values) {
    const sorted = [...values].sort((a, b) => a - b);
    const middle = sorted.length >> 1;
    return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

// The milliseconds of one run of `module`, traced by `map` if given, and its steps.
/**
 * @param {WebAssembly.Module} module
 * @param {import("../web/trace/types.js").TraceMap | null} map
 */
async function timed(module, map) {
    const started = performance.now();
    const { error, recorder } = await runModule(module, {
        map,
        onStep: (step) => (step.number % 64 === 0 ? Promise.resolve() : undefined),
    });
    const ms = performance.now() - started;
    if (error) throw error;
    return { ms, steps: recorder?.total ?? 0 };
}

/** @type {Record<string, { off: number, traced: number, ratio: number, perStep: number }>} */
const found = {};
for (const [name, source] of Object.entries(SOURCES)) {
    const built = await build({
        id: name,
        name: "deep",
        folder: "records",
        files: { "records/deep.cpp": source },
        asyncify: true,
    });
    if (!built.ok || !built.plain || !built.trace || !built.map)
        throw new Error(`${name} did not compile:\n${built.diagnostics}`);
    const plain = await WebAssembly.compile(/** @type {Uint8Array<ArrayBuffer>} */ (built.plain));
    const trace = await WebAssembly.compile(/** @type {Uint8Array<ArrayBuffer>} */ (built.trace));
    await timed(plain, null); // warm: each tier's code made before it is timed
    await timed(trace, built.map);
    const off = [],
        traced = [],
        ratios = [],
        perStep = [];
    for (let round = 0; round < Number(rounds); round++) {
        const pair =
            round % 2
                ? [await timed(trace, built.map), await timed(plain, null)].reverse()
                : [await timed(plain, null), await timed(trace, built.map)];
        off.push(pair[0].ms);
        traced.push(pair[1].ms);
        ratios.push(pair[1].ms / pair[0].ms);
        perStep.push((1e6 * pair[1].ms) / pair[1].steps);
    }
    found[name] = { off: median(off), traced: median(traced), ratio: median(ratios), perStep: median(perStep) };
    console.log(
        `${name}: mode off ${found[name].off.toFixed(1)} ms, traced live ${found[name].traced.toFixed(0)} ms: ` +
            `${found[name].ratio.toFixed(0)} times mode off, ${found[name].perStep.toFixed(0)} ns a step`,
    );
}
const [deep, row] = Object.values(found);
console.log(
    `a step 1,000 calls deep against one of calls in a row: ${(deep.perStep / row.perStep).toFixed(2)} (goal: at most 2)`,
);
