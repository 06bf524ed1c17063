// How a failed edit is told: each program below is built by the page's compiler, run
// under Node through the page's WASI (traced with the recorder, and plain), and what
// the engine threw is put in words by faults.js as the run worker does; the sentence
// must say what happened, and a traced run the line where.
// Usage: node faults_test.mjs --site SITE
import { parseArgs } from "node:util";
import { faultSentence } from "../../web/run/faults.js";
import { pageCompiler, runModule } from "./harness.mjs";

const { values: options } = parseArgs({ options: { site: { type: "string" } } });
if (!options.site) throw new Error("usage: node faults_test.mjs --site SITE");
const { build } = await pageCompiler(options.site);

// One program with a fault for each letter it reads, built once: the letter, what the
// fault is, the sentence (traced and plain) and the line that a traced run ends on.
const SOURCE = `#include <cstdio>
#include <cstdlib>
#include <vector>

static int down(int n)
{
    volatile int pad[16] = {};  // r
    return down(n + 1) + pad[0];  // r
}

int main()
{
    std::vector<int> v(3);
    int* volatile p = nullptr;
    switch (std::getchar()) {
    case 'a':
        std::abort();  // a
    case 'r':
        return down(0);
    case 'v':
        return v.at(5);  // v
    default:
        return p[-1];  // p
    }
}
`;
// The lines marked `mark`: where the fault may happen. The stack runs out in down()
// wherever the engine's own stack ends, which its compiler's tier decides: at either line.
const linesOf = (/** @type {string} */ mark) =>
    SOURCE.split("\n").flatMap((text, i) => (text.endsWith(`// ${mark}`) ? [i + 1] : []));
/** @type {[string, string, RegExp][]} */
const CASES = [
    ["a", "abort", /^it called abort\(\)( \(line \d+ of records\/fault\.cpp\))?, which ends a program at once$/],
    ["r", "endless recursion", /stack ran out.*endless recursion/],
    [
        "v",
        "at() past the end",
        /^it threw out_of_range \("vector"\) and nothing caught it( \(line \d+ of records\/fault\.cpp\))?: .*without exceptions.*at\(\)/,
    ],
    ["p", "a null pointer's far end", /^it read or wrote outside its memory/],
];

let failed = 0;
// Runs `module` on `input`: the sentence of its fault (in English), and where it was.
/**
 * @param {Uint8Array<ArrayBuffer>} module
 * @param {import("../../web/trace/types.js").TraceMap | null} map
 * @param {string} [input]
 * @returns {Promise<{ sentence: string, where?: { file: string, line: number } | null }>}
 */
async function fault(module, map, input = "") {
    const { status, error, output, recorder } = await runModule(module, { input, map });
    if (!error) return { sentence: `no fault: ${JSON.stringify({ status })}` };
    const site = map && recorder && recorder.lastSite >= 0 ? map.sites[recorder.lastSite] : null;
    const where = map && site ? { file: map.files[site.file], line: site.line } : null;
    const calls = recorder ? recorder.frames.map((frame) => frame.fn) : null;
    return { sentence: String(faultSentence(error, { output, where, calls })), where };
}

const built = await build({
    id: "fault",
    name: "fault",
    folder: "records",
    files: { "records/fault.cpp": SOURCE },
    asyncify: true,
});
if (!built.ok) throw new Error(`the faults did not compile:\n${built.diagnostics}`);
for (const [letter, name, sentence] of CASES) {
    const problems = [];
    const traced = await fault(built.trace, built.map, `${letter}\n`);
    const plain = await fault(built.plain, null, `${letter}\n`);
    for (const [kind, told] of /** @type {[string, typeof traced][]} */ ([
        ["traced", traced],
        ["plain", plain],
    ]))
        if (!sentence.test(told.sentence)) problems.push(`${kind}: "${told.sentence}"`);
    if (!linesOf(letter).includes(traced.where?.line ?? 0) || traced.where?.file !== "records/fault.cpp")
        problems.push(`traced, where: ${JSON.stringify(traced.where)}, not line ${linesOf(letter).join(" or ")}`);
    failed += problems.length ? 1 : 0;
    console.log(problems.length ? `FAIL ${name}: ${problems.join("; ")}` : `ok   ${name}`);
}

process.exitCode = failed ? 1 : 0;
