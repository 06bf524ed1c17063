// Live mode's speed under Node, each program built by the page's compiler and run
// through the page's WASI, traced as a live run is (the recorder keeping 1 step, the
// memory checks on, a pause every 64 steps) beside its plain module's run, mode off, in
// paired rounds that alternate which goes first; the medians, with the goals beside them:
// - a bubble sort of 2,000 ints, 7 M steps: live mode's steps a second (goal: a million
//   at least), over the whole sort or its first 10 s, which keep a round short where
//   live mode is slower than its goal;
// - edits that keep big heaps, 8, 32 and 128 blocks of 1 MiB and a list of 5,000 nodes of
//   16 bytes, each one's time live and mode off (goal: 128 blocks within 5 s live); the
//   page's longest task while it draws them is not measured here;
// - the trace build and traced run of an edit of 2,000 one-line functions, each called
//   from main, against one of 1,000 (goal: at most 2.3 times, and within 30 s): the
//   page's passes linear in the edit's length.
// Usage: node bench/live_trace.mjs SITE [ROUNDS]
import { pageCompiler, runModule } from "../tests/web/harness.mjs";

const [site = "build/wasm/web", rounds = "3"] = process.argv.slice(2);
const { build } = await pageCompiler(site);

/** @param {number[]} values */
function median(values) {
    const sorted = [...values].sort((a, b) => a - b);
    const middle = sorted.length >> 1;
    return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

const SORTED = 2000;
const SORT_LIMIT = 10000; // ms: live mode's sort is stopped there, its rate then known
const BUBBLE_SORT = `#include <cstdio>

int main()
{
    const int count = ${SORTED};
    int values[count];
    unsigned seed = 12345;
    for (int i = 0; i < count; ++i) {
        seed = seed * 1103515245u + 12345u;
        values[i] = static_cast<int>(seed >> 16) % 10000;
    }
    for (int end = count - 1; end > 0; --end)
        for (int i = 0; i < end; ++i)
            if (values[i] > values[i + 1]) {
                int held = values[i];
                values[i] = values[i + 1];
                values[i + 1] = held;
            }
    long weighed = 0;
    for (int i = 0; i < count; ++i)
        weighed += static_cast<long>(values[i]) * i;
    std::printf("%ld\\n", weighed);
    return 0;
}
`;

// An edit that keeps `count` blocks of 1 MiB, each filled, until it ends.
/** @param {number} count */
const blocks = (count) => `#include <cstdio>
#include <cstring>

int main()
{
    const int count = ${count};
    const int size = 1 << 20;
    char *kept[count];
    for (int i = 0; i < count; ++i) {
        kept[i] = new char[size];
        std::memset(kept[i], i + 1, size);
    }
    long total = 0;
    for (int i = 0; i < count; ++i)
        total += kept[i][i * 4099 % size];
    std::printf("%ld\\n", total);
    for (int i = 0; i < count; ++i)
        delete[] kept[i];
    return 0;
}
`;

const LIST = `#include <cstdio>

struct Node
{
    int value;
    int square;
    int position;
    Node *next;
};

int main()
{
    Node *head = nullptr;
    for (int i = 0; i < 5000; ++i)
        head = new Node{i % 97, (i % 97) * (i % 97), i, head};
    long total = 0;
    for (Node *node = head; node != nullptr; node = node->next)
        total += node->value + node->square;
    std::printf("%zu bytes a node, %ld\\n", sizeof(Node), total);
    while (head != nullptr) {
        Node *next = head->next;
        delete head;
        head = next;
    }
    return 0;
}
`;

// An edit of `count` one-line functions, each called from main.
/** @param {number} count */
function longEdit(count) {
    const lines = ["#include <cstdio>", ""];
    for (let i = 0; i < count; i++) lines.push(`static int f${i}(int x) { return (x + ${i}) % 1000; }`);
    lines.push("", "int main()", "{", "    int total = 0;");
    for (let i = 0; i < count; i++) lines.push(`    total = f${i}(total);`);
    lines.push('    std::printf("%d\\n", total);', "    return 0;", "}", "");
    return lines.join("\n");
}

// Both builds of `source`, compiled.
/**
 * @param {string} name
 * @param {string} source
 */
async function both(name, source) {
    // Node has no JavaScript Promise Integration: the plain module waits with asyncify,
    // as it does in the browsers without it.
    const built = await build({
        id: name,
        name: "live",
        folder: "records",
        files: { "records/live.cpp": source },
        asyncify: true,
    });
    if (!built.ok || !built.plain || !built.trace || !built.map)
        throw new Error(`${name} did not compile:\n${built.diagnostics}`);
    return {
        plain: await WebAssembly.compile(/** @type {Uint8Array<ArrayBuffer>} */ (built.plain)),
        trace: await WebAssembly.compile(/** @type {Uint8Array<ArrayBuffer>} */ (built.trace)),
        map: built.map,
    };
}

// The ms of one run of `module`, traced as live mode runs it if `map` is given, its
// steps, and whether it was stopped at `limit` ms before its end.
/**
 * @param {WebAssembly.Module} module
 * @param {import("../web/trace/types.js").TraceMap | null} map
 */
async function timed(module, map, limit = Infinity) {
    const started = performance.now();
    const { error, status, stopped, recorder } = await runModule(module, {
        map,
        recorder: { checks: () => true },
        onStep: (step) =>
            step.number % 64 === 0 ? performance.now() - started > limit || Promise.resolve() : undefined,
    });
    const ms = performance.now() - started;
    if (error || (status !== 0 && !stopped)) throw new Error(`the run ended with ${error ?? `status ${status}`}`);
    return { ms, steps: recorder?.total ?? 0, stopped };
}

// The trace build of an edit of `count` functions and its traced run, in ms.
/** @param {number} count */
async function longTraced(count) {
    const started = performance.now();
    const built = await build({
        id: `long_${count}`,
        name: "long_edit",
        folder: "records",
        kinds: ["trace"],
        files: { "records/long_edit.cpp": longEdit(count) },
    });
    if (!built.ok || !built.trace || !built.map)
        throw new Error(`the edit of ${count} functions did not compile:\n${built.diagnostics}`);
    const module = await WebAssembly.compile(/** @type {Uint8Array<ArrayBuffer>} */ (built.trace));
    await timed(module, built.map);
    return performance.now() - started;
}

// Runs each pair of readings once a round, which of the two first turning round by
// round: the readings of each, by round.
/**
 * @template T
 * @param {() => Promise<T>} first
 * @param {() => Promise<T>} second
 * @returns {Promise<[T, T][]>}
 */
async function paired(first, second) {
    /** @type {[T, T][]} */
    const pairs = [];
    for (let round = 0; round < Number(rounds); round++)
        pairs.push(
            round % 2
                ? /** @type {[T, T]} */ ([await second(), await first()].reverse())
                : [await first(), await second()],
        );
    return pairs;
}

const seconds = (/** @type {number} */ ms) => `${(ms / 1000).toFixed(2)} s`;

const sort = await both("bubble sort", BUBBLE_SORT);
await timed(sort.plain, null); // warm: each tier's code made before it is timed
const sorts = await paired(
    () => timed(sort.plain, null),
    () => timed(sort.trace, sort.map, SORT_LIMIT),
);
const rate = median(sorts.map(([, live]) => live.steps / (live.ms / 1000)));
const [, first] = sorts[0];
console.log(
    `bubble sort of ${SORTED} ints: mode off ${median(sorts.map(([off]) => off.ms)).toFixed(0)} ms; live ` +
        (first.stopped
            ? `stopped at ${seconds(SORT_LIMIT)}, after ${(first.steps / 1e6).toFixed(1)} M steps: `
            : `${seconds(median(sorts.map(([, live]) => live.ms)))}, ${(first.steps / 1e6).toFixed(1)} M steps: `) +
        `${(rate / 1e6).toFixed(2)} M steps a second (goal: at least 1 M)`,
);

/** @type {[string, string][]} */
const HEAPS = [
    ["8 blocks of 1 MiB", blocks(8)],
    ["32 blocks of 1 MiB", blocks(32)],
    ["128 blocks of 1 MiB", blocks(128)],
    ["a list of 5,000 nodes of 16 bytes", LIST],
];
for (const [name, source] of HEAPS) {
    const built = await both(name, source);
    const runs = await paired(
        () => timed(built.plain, null),
        () => timed(built.trace, built.map),
    );
    const live = median(runs.map(([, traced]) => traced.ms));
    console.log(
        `${name}: mode off ${median(runs.map(([off]) => off.ms)).toFixed(0)} ms, live ${seconds(live)} ` +
            `(${runs[0][1].steps} steps)${name.startsWith("128") ? " (goal: within 5 s)" : ""}`,
    );
}
console.log("the page's longest task while it draws these heaps is not measured here");

const long = await paired(
    () => longTraced(2000),
    () => longTraced(1000),
);
console.log(
    `trace build and traced run of an edit of 2,000 one-line functions: ${seconds(median(long.map(([two]) => two)))} ` +
        `(goal: within 30 s), ${median(long.map(([two, one]) => two / one)).toFixed(2)} times one of 1,000 ` +
        `(${seconds(median(long.map(([, one]) => one)))}; goal: at most 2.3)`,
);
