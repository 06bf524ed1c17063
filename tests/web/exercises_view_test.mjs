// The Exercises of a program, as a learner meets them: an exercise opened from the
// program's panel, its reference typed into the editor and Checked, every case passed
// in the table and in the accessibility tree; a source with the right output but an
// index past an array's end, or a block never freed, fails naming the line; a wrong
// output shows where it first differs; a loop that never ends is stopped at the case's
// limit; progress and the last source survive a reload offline; a link's exercise
// opens marked as such, its hidden case showing only its verdict; axe finds nothing,
// on a desk and on a phone.
//
// The exercise is the first of the site's exercises.json, its reference the project's
// exercises/<id>/reference.cpp.
//
// Usage: node exercises_view_test.mjs --site DIR --npm DIR --python PYTHON --out DIR [--only PREFIX]
import { readFileSync } from "node:fs";
import path from "node:path";
import { deflateSync } from "node:zlib";
import {
    check,
    finish,
    must,
    open,
    phone,
    replaceSource,
    root,
    same,
    session,
    shipped,
    violations,
    waitFor,
    options,
} from "./browser.mjs";

/** @typedef {import("playwright-core").Page} Page */

const catalogue = JSON.parse(readFileSync(path.join(options.site, "exercises.json"), "utf8"));
const exercise = must(catalogue.exercises[0], "an exercise in the site's exercises.json");
const reference = readFileSync(path.join(root, "exercises", exercise.id, "reference.cpp"), "utf8");
const original = shipped(exercise.file);
// How long a Check may take on a busy machine: two builds by the page's compiler, and
// each case run twice, the traced run many times slower.
const CHECKED = 240000;

const { base, browser } = await session({ serviceWorkers: "allow" });
const context = await browser.newContext({ viewport: { width: 1400, height: 900 } });
/** @type {string[]} */
const errors = [];
const page = await context.newPage();
page.on("pageerror", (error) => errors.push(error.message));

const button = (/** @type {string} */ id) => page.locator(`.exercise-open[data-exercise="${id}"]`);
const table = page.locator(".exercise-cases");

// Puts `text` in the editor as replaceSource does, and closes the editor's completions
// that the typing may have opened, as a person would before leaving the editor.
/** @param {Page} on @param {string} text */
async function typeSource(on, text) {
    await replaceSource(on, text);
    await on.keyboard.press("Escape");
}

// Presses Check from the keyboard and waits for its end; the table's rows as text.
/** @param {Page} on */
async function checkNow(on) {
    const checkButton = on.locator(".exercise-controls button").first();
    const said = on.locator(".exercise-status");
    await checkButton.focus();
    await on.keyboard.press("Enter");
    await waitFor(
        "the Check to start",
        async () => (await checkButton.isDisabled()) || (await said.innerText()) !== "",
    );
    await waitFor("the Check's end", async () => !(await checkButton.isDisabled()), CHECKED);
    const summary = await said.innerText();
    if (!/cases passed/.test(summary)) throw new Error(`the Check ended saying: ${summary}`);
    return on.locator(".exercise-cases tbody tr").allInnerTexts();
}

// The line (from 1) of `text` that holds `part`.
const lineOf = (/** @type {string} */ text, /** @type {string} */ part) =>
    text.slice(0, text.indexOf(part)).split("\n").length;

