// The page's speed in a real browser, each figure against a baseline measured beside it
// in the same run, in rounds that alternate which of the two goes first, as medians:
// how much later a traced program starts than the plain one; how late a timer set on
// the page fires while float_step streams, live against mode off; the lines a second
// the page shows against those the same module writes under Node to nowhere; how soon
// Stop, Ctrl-C and a switch of program take effect, against a click on the page's
// title; the longest frame of a 1 MB paste against the longest of as long an idle
// wait; and the heap after 3 s of float_step against before. The goals are printed
// beside each; the bench does not fail on a figure (browser_test.mjs checks that each
// of these things happens at all). Chromium and the site are as the browser tests have
// them (tests/web/browser.mjs).
//
// Usage: node bench/page.mjs --site build/wasm/web --npm build/wasm/npm --python python3
//        [--rounds N] (5 if not given)
import { readFileSync } from "node:fs";
import path from "node:path";
import { HAND, ASK, answer, launch, open, options, screen, serve, takesEffect, timerDelays, waitFor } from "../tests/web/browser.mjs";
import { runModule } from "../tests/web/harness.mjs";

/** @typedef {import("../tests/web/browser.mjs").Page} Page */
/**
 * What the bench keeps on the page's window: a click's times, the paste's data, and
 * chromium's collector (--js-flags=--expose-gc) and heap.
 * @typedef {typeof window & { lastInput: number | null, clicked: boolean, pasted: DataTransfer, gc: () => void }} Benched
 * @typedef {Performance & { memory: { usedJSHeapSize: number } }} Weighed
 */

const rounds = Number(options.rounds ?? 5);
const VIEWPORT = { width: 1400, height: 900 };

