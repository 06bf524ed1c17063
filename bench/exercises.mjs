// How long the page's Check takes once its compiler is warm, in Chromium: an exercise's
// reference put into the editor and Checked (one build of each kind, then every case in
// mode off and with the memory checks), against Run of the same source in mode off
// (one build and one run), side by side in rounds that alternate which goes first, as
// medians. The goal is a Check of a few seconds, at most three Runs' time; the bench
// prints and does not fail (exercises_view_test.mjs checks what Check says).
//
// Usage: node bench/exercises.mjs --site build/wasm/web --npm build/wasm/npm --python python3
//        [--rounds N] (3 if not given)
import { readFileSync } from "node:fs";
import path from "node:path";
import { launch, open, options, replaceSource, root, serve, status, waitFor } from "../tests/web/browser.mjs";

const rounds = Number(options.rounds ?? 3);
const catalogue = JSON.parse(readFileSync(path.join(options.site, "exercises.json"), "utf8"));
// An exercise whose program reads no input, so that Run ends by itself, and one that does.
const chosen = [
    catalogue.exercises.find((/** @type {any} */ e) => e.cases.every((/** @type {any} */ c) => c.input === "")),
    catalogue.exercises.find((/** @type {any} */ e) => e.cases.length > 1 && e.cases[0].input !== ""),
].filter(Boolean);

/** @param {number[]} values */
function median(values) {
    const sorted = [...values].sort((a, b) => a - b);
    const middle = sorted.length >> 1;
    return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

const { server, base } = await serve();
const browser = await launch();
try {
    const page = await browser.newPage({ viewport: { width: 1400, height: 900 }, locale: "en-US" });
    for (const exercise of chosen) {
        const reference = readFileSync(path.join(root, "exercises", exercise.id, "reference.cpp"), "utf8");
        const checkButton = page.locator(".exercise-controls button").first();
        // Check: from the key press to the button enabled again, the table drawn.
        // Each Check and Run of a source a comment apart, so that nothing built before is used.
        let edits = 0;
        const fresh = async () => {
            await replaceSource(page, `${reference}// ${++edits}\n`);
            await page.keyboard.press("Escape");
        };
        const checkOnce = async () => {
            await fresh();
            const pressed = Date.now();
            await checkButton.click();
            await waitFor("the Check to start", async () => await checkButton.isDisabled());
            await waitFor("the Check's end", async () => !(await checkButton.isDisabled()), 600000);
            return Date.now() - pressed;
        };
        // Run in mode off: from the click to the program's end, its first case's input typed.
        const runOnce = async () => {
            await fresh();
            if (!(await page.locator("#stop").isDisabled())) {
                await page.click("#stop");
                await status(page, 600000);
            }
            const clicked = Date.now();
            await page.click("#run");
            const state = () => page.locator("#status").getAttribute("data-state");
            await waitFor("the build", async () => ["compiling", "running"].includes((await state()) ?? ""), 600000);
            if (exercise.cases[0].input !== "") {
                await waitFor("the run", async () => (await state()) === "running", 600000);
                await page.locator("#terminal").click();
                await page.keyboard.type(exercise.cases[0].input.replace(/\n/g, "\r"));
            }
            await status(page, 600000);
            return Date.now() - clicked;
        };
        await open(page, base, exercise.program, "off");
        await page.locator(`.exercise-open[data-exercise="${exercise.id}"]`).click();
        await waitFor(
            "the editor",
            async () => (await page.locator("#edit").getAttribute("aria-pressed")) === "true",
            600000,
        );
        await checkOnce(); // the compiler warmed, its files fetched
        const checks = [];
        const runs = [];
        for (let round = 0; round < rounds; round++) {
            if (round % 2) {
                runs.push(await runOnce());
                checks.push(await checkOnce());
            } else {
                checks.push(await checkOnce());
                runs.push(await runOnce());
            }
        }
        const [check, run] = [median(checks), median(runs)];
        console.log(
            `${exercise.id} (${exercise.cases.length} cases): Check ${(check / 1000).toFixed(1)} s, ` +
                `Run ${(run / 1000).toFixed(1)} s, Check / Run ${(check / run).toFixed(2)} ` +
                `(goal: Check a few seconds, at most 3 Runs)`,
        );
    }
} finally {
    await browser.close();
    server.kill();
}
