// How soon the page answers where a person waits on it, each against its own baseline
// measured beside it in the same round, the median over the rounds printed with the
// goal; it prints and does not fail:
// - a shared link whose edit inflates past its bound, refused, against a link cut short
//   (both are said in the status line, one after inflating up to the bound);
// - ten timers of 50 ms in the page after each of those links: the refusal leaves no
//   work behind that holds the page's timers back;
// - Stop during a long edit's build (ending the worker that holds the compiler's
//   memory), against Stop during a program's run;
// - the trace build and run of an edit of 1000 functions, against one of 250, under
//   Node with the page's compiler: linear in the edit's length, as asyncify's clean-up
//   once was not (80 s for the long one).
// Usage: node bench/page_responses.mjs --site build/wasm/web --npm build/wasm/npm --python python3
//          --out DIR [--rounds 5] [--measures links,stop,trace]
import path from "node:path";
import { Buffer } from "node:buffer";
import { deflateSync } from "node:zlib";
import { readFileSync } from "node:fs";
import {
    finish, open, options, replaceSource, session, status, takesEffect, timerDelays, waitFor, watchedPage,
} from "../tests/web/browser.mjs";
import { pageCompiler, runModule } from "../tests/web/harness.mjs";

const rounds = Number(options.rounds ?? 5);
const { base, browser } = await session();
const { page } = await watchedPage(browser);

// The fragment of a link to an edit of word_copy holding `text`, as Share writes one.
const fragment = (/** @type {string} */ text) => `#edit=${deflateSync(Buffer.from(JSON.stringify(
    { program: "word_copy", files: { "strings/word_copy.cpp": text } }))).toString("base64url")}`;
const LINKS = { inflating: fragment("x\n".repeat(5_000_000)), cut: "#edit=AAAA" };

// Opens word_copy with `hash`: the ms from the navigation's start until the page says
// what is wrong with the link, and the ms that ten timers of 50 ms then take in all.
/** @param {string} hash */
async function refusal(hash) {
    await page.goto("about:blank");  // else a link that differs only in its fragment would not load the page anew
    await page.goto(`${base}/index.html?program=word_copy${hash}`);
    const handle = await page.waitForFunction(() => document.getElementById("problem")?.textContent !== "" &&
                                              performance.now(), null, { polling: "raf", timeout: 60000 });
    const said = /** @type {number} */ (await handle.jsonValue()); // the wait ends on a time, never on false
    const late = await timerDelays(page, 50, 10);
    return { said, timers: 500 + late.reduce((sum, ms) => sum + ms, 0) };
}

// An edit of `count` functions, each called from main: long to build and to trace.
/** @param {number} count */
function longEdit(count) {
    const lines = ["#include <cstdio>", ""];
    for (let i = 0; i < count; i++)
        lines.push(`static int f${i}(int x)`, "{", `    int y = x + ${i};`, "    return y % 1000;", "}");
    lines.push("", "int main()", "{", "    int total = 0;");
    for (let i = 0; i < count; i++)
        lines.push(`    total = f${i}(total);`);
    lines.push('    std::printf("%d\\n", total);', "    return 0;", "}", "");
    return lines.join("\n");
}

// The ms from Stop's click to the stopped run, during a long edit's build.
async function stopBuild() {
    await page.goto(`${base}/index.html`);
    await page.evaluate(() => localStorage.clear());
    await open(page, base, "chain_assign", "live");
    await status(page);
    await replaceSource(page, longEdit(300));
    await page.click("#run");
    await waitFor("the build", async () => (await page.locator("#status").getAttribute("data-state")) === "compiling");
    await page.waitForTimeout(1000);
    const took = await takesEffect(page, () => page.click("#stop"), "stopped");
    await page.click("#reset");
    return { took };
}

// The ms from Stop's click to the stopped run, while float_step runs without the view.
async function stopRun() {
    await open(page, base, "float_step", "off");
    await waitFor("the run", async () => (await page.locator("#status").getAttribute("data-state")) === "running");
    await page.waitForTimeout(1000);
    return { took: await takesEffect(page, () => page.click("#stop"), "stopped") };
}

