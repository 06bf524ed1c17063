// Stepping that a learner steers, in a real browser: Step over a call, Step out of one,
// a run to a line from its number in the source, and Back through the steps that they
// ran past.
//
// Usage: node stepping_test.mjs --site DIR --npm DIR --python PYTHON --out DIR [--only PREFIX]
import { check, finish, open, same, session, status, stepper, waitFor, watchedPage } from "./browser.mjs";

const { base, browser } = await session();
const { page, errors } = await watchedPage(browser);

const { stepShown } = stepper(page);
const frameNames = () => page.locator("#frames section.frame:not(.store) h3").allInnerTexts();
// The step shown: { number, line, file } of the line about to run.
async function shown() {
    const step = /^step (\d+) of \d+/.exec(await stepShown());
    const where = /^next: line (\d+) of ([^;]+)/.exec(await page.locator("#where").innerText());
    return { number: Number(step?.[1]), line: Number(where?.[1]), file: where?.[2] };
}
// Runs `act` and waits for the program to stop at a step other than the one shown.
/** @param {() => Promise<unknown>} act */
async function stepped(act) {
    const before = await stepShown();
    await act();
    await waitFor(
        `a stop after ${before}`,
        async () => (await stepShown()) !== before && !(await page.locator("#over").isDisabled()),
        5000,
    );
    return shown();
}
const next = () => stepped(() => page.keyboard.press("Alt+N"));

await check(
    "stepping: Step over runs the call on the line to its end; Back goes through the steps it ran",
    async () => {
        await open(page, base, "height_sort", "line");
        await waitFor("the first step", async () => (await stepShown()) === "step 1 of 1");
        same(
            await page.getByRole("button", { name: "Step over" }).getAttribute("aria-keyshortcuts"),
            "Alt+O",
            "Step over's key",
        );
        let at = await shown();
        for (let i = 0; i < 400 && at.line !== 30; i++) at = await next();
        same([at.file, at.line], ["height_sort.cpp", 30], "the call to swap_Student is next");
        const over = await stepped(() => page.keyboard.press("Alt+O"));
        const frames = await frameNames();
        same(frames.includes("swap_Student"), false, `swap_Student in the frames after Step over (${frames})`);
        same(frames.at(-1), "sort_by_height", "the function stopped in");
        same(over.file, "height_sort.cpp", "the file stopped in");
        if (![27, 28, 29].includes(over.line)) throw new Error(`Step over from line 30 stopped at line ${over.line}`);
        if (over.number < at.number + 3)
            throw new Error(`Step over went from step ${at.number} to ${over.number}: the call ran no steps`);
        same(
            await page.locator("#code button.number[tabindex='0']").getAttribute("data-n"),
            String(over.line),
            "the line number in the Tab order: the marked line's",
        );
        await page.keyboard.press("Alt+B");
        await waitFor("a step back", async () => (await shown()).number === over.number - 1, 3000);
        same((await frameNames()).at(-1), "swap_Student", "the step before, inside the call");
    },
);

await check("stepping: Step out from inside swap_Student returns to its caller", async () => {
    let at = await next(); // back at the stop of Step over
    for (let i = 0; i < 400 && !(await frameNames()).includes("swap_Student"); i++) at = await next();
    same((await frameNames()).at(-1), "swap_Student", "inside the call");
    const out = await stepped(() => page.click("#out"));
    same((await frameNames()).at(-1), "sort_by_height", "the caller");
    same(out.file, "height_sort.cpp", "the caller's file");
    if (out.number <= at.number) throw new Error(`Step out went from step ${at.number} to ${out.number}`);
});

await check("stepping: a line's number runs to that line, by click and by Enter", async () => {
    const number = (/** @type {number} */ line) => page.locator(`#code .line[data-line="${line}"] button.number`);
    same(await number(57).getAttribute("aria-label"), "Run to line 57", "a line number's name");
    const to = await stepped(() => number(57).click());
    same([to.file, to.line], ["height_sort.cpp", 57], "where the run stopped");
    same(await page.locator("#code .line.next").getAttribute("data-line"), "57", "the marked line");
    same((await frameNames()).at(-1), "main", "the function stopped in");
    await number(57).focus();
    await page.keyboard.press("ArrowDown");
    same(
        await page.evaluate(() => document.activeElement?.getAttribute("data-n")),
        "58",
        "ArrowDown among the numbers",
    );
    const down = await stepped(() => page.keyboard.press("Enter"));
    same(down.line, 58, "Enter on a line number");
    await page.click("#continue");
    same(await status(page), 0, "exit status");
    for (const id of ["over", "out"])
        same(await page.locator(`#${id}`).isDisabled(), true, `#${id} once the run ended`);
    same(await number(30).getAttribute("aria-disabled"), "true", "a line number once the run ended");
});

await check("stepping: Alt+L in the editor runs to the line of its cursor", async () => {
    await open(page, base, "height_sort", "line");
    await page.click("#edit");
    // The editor draws only the lines in view: its "go to line" takes the cursor to 57.
    await page.locator("#editor .cm-content .cm-line").first().click();
    await page.keyboard.press("Control+Alt+G");
    await page.keyboard.type("57");
    await page.keyboard.press("Enter");
    const to = await stepped(() => page.keyboard.press("Alt+L"));
    same([to.file, to.line], ["height_sort.cpp", 57], "where the run stopped");
    await page.click("#edit");
    await page.click("#stop");
    await status(page);
});

await check("stepping: a live run is not steered", async () => {
    await open(page, base, "float_step");
    await waitFor("steps", async () => /step \d{3,}/.test(await stepShown()));
    for (const id of ["over", "out"]) same(await page.locator(`#${id}`).isDisabled(), true, `#${id} in a live run`);
    await page.click("#stop");
    await status(page);
});

await check("stepping: the page raised no errors", async () => same(errors, [], "page errors"));
await finish();