try {
    await check("exercises: the program's panel lists its exercises; one opens the editor with its task", async () => {
        await open(page, base, exercise.program);
        await waitFor("the service worker", () => page.evaluate(() => navigator.serviceWorker.ready.then(() => true)));
        await button(exercise.id).click();
        await waitFor("the task", async () => (await page.locator("#exercise-name").innerText()) === exercise.title.en);
        await waitFor("the editor", async () => (await page.locator("#edit").getAttribute("aria-pressed")) === "true");
        same(await page.locator(".exercise-text").innerText(), exercise.task.en, "the task in English");
        same(await button(exercise.id).getAttribute("aria-current"), "true", "the exercise marked open");
        await page.click("[data-language=ko]");
        same(await page.locator(".exercise-text").innerText(), exercise.task.ko, "the task in Korean after the switch");
        await page.click("[data-language=en]");
    });

    await check(
        "exercises: the reference typed in passes every case, said in the table and to a screen reader",
        async () => {
            await typeSource(page, reference);
            const rows = await checkNow(page);
            same(rows.length, exercise.cases.length, "a row a case");
            for (const row of rows)
                if (!/\bpassed\b/.test(row) || /failed/.test(row)) throw new Error(`a case did not pass: ${row}`);
            const snapshot = await table.ariaSnapshot();
            if (
                !/All cases passed/.test(snapshot) ||
                !/rowheader "case 1"/.test(snapshot) ||
                !/cell "passed"/.test(snapshot)
            )
                throw new Error(`the table as a screen reader has it:\n${snapshot}`);
            same(await page.locator(".exercise-status").getAttribute("role"), "status", "the Check's status announced");
            same(await button(exercise.id).locator(".exercise-passed").count(), 1, "the exercise marked passed");
            same(await violations(page), [], "axe's violations with the table shown");
        },
    );

    await check(
        "exercises: the right output with a read past an array's end fails its case, naming the line",
        async () => {
            const probe =
                "    { int probe[2] = {1, 2}; volatile int at = 2; volatile int sink = probe[at]; (void)sink; }";
            const source = reference.replace(/int main\(\)\s*\{\n/, (head) => `${head}${probe}\n`);
            if (source === reference) throw new Error("the reference has no `int main()` to put the read in");
            await typeSource(page, source);
            const rows = await checkNow(page);
            const line = lineOf(source, "int probe[2]");
            if (!/right output, but .*line (\d+): .*past the end/.test(rows[0]) || !rows[0].includes(`line ${line}:`))
                throw new Error(`case 1 says: ${rows[0]}`);
        },
    );

    await check("exercises: the right output with a block never freed fails its case, naming the line", async () => {
        const kept = "    { int* kept = new int[4]; kept[0] = 1; }";
        const source = reference.replace(/int main\(\)\s*\{\n/, (head) => `${head}${kept}\n`);
        await typeSource(page, source);
        const rows = await checkNow(page);
        const line = lineOf(source, "int* kept");
        if (
            !rows[0].includes("right output, but a block is never freed: 16 bytes from line") ||
            !rows[0].includes(`line ${line} of`)
        )
            throw new Error(`case 1 says: ${rows[0]}`);
    });

    await check(
        "exercises: a wrong output shows its first difference, marked, spaces and line ends shown",
        async () => {
            const expected = exercise.cases[0].expected;
            // The reference with the first letter of its output's last line changed.
            const last = expected.trimEnd().split("\n").pop() ?? "";
            const word = must(last.trim().split(/\s+/)[0], "a word on the output's last line");
            const source = reference.includes(`"${word}`) ? reference.replace(`"${word}`, `"X${word}`) : null;
            must(source, `the reference writing ${JSON.stringify(word)} in a literal`);
            await typeSource(page, /** @type {string} */ (source));
            const rows = await checkNow(page);
            if (!/the output differs at line \d+, column \d+/.test(rows[0])) throw new Error(`case 1 says: ${rows[0]}`);
            const marks = await page.locator(".exercise-cases tbody tr").first().locator("mark").allInnerTexts();
            same(marks.length, 2, "the difference marked in the expected and in the actual output");
            same(marks[1], "X", "the actual output's first differing character");
            same(await violations(page), [], "axe's violations with a failed case shown");
            if (!(await page.locator(".exercise-cases pre").nth(1).innerText()).includes("↵"))
                throw new Error("the line ends are not shown");
        },
    );

    await check("exercises: a loop that never ends is stopped at the case's limit", async () => {
        const source = reference.replace(
            /int main\(\)\s*\{\n/,
            (head) => `${head}    for (volatile int spin = 0;; spin = spin + 1) {}\n`,
        );
        await typeSource(page, source);
        const rows = await checkNow(page);
        const limit = exercise.cases[0].limit ?? 2;
        if (!rows[0].includes(`case 1 did not finish within ${limit} s; is there a loop that never ends?`))
            throw new Error(`case 1 says: ${rows[0]}`);
        same(rows.length, exercise.cases.length, "the other cases still run");
    });

    await check(
        "exercises: progress and the last source survive a reload offline; reset puts the program back",
        async () => {
            await typeSource(page, reference);
            await page.waitForTimeout(200); // the editor's change is kept as it comes
            await context.setOffline(true);
            try {
                await page.reload();
                await waitFor("the exercise list", async () => (await button(exercise.id).count()) === 1);
                same(await button(exercise.id).locator(".exercise-passed").count(), 1, "still marked passed");
                await button(exercise.id).click();
                await waitFor("the learner's source in the editor", async () =>
                    (await page.locator(".cm-content").innerText()).includes(
                        reference.split("\n").find((l) => !original.includes(l)) ?? "\0",
                    ),
                );
                const rows = await checkNow(page);
                same(
                    rows.every((row) => /\bpassed\b/.test(row)),
                    true,
                    "Checked offline, every case passes",
                );
                await page.locator(".exercise-controls button").nth(1).click();
                await waitFor("the program as it ships", async () =>
                    (
                        await page.evaluate(() =>
                            localStorage.getItem(
                                `fixed-data-console:exercise:${document.querySelector("[aria-current=true]")?.getAttribute("data-exercise")}`,
                            ),
                        )
                    )?.includes('"files":{}'),
                );
                const shippedLine = original.split("\n").find((line) => line.trim() && !reference.includes(line));
                if (shippedLine)
                    await waitFor("the program's own line in the editor", async () =>
                        (await page.locator(".cm-content").innerText()).includes(shippedLine.trim()),
                    );
            } finally {
                await context.setOffline(false);
            }
        },
    );

    await check(
        "exercises: a link's exercise opens marked as from a link; a hidden case shows its verdict alone",
        async () => {
            const shared = {
                id: "shared-one",
                program: exercise.program,
                file: exercise.file,
                title: { en: "From a friend", ko: "친구가 보낸 문제" },
                task: { en: "Print nothing else.", ko: "다른 것은 출력하지 마세요." },
                level: 2,
                cases: [{ input: exercise.cases[0].input, expected: "nothing like it\n", hidden: true }],
            };
            const hash = `#exercise=${deflateSync(Buffer.from(JSON.stringify(shared))).toString("base64url")}`;
            await page.goto(`${base}/index.html${hash}`);
            await waitFor(
                "the link's exercise",
                async () => (await page.locator("#exercise-name").innerText()) === "From a friend",
            );
            same(await page.locator(".exercise-origin").isVisible(), true, "marked as from a link");
            const rows = await checkNow(page);
            same(
                rows.map((row) => row.replace(/\s+/g, " ").trim()),
                ["case 1 (hidden) failed"],
                "the hidden case's row",
            );
            same(await page.locator(".exercise-cases pre").count(), 0, "nothing of a hidden case shown");
        },
    );

    await check("exercises: on a 360 px phone the panel fits and axe finds nothing", async () => {
        const small = await browser.newContext({ ...phone("Galaxy S9+"), viewport: { width: 360, height: 740 } });
        try {
            const on = await small.newPage();
            await on.goto(`${base}/index.html?program=${exercise.program}`);
            await waitFor("the exercise list", async () => (await on.locator(".exercise-open").count()) > 0);
            await on.locator(".exercise-open").first().click();
            await waitFor("the task", async () => (await on.locator("#exercise-name").innerText()) !== "");
            const wide = await on.evaluate(() => document.documentElement.scrollWidth);
            if (wide > 360) throw new Error(`the page is ${wide} px wide`);
            same(await violations(on), [], "axe's violations on the phone");
        } finally {
            await small.close();
        }
    });

    await check("exercises: no errors on the page", () => same(errors, [], "the page's errors"));
} finally {
    await finish();
}