/** @param {number[]} values */
function median(values) {
    const sorted = [...values].sort((a, b) => a - b);
    const middle = sorted.length >> 1;
    return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

// Runs each of `measures` ({ name: async () => number }) once a round, in an order
// turned by one each round and reversed every other, so that none is always first
// after another: the medians of each, and of each's ratio to `baseline`'s in its round.
/**
 * @param {Record<string, () => Promise<number>>} measures
 * @param {string} baseline
 */
async function sideBySide(measures, baseline) {
    const names = Object.keys(measures);
    const values = Object.fromEntries(names.map((name) => [name, /** @type {number[]} */ ([])]));
    const ratios = Object.fromEntries(names.map((name) => [name, /** @type {number[]} */ ([])]));
    for (let round = 0; round < rounds; round++) {
        const order = names.map((_, i) => names[(i + round) % names.length]);
        if (round % 2)
            order.reverse();
        /** @type {Record<string, number>} */
        const got = {};
        for (const name of order)
            got[name] = await measures[name]();
        for (const name of names) {
            values[name].push(got[name]);
            ratios[name].push(got[name] / got[baseline]);
        }
    }
    const medians = (/** @type {Record<string, number[]>} */ table) => Object.fromEntries(names.map((name) => [name, median(table[name])]));
    return { value: medians(values), ratio: medians(ratios) };
}

const ms = (/** @type {number} */ value) => `${value.toFixed(0)} ms`;
const fixed = (/** @type {number} */ value, digits = 2) => value.toFixed(digits);

const { server, base } = await serve();
const browser = await launch();
const newPage = () => browser.newPage({ viewport: VIEWPORT, serviceWorkers: "block", locale: "en-US" });

// Opens float_step in `mode` and waits for its lines.
/**
 * @param {Page} page
 * @param {string} mode
 */
async function streaming(page, mode) {
    await open(page, base, "float_step", mode);
    await waitFor("float_step's lines", async () => (await screen(page)).length >= 20);
}

/** @param {Page} page */
async function stop(page) {
    await page.click("#stop");
    await page.waitForFunction(() => /** @type {HTMLElement} */ (document.getElementById("status")).dataset.state === "stopped");
}

try {
    console.log(`${rounds} rounds, medians`);

    // From the click on hand_choice to its first output, on a page that has loaded
    // neither build yet.
    const startup = (/** @type {string} */ mode) => async () => {
        const fresh = await newPage();
        try {
            await fresh.goto(`${base}/index.html?mode=${mode}`);
            await fresh.waitForSelector("[data-program=hand_choice]");
            return await fresh.evaluate(() => /** @type {Promise<number>} */ (new Promise((resolve) => {
                const rows = /** @type {Element} */ (document.querySelector(".xterm-rows"));
                const started = performance.now();
                const watch = () => {
                    if (/** @type {string} */ (rows.textContent).trim())
                        resolve(performance.now() - started);
                    else
                        requestAnimationFrame(watch);
                };
                /** @type {HTMLElement} */ (document.querySelector("[data-program=hand_choice]")).click();
                watch();
            })));
        } finally {
            await fresh.close();
        }
    };
    const start = await sideBySide({ plain: startup("off"), traced: startup("live") }, "plain");
    console.log(`traced start / plain start: ${fixed(start.ratio.traced)} (goal ≤ 1.5; ` +
                `plain ${ms(start.value.plain)}, traced ${ms(start.value.traced)}, goal: within 40 ms of it)`);

    const page = await newPage();

    // The latest of 40 timers of 50 ms, set one after another while float_step streams
    // (or, idle, while hand_choice waits for its answer).
    const lateness = (/** @type {string} */ mode) => async () => {
        if (mode === "idle") {
            await open(page, base, "hand_choice");
            await answer(page, HAND, "");
        } else {
            await streaming(page, mode);
        }
        const delays = await timerDelays(page, 50, 40);
        if (mode !== "idle")
            await stop(page);
        return delays[delays.length - 1];
    };
    const late = await sideBySide({ idle: lateness("idle"), off: lateness("off"), live: lateness("live") }, "off");
    console.log(`timer lateness live / mode off: ${fixed(late.ratio.live)} (goals: off ≤ 300 ms, live ≤ 100 ms; ` +
                `off ${ms(late.value.off)}, live ${ms(late.value.live)}, on an idle page ${ms(late.value.idle)})`);

    // Lines a second: shown by the page, from the x on its screen (0.01 a line) over
    // 2 s; and written by the same module under Node through the page's WASI, to nowhere.
    const module = await WebAssembly.compile(readFileSync(path.join(options.site, "programs", "float_step.wasm")));
    const shownX = async () => Number(/x = (\d+\.\d+)/.exec((await screen(page)).slice(-2)[0])?.[1] ?? NaN);
    const lines = await sideBySide({
        shown: async () => {
            await streaming(page, "off");
            const [x0, t0] = [await shownX(), performance.now()];
            await page.waitForTimeout(2000);
            const rate = (await shownX() - x0) / 0.01 / ((performance.now() - t0) / 1000);
            await stop(page);
            return rate;
        },
        written: async () => {
            let count = 0;
            const started = performance.now();
            await runModule(module, { io: {
                write: (bytes) => {
                    for (let i = bytes.indexOf(10); i !== -1; i = bytes.indexOf(10, i + 1))
                        count++;
                },
                stopped: () => performance.now() - started > 2000,
            } });
            return count / ((performance.now() - started) / 1000);
        },
    }, "written");
    console.log(`lines a second shown / written under Node: ${fixed(lines.ratio.shown)} (goal: ≥ 0.1 M shown; ` +
                `${fixed(lines.value.shown / 1e6)} M shown, ${fixed(lines.value.written / 1e6)} M written)`);

    // From the page's receiving a click to the frame after its handler ran: the least
    // that anything a click does can take, while float_step streams.
    const click = async () => {
        await streaming(page, "off");
        await page.evaluate(() => {
            const benched = /** @type {Benched} */ (window);
            benched.lastInput = null;
            benched.clicked = false;
            addEventListener("pointerdown", () => { benched.lastInput = performance.now(); }, { capture: true, once: true });
            addEventListener("click", () => { benched.clicked = true; }, { capture: true, once: true });
        });
        await page.click("#title");
        const handle = await page.waitForFunction(() => {
            const benched = /** @type {Benched} */ (window);
            return benched.clicked && benched.lastInput !== null && performance.now() - benched.lastInput;
        }, null, { polling: "raf" });
        // the wait ends on a time, never on false
        const took = /** @type {number} */ (await handle.jsonValue());
        await stop(page);
        return took;
    };
    const stopIn = (/** @type {string} */ mode) => async () => {
        await open(page, base, "float_step", mode);
        await page.waitForTimeout(500);
        return takesEffect(page, () => page.click("#stop"), "stopped");
    };
    const flood = async () => {
        await open(page, base, "alert_repeat");
        await answer(page, "경보를 출력하는 횟수 : ", "2147483647\r");
        await waitFor("alerts", async () => Number(await page.locator("#alerts").getAttribute("data-count")) > 100000);
    };
    const stops = await sideBySide({
        click,
        off: stopIn("off"), live: stopIn("live"), change: stopIn("change"), line: stopIn("line"),
        "Stop in an alert flood": async () => {
            await flood();
            return takesEffect(page, () => page.click("#stop"), "stopped");
        },
        "Ctrl-C in an alert flood": async () => {
            await flood();
            return takesEffect(page, () => page.keyboard.press("Control+c"), "stopped");
        },
        "another program in an alert flood": async () => {
            await flood();
            return takesEffect(page, () => page.click("[data-program=word_table]"), "exited", "0");
        },
    }, "click");
    console.log(`a click on the page reaches a frame in ${ms(stops.value.click)}; against it (goal: each ≤ 300 ms):`);
    for (const name of Object.keys(stops.value).filter((name) => name !== "click"))
        console.log(`  ${/flood/.test(name) ? name : `Stop in mode ${name}`}: ${fixed(stops.ratio[name], 1)} ` +
                    `(${ms(stops.value[name])})`);

    // The longest time between two frames in the 1.5 s from just before a paste, or
    // from as long a wait without one, at case_convert's prompt.
    const longestFrame = (/** @type {string | null} */ text) => async () => {
        await open(page, base, "case_convert");
        await answer(page, ASK, "");
        if (text) {
            await page.evaluate((text) => {
                const benched = /** @type {Benched} */ (window);
                benched.pasted = new DataTransfer();
                benched.pasted.setData("text/plain", text);
            }, text);
        }
        return page.evaluate(async (pasting) => {
            let longest = 0;
            let last = performance.now();
            let watching = true;
            const frame = (/** @type {number} */ now) => {
                longest = Math.max(longest, now - last);
                last = now;
                if (watching)
                    requestAnimationFrame(frame);
            };
            requestAnimationFrame(frame);
            await new Promise((resolve) => setTimeout(resolve, 50));
            const until = performance.now() + 1500;
            if (pasting)
                /** @type {Element} */ (document.querySelector(".xterm-helper-textarea")).dispatchEvent(
                    new ClipboardEvent("paste", { clipboardData: /** @type {Benched} */ (window).pasted, bubbles: true, cancelable: true }));
            await new Promise((resolve) => setTimeout(resolve, until - performance.now()));
            watching = false;
            return longest;
        }, Boolean(text));
    };
    const pastes = await sideBySide({
        idle: longestFrame(null),
        "one line": longestFrame("y".repeat(1 << 20)),
        lines: longestFrame("ab\n" + "z".repeat(5000) + "\n" + "cd\n".repeat((1 << 20) / 3)),
    }, "idle");
    console.log(`a 1 MB paste's longest frame / an idle wait's (${ms(pastes.value.idle)}), goal: the paste ≤ 100 ms:`);
    for (const name of ["one line", "lines"])
        console.log(`  ${name}: ${fixed(pastes.ratio[name], 1)} (${ms(pastes.value[name])})`);

    // The heap, collected, before and after 3 s of float_step in mode off, on a page
    // that has run nothing else.
    await page.close();
    const heapPage = await newPage();
    const heap = () => heapPage.evaluate(() => {
        /** @type {Benched} */ (window).gc();
        return /** @type {Weighed} */ (performance).memory.usedJSHeapSize;
    });
    const heaps = [];
    for (let round = 0; round < rounds; round++) {
        await streaming(heapPage, "off");
        const before = await heap();
        await heapPage.waitForTimeout(3000);
        const after = await heap();
        await stop(heapPage);
        heaps.push({ before, after, ratio: after / before });
    }
    const before = median(heaps.map((h) => h.before));
    const after = median(heaps.map((h) => h.after));
    console.log(`heap after 3 s of float_step / before: ${fixed(median(heaps.map((h) => h.ratio)))} ` +
                `(goal: ≤ 8 MiB more, ≤ ${fixed((before + 8 * 2 ** 20) / before)} here; ` +
                `${fixed(before / 2 ** 20, 1)} MiB before, ${fixed(after / 2 ** 20, 1)} MiB after)`);
} finally {
    await browser.close();
    server.kill();
}