const { build } = await pageCompiler(options.site);
const header = readFileSync(path.join(options.site, "sources/common/console_io.hpp"), "utf8");

// The trace build of an edit of `count` functions and its run to the end: the ms of
// clang's part, and of the rest (the page's trace passes, binaryen's and the run).
/** @param {number} count */
async function traced(count) {
    const started = performance.now();
    const result = await build({ id: `long_${count}`, name: "long_edit", folder: "records", asyncify: false,
                                 kinds: ["trace"], files: { "records/long_edit.cpp": longEdit(count), "common/console_io.hpp": header } });
    if (!result.ok)
        throw new Error(`the edit of ${count} functions did not compile:\n${result.diagnostics}`);
    const ran = await runModule(result.trace, { map: result.map });
    if (ran.error)
        throw new Error(`the edit of ${count} functions did not run to its end: ${ran.error}`);
    const took = performance.now() - started;
    const { clang, trace, binaryen } = result.times;
    return { clang, own: took - clang, map: trace - clang, binaryen, run: took - trace - binaryen };
}

// What each round measures: a reading of the figure's case and of its baseline's.
/** @typedef {Record<string, number>} Reading */
/** @type {Record<string, [() => Promise<Reading>, () => Promise<Reading>]>} */
const MEASURES = {
    links: [() => refusal(LINKS.inflating), () => refusal(LINKS.cut)],
    stop: [stopBuild, stopRun],
    trace: [() => traced(1000), () => traced(250)],
};
// Each figure: [its measure, what of a reading, what it is, its baseline, the goal].
// The parts of the trace build are printed to show where its time goes; clang's is not
// the page's to make linear.
/** @type {[string, string, string, string, number | null][]} */
const FIGURES = [
    ["links", "said", "refusing a link that inflates past its bound", "refusing one cut short", 1.5],
    ["links", "timers", "ten 50 ms timers after that link", "after the one cut short", 1.2],
    ["stop", "took", "Stop during a long edit's build", "Stop during a program's run", 5],
    ["trace", "own", "the trace passes and the run of an edit of 1000 functions", "one of 250 (linear: 4)", 6],
    ["trace", "map", "  of which the map and the hooks' splice", "theirs", null],
    ["trace", "binaryen", "  of which binaryen's passes", "theirs", null],
    ["trace", "run", "  of which the module's compile and run", "theirs", null],
    ["trace", "clang", "clang's part of that build", "its part of the other's", null],
];

const chosen = options.measures?.split(",") ?? Object.keys(MEASURES);
const readings = Object.fromEntries(chosen.map((name) => [name, /** @type {Reading[][]} */ ([])]));
for (let round = 0; round < rounds; round++) {
    for (const [name, [figure, baseline]] of Object.entries(MEASURES).filter(([name]) => chosen.includes(name))) {
        // Which of the pair goes first alternates from round to round.
        const pair = round % 2 === 0 ? [await figure(), await baseline()] : [await baseline(), await figure()].reverse();
        readings[name].push(pair);
        console.log(`round ${round + 1}, ${name}: ${JSON.stringify(pair.map((reading) => Object.fromEntries(
            Object.entries(reading).map(([key, ms]) => [key, Math.round(ms)]))))} ms`);
    }
}
const median = (/** @type {number[]} */ values) => values.sort((a, b) => a - b)[Math.floor(values.length / 2)];
for (const [name, key, what, baseline, goal] of FIGURES.filter(([name]) => chosen.includes(name))) {
    const ratio = median(readings[name].map(([figure, against]) => figure[key] / against[key]));
    console.log(`${what}: ${ratio.toFixed(2)} times ${baseline} (median of ${rounds} rounds` +
                `${goal === null ? "" : `; goal: ${goal} or less`})`);
}
await finish();
