// The page in the three engines a learner may browse with, side by side in one run:
// how soon Stop takes effect on a live run of float_step, how soon a Next in the memory
// view (height_sort in mode line) draws its step, and the lines a second float_step
// shows in modes off and live, each in chromium, firefox and webkit, as medians of
// rounds that turn the engines' order each round, and each engine's figure against
// chromium's in the same round. Every time is the page's own, from the input's event
// in the page to the frame after the page said so (a driver's round trips, WebDriver's
// for WebKit, count in none of them). The goals are printed beside them; the bench
// fails on no figure (the browser tests check that each of these things happens at
// all). The browsers are as the browser tests have them (tests/web/browser.mjs,
// firefox.mjs, webkit.mjs).
//
// Usage: node bench/engines.mjs --site build/wasm/web --npm build/wasm/npm --python python3
//        [--rounds N] (3 if not given) [--engines chromium,firefox,webkit]
import { createRequire } from "node:module";
import path from "node:path";
import { launch, options, serve, waitFor } from "../tests/web/browser.mjs";
import { launchFirefox } from "../tests/web/firefox.mjs";
import { launchWebKit } from "../tests/web/webkit.mjs";

/** @typedef {import("../tests/web/browser.mjs").Page} Page */
/** @typedef {import("../tests/web/browser.mjs").Browser} Browser */
/**
 * What the bench keeps on the page's window: when the input came, and the ms from it
 * to the frame after the page showed its effect.
 * @typedef {typeof window & { benchInput: number | null, benchTook: number | null }} Benched
 */

const rounds = Number(options.rounds ?? 3);
const engines = (options.engines ?? "chromium,firefox,webkit").split(",");
const VIEWPORT = { width: 1400, height: 900 };
const npmRequire = createRequire(path.join(path.resolve(options.npm), "package.json"));

