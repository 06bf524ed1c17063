// The memory view in a real browser, as a learner uses it: stepping, following pointers,
// opening what is folded, editing after a run, and what a screen reader hears.
//
// Usage: node memory_view_test.mjs --site DIR --npm DIR --python PYTHON --out DIR [--only PREFIX]
import path from "node:path";
import {
    HAND,
    answer,
    check,
    finish,
    open,
    options,
    same,
    session,
    status,
    stepper,
    waitFor,
    watchedPage,
} from "./browser.mjs";

const { base, browser } = await session();
const { page, errors } = await watchedPage(browser);

const { stepShown, next } = stepper(page);
// The element of the variable `name` in the frame of `fn`, as a locator.
const variable = (/** @type {string} */ fn, /** @type {string} */ name) =>
    page
        .locator(`#frames section[aria-label="${fn}'s frame"] dt`)
        .filter({ hasText: new RegExp(` ${name}$`) })
        .locator("xpath=following-sibling::dd[1]");
const frameNames = () => page.locator("#frames section.frame:not(.store) h3").allInnerTexts();

await check("memory view: a caller keeps its loop variables while the function it called runs", async () => {
    await open(page, base, "height_sort", "line");
    for (let i = 0; i < 400 && !(await frameNames()).includes("swap_Student"); i++) await next();
    same((await frameNames()).slice(-2), ["sort_by_height", "swap_Student"], "the frames");
    for (const name of ["a", "n", "i", "j"])
        same(await variable("sort_by_height", name).count(), 1, `sort_by_height's ${name}`);
});

await check("memory view: a pointer's link outlines the record it reaches, not the whole table", async () => {
    const link = variable("swap_Student", "x").locator("a.pointer");
    const text = await link.innerText();
    const row = Number(/table\[(\d)\]/.exec(text)?.[1]);
    if (Number.isNaN(row)) throw new Error(`x reaches ${text}`);
    await link.click();
    const pointed = await page.evaluate(() =>
        [...document.querySelectorAll("#frames .pointed")].map((node) => ({
            tag: node.tagName,
            row: node.querySelector("th")?.textContent ?? null,
        })),
    );
    same(pointed, [{ tag: "TR", row: `[${row}]` }], "the outlined element");
    await page.click("#stop");
    same(await status(page), "stopped", "the run's end");
});

await check("memory view: Continue in change mode keeps counting changes; Back walks them", async () => {
    await open(page, base, "height_sort", "change");
    await waitFor("the first step", async () => (await stepShown()) === "step 1 of 1");
    await next();
    await next();
    await page.click("#continue");
    same(await status(page), 0, "exit status");
    const end = /^step (\d+) of (\d+)$/.exec(await stepShown());
    if (!end || end[1] !== end[2]) throw new Error(`the count at the end: ${await stepShown()}`);
    await page.click("#back");
    same(await stepShown(), `step ${Number(end[2]) - 1} of ${end[2]}`, "one change back");
    same(await page.locator("#mode").inputValue(), "change", "the mode");
    // Line mode, continued the same way, counts every line: more steps than changes.
    await open(page, base, "height_sort", "line");
    await waitFor("the first step", async () => (await stepShown()) === "step 1 of 1");
    await next();
    await page.click("#continue");
    same(await status(page), 0, "exit status in line mode");
    const lines = /^step (\d+) of (\d+)$/.exec(await stepShown());
    if (!lines || lines[1] !== lines[2] || !(Number(lines[2]) > Number(end[2])))
        throw new Error(`line mode ends at ${await stepShown()}, change mode at ${end[0]}`);
    await open(page, base, "height_sort", "change");
    await page.click("#continue");
    same(await status(page), 0, "exit status");
});

await check("memory view: the bytes after a name's NUL open and close by keyboard", async () => {
    const toggle = variable("main", "table").locator("button[data-toggle]").first();
    const folded = await toggle.innerText();
    if (!/^\+\d+$/.test(folded)) throw new Error(`the folded bytes: ${JSON.stringify(folded)}`);
    const cells = () => variable("main", "table").locator("tr").nth(1).locator(".cell.after").count();
    same(await cells(), 1, "the cells after the NUL while folded (the +N)");
    await toggle.focus();
    await page.keyboard.press("Enter");
    await waitFor("the bytes after the NUL", async () => (await cells()) === Number(folded.slice(1)) + 1);
    same(
        await variable("main", "table").locator("button[data-toggle]").first().getAttribute("aria-expanded"),
        "true",
        "the toggle's state",
    );
});

