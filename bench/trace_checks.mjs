// The memory checks' cost in a traced run: float_step's trace build under Node through
// the page's WASI and recorder, for a few seconds with the checks and without them, in
// paired rounds, and the steps a second of each. The checks are to keep at least 80% of
// the steps a second of a run without them.
// Usage: node bench/trace_checks.mjs SITE [ROUNDS] [SECONDS]
import { readFileSync } from "node:fs";
import path from "node:path";
import { runModule } from "../tests/web/harness.mjs";

const [site = "build/wasm/web", rounds = "3", seconds = "2"] = process.argv.slice(2);
const file = path.join(site, "programs/float_step.trace.wasm");
const map = JSON.parse(readFileSync(file.replace(/\.trace\.wasm$/, ".map.json"), "utf8"));
const module = await WebAssembly.compile(readFileSync(file));

// The steps a second of one run, stopped after `seconds`.
/** @param {((fault: import("../web/trace/types.js").Fault) => boolean) | null} checks */
async function rate(checks) {
    const started = performance.now();
    const stopped = () => performance.now() - started > Number(seconds) * 1000;
    const { recorder } = await runModule(module, { map, recorder: { checks }, io: { write: () => undefined, stopped } });
    return (recorder?.total ?? 0) / ((performance.now() - started) / 1000);
}

const ratios = [];
for (let round = 0; round < Number(rounds); round++) {
    const without = await rate(null);
    const withChecks = await rate(() => false);
    ratios.push(withChecks / without);
    console.log(`round ${round + 1}: ${(without / 1e3).toFixed(0)} k steps/s without the checks, ` +
                `${(withChecks / 1e3).toFixed(0)} k with them: ${(100 * withChecks / without).toFixed(0)}%`);
}
ratios.sort((a, b) => a - b);
console.log(`median: ${(100 * ratios[Math.floor(ratios.length / 2)]).toFixed(0)}% of the steps a second without the checks`);