/** @param {number[]} values */
function median(values) {
    const sorted = [...values].sort((a, b) => a - b);
    const middle = sorted.length >> 1;
    return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

/** @param {string} engine */
async function start(engine) {
    if (engine === "firefox") return /** @type {Browser} */ (await launchFirefox(npmRequire));
    if (engine === "webkit") return /** @type {Browser} */ (/** @type {unknown} */ (await launchWebKit()));
    return launch();
}

const { server, base } = await serve();
/** @type {Map<string, { browser: Browser, page: Page }>} */
const opened = new Map();

// Opens `program` in `mode` on the engine's page and waits until it runs.
/**
 * @param {Page} page
 * @param {string} program
 * @param {string} mode
 */
async function open(page, program, mode) {
    await page.goto(`${base}/index.html?program=${program}&mode=${mode}`);
    await waitFor(
        "the program to start",
        async () => (await page.locator("#status").getAttribute("data-state")) !== null,
    );
}

// Watches, in the page, for the first click or key and then for the status
// line to say stopped, or with `before` for the step line to say other than it (checked
// at each change below #status and #step; the page's policy allows no eval of a test
// passed as text): the ms from the input to the frame after, once `act` has given the
// input.
/**
 * @param {Page} page
 * @param {() => Promise<unknown>} act
 * @param {string | null} before
 */
async function inputToFrame(page, act, before) {
    await page.evaluate((before) => {
        const benched = /** @type {Benched} */ (window);
        benched.benchInput = null;
        benched.benchTook = null;
        const test = () =>
            before === null
                ? document.getElementById("status")?.dataset.state === "stopped"
                : document.getElementById("step")?.innerText !== before;
        const input = () => {
            benched.benchInput ??= performance.now();
        };
        // From the event the page acts on: WebKit's driver holds the button down for tens
        // of ms, a time of the driver's alone.
        for (const type of ["click", "keydown"]) addEventListener(type, input, { capture: true, once: true });
        const watch = new MutationObserver(() => {
            if (benched.benchInput === null || !test()) return;
            watch.disconnect();
            requestAnimationFrame(() => {
                benched.benchTook = performance.now() - /** @type {number} */ (benched.benchInput);
            });
        });
        for (const id of ["status", "step"]) {
            const element = document.getElementById(id);
            if (element)
                watch.observe(element, { attributes: true, childList: true, characterData: true, subtree: true });
        }
    }, before);
    await act();
    return waitFor("the input's effect", () =>
        page.evaluate(() => /** @type {Benched} */ (window).benchTook),
    );
}

const isStopped = () => document.getElementById("status")?.dataset.state === "stopped";

/** @type {Record<string, (page: Page) => Promise<number>>} */
const measures = {
    // From the click on Stop to the frame after the status line said stopped, half a
    // second into a live run of float_step.
    async stop(page) {
        await open(page, "float_step", "live");
        await page.waitForTimeout(500);
        return inputToFrame(page, () => page.click("#stop"), null);
    },
    // From Alt+N to the frame after the step line changed, a few steps into
    // height_sort's lines: the median of five.
    async next(page) {
        await open(page, "height_sort", "line");
        await waitFor("the first step", async () => (await page.locator("#step").innerText()) === "step 1 of 1");
        /** @type {number[]} */
        const took = [];
        for (let i = 0; i < 5; i++) {
            const before = await page.locator("#step").innerText();
            took.push(
                await inputToFrame(page, () => page.keyboard.press("Alt+N"), before),
            );
        }
        return median(took);
    },
    ...Object.fromEntries(
        ["off", "live"].map((mode) => [
            `lines ${mode}`,
            /** @param {Page} page */
            async (page) => {
                await open(page, "float_step", mode);
                // float_step's x grows by 0.01 a line: its last shown, and the page's time.
                const shownX = () =>
                    page.evaluate(() => {
                        const rows = [...document.querySelectorAll(".xterm-rows > div")].map((row) => row.textContent);
                        const last = rows.reverse().find((row) => /x = \d+\.\d+/.test(row ?? ""));
                        return [Number(/x = (\d+\.\d+)/.exec(last ?? "")?.[1] ?? NaN), performance.now()];
                    });
                await waitFor("float_step's lines", async () => (await shownX())[0] > 0);
                const [x0, t0] = await shownX();
                await page.waitForTimeout(2000);
                const [x1, t1] = await shownX();
                await page.click("#stop");
                await waitFor("the run to stop", () => page.evaluate(isStopped));
                return (x1 - x0) / 0.01 / ((t1 - t0) / 1000);
            },
        ]),
    ),
};

try {
    for (const engine of engines) {
        const browser = await start(engine);
        opened.set(engine, { browser, page: await browser.newPage({ viewport: VIEWPORT, serviceWorkers: "block", locale: "en-US" }) });
    }
    console.log(`${rounds} rounds, medians; each engine's figure / chromium's in the same round`);
    for (const [name, measure] of Object.entries(measures)) {
        const values = Object.fromEntries(engines.map((engine) => [engine, /** @type {number[]} */ ([])]));
        const ratios = Object.fromEntries(engines.map((engine) => [engine, /** @type {number[]} */ ([])]));
        for (let round = 0; round < rounds; round++) {
            const order = engines.map((_, i) => engines[(i + round) % engines.length]);
            if (round % 2) order.reverse();
            /** @type {Record<string, number>} */
            const got = {};
            for (const engine of order) got[engine] = await measure(/** @type {{ page: Page }} */ (opened.get(engine)).page);
            for (const engine of engines) {
                values[engine].push(got[engine]);
                if (got.chromium) ratios[engine].push(got[engine] / got.chromium);
            }
        }
        const lines = name.startsWith("lines");
        // A traced run's lines are the program's steps' pace, which has no goal of its own here.
        const goal = name === "lines live" ? "no goal" : lines ? "goal: ≥ 0.1 M a second" : "goal: ≤ 100 ms in every engine";
        console.log(`${name === "stop" ? "Stop in a live run" : name === "next" ? "Next in the memory view" : `lines a second shown in mode ${name.slice(6)}`} (${goal}):`);
        for (const engine of engines) {
            const value = median(values[engine]);
            const figure = lines ? `${(value / 1e6).toFixed(3)} M` : `${value.toFixed(0)} ms`;
            const ratio = ratios[engine].length ? `, ${median(ratios[engine]).toFixed(2)} × chromium's` : "";
            console.log(`  ${engine}: ${figure}${ratio} (all ${values[engine].map((v) => (lines ? (v / 1e6).toFixed(3) : v.toFixed(0))).join(", ")})`);
        }
    }
} finally {
    for (const { browser } of opened.values()) await browser.close();
    server.kill();
}