await check("memory view: hand_choice's hands are their Korean characters, within the frame", async () => {
    await open(page, base, "hand_choice");
    await answer(page, HAND, "2\r");
    same(await status(page), 0, "exit status");
    const hands = variable("main", "hands");
    same(
        await hands.locator("a.pointer, span.pointer").allInnerTexts(),
        ['→ "가위"', '→ "바위"', '→ "보"'],
        "the hands",
    );
    same(await hands.locator(".pointer[lang=ko]").count(), 3, "the hands marked as Korean");
    await hands.locator("button.disclose").first().click();
    same(await hands.locator("code.hex").innerText(), "ea b0 80 ec 9c 84", "the bytes of 가위");
    const [frame, right] = await page.evaluate(() => {
        const box = document.querySelector('#frames section[aria-label="main\'s frame"]');
        if (!box) throw new Error("main's frame is not drawn");
        const edge = box.getBoundingClientRect().right;
        return [edge, Math.max(...[...box.querySelectorAll("*")].map((node) => node.getBoundingClientRect().right))];
    });
    if (right > frame + 1) throw new Error(`main's frame ends at ${frame} px, what it holds at ${right} px`);
});

await check("memory view: the view says the program waits for input, and where", async () => {
    await open(page, base, "word_copy");
    await answer(page, "복사할 문자열 : ", "");
    await waitFor("the note", async () =>
        /^waiting for input, line \d+ of console_io\.hpp$/.test(await page.locator("#where").innerText()),
    );
    // A char buffer is read as its text, not byte by byte.
    await page.keyboard.type("A\r");
    same(await status(page), 0, "exit status");
    same(
        await variable("main", "word").locator("[role=img]").getAttribute("aria-label"),
        '"A", then the NUL and 126 bytes after it',
        "what a screen reader hears of word",
    );
    if (/waiting/.test(await page.locator("#where").innerText())) throw new Error("the note stays after the answer");
});

await check(
    "memory view: a screen reader hears a live run's step now and then, not at every step, and each step when stepping",
    async () => {
        await open(page, base, "float_step");
        await waitFor("steps", async () => /step \d{4,}/.test(await stepShown()));
        // The visible counter (drawn ten times a second) and the region a screen reader
        // hears, read together 25 times, a fifth of a second or more apart: five seconds.
        /** @type {{ step?: string | null, said?: string | null }[]} */
        const readings = await page.evaluate(
            () =>
                new Promise((resolve) => {
                    /** @type {{ step?: string | null, said?: string | null }[]} */
                    const taken = [];
                    const take = () => {
                        taken.push({
                            step: document.getElementById("step")?.textContent,
                            said: document.getElementById("step-said")?.textContent,
                        });
                        if (taken.length < 25) setTimeout(take, 200);
                        else resolve(taken);
                    };
                    take();
                }),
        );
        const told = readings.map((reading) => reading.said);
        if (new Set(told.filter(Boolean)).size < 2)
            throw new Error(`in five seconds of the run the region said ${JSON.stringify([...new Set(told)])}`);
        // The region may be silent at first; once it speaks, it says a step.
        const odd = told
            .slice(told.findIndex(Boolean))
            .find((text) => !/^step \d+[^;]*; \S/.test(/** @type {string} */ (text)));
        if (odd !== undefined) throw new Error(`the region says ${JSON.stringify(odd)}, not a step`);
        // The counter goes on at most readings; the region holds its text across several.
        let moved = 0,
            held = 0,
            longest = 0;
        for (let i = 1; i < readings.length; i++) {
            const counted = readings[i].step !== readings[i - 1].step;
            moved += counted ? 1 : 0;
            held = told[i] !== told[i - 1] ? 0 : held + (counted ? 1 : 0);
            longest = Math.max(longest, held);
        }
        if (moved < readings.length / 2)
            throw new Error(`the counter went on at ${moved} of ${readings.length - 1} readings`);
        if (longest < 2) throw new Error(`the region's text changed with the counter: ${JSON.stringify(readings)}`);
        await page.selectOption("#mode", "line");
        await waitFor("the run held at a line", async () => page.locator("#next").isEnabled());
        for (let i = 0; i < 3; i++) {
            await next();
            // The step is said as it is drawn, not a moment after.
            const [shown, text] = await page.evaluate(() =>
                ["step", "step-said"].map((id) => document.getElementById(id)?.textContent ?? ""),
            );
            if (!text.startsWith(`${shown}; `)) throw new Error(`at ${shown} the region says ${JSON.stringify(text)}`);
        }
        same(await page.locator("#step").getAttribute("aria-live"), null, "the visible counter is not a live region");
        await page.click("#stop");
        await status(page);
    },
);

await check("memory view: after a run followed into a header, Edit opens the program's own source", async () => {
    await open(page, base, "word_copy", "line");
    const selected = () => page.locator("#files [aria-selected=true]").innerText();
    for (let i = 0; i < 30 && (await selected()) !== "console_io.hpp"; i++) await next();
    same(await selected(), "console_io.hpp", "the file the run was followed into");
    await page.click("#stop");
    await status(page);
    await page.click("#edit");
    await waitFor("the editor", async () => (await page.locator(".cm-content").count()) === 1, 30000);
    same(await selected(), "word_copy.cpp", "the tab that Edit opens");
    if (!(await page.locator(".cm-content").innerText()).includes("str_copy(str, word)"))
        throw new Error("the editor does not hold word_copy.cpp");
    await page.click("#edit");
});

await check("memory view: the page raised no errors", async () => same(errors, [], "page errors"));
await page.screenshot({ path: path.join(options.out, "memory_view.png") });
await finish();
