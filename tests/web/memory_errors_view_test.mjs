// Memory errors as a learner meets them in the page: an edit that writes past the end
// of a table stops there, with the sentence in the status line and above the frames,
// the bytes it reached outlined and its line marked in the source; a value used before
// it is set is only a warning in a live run; a column past its row's end names the
// row; a block that realloc moves keeps what was set in it; and with "go on after a
// memory error" the run goes on to its end, the error listed.
//
// Usage: node memory_errors_view_test.mjs --site DIR --npm DIR --python PYTHON --out DIR [--only PREFIX]
import path from "node:path";
import {
    check,
    compiled,
    finish,
    open,
    options,
    replaceSource,
    same,
    session,
    status,
    waitFor,
    watchedPage,
} from "./browser.mjs";

const { base, browser } = await session();
const { page, errors } = await watchedPage(browser);

const TABLE = [
    "struct Student {",
    "    char name[64];",
    "    int height;",
    "    int weight;",
    "    long amount;",
    "};",
    "",
    "int main()",
    "{",
    "    Student table[5] = {};",
    "    for (int i = 0; i <= 5; i++)",
    "        table[i].height = 170;",
    "    return 0;",
    "}",
    "",
].join("\n");
const SENTENCE = "chain_assign.cpp line 12: `table[5]` is past the end of `table` (5 records, 380 bytes)";

// Runs the edit `text` of chain_assign in `mode`, with the go-on setting `goOn`.
/**
 * @param {string} text
 * @param {string} mode
 * @param {boolean} [goOn]
 */
async function runEdit(text, mode, goOn = false) {
    await open(page, base, "chain_assign", "off");
    await status(page);
    await replaceSource(page, text);
    await page.selectOption("#mode", mode);
    if ((await page.getByLabel("go on after a memory error").isChecked()) !== goOn)
        await page.getByLabel("go on after a memory error").click();
    await page.click("#run");
    await compiled(page);
}

await check(
    "errors: a write past the end of a table stops the run, says so, outlines the bytes and marks the line",
    async () => {
        await runEdit(TABLE, "live");
        same(await status(page), "failed", "the run's end");
        same(await page.locator("#status").innerText(), `chain_assign failed: ${SENTENCE}`, "the status line");
        const note = page.locator("#frames p.fault.here");
        await waitFor("the sentence above the frames", async () => (await note.count()) === 1);
        same(
            await note.innerText(),
            `stopped at step ${/\d+/.exec(await note.innerText())?.[0]}: ${SENTENCE}`,
            "the view's sentence",
        );
        // The bytes past the table are no variable's: the table, which they follow, is outlined.
        const outlined = page.locator("#frames .faulty");
        same(await outlined.count(), 1, "outlined objects");
        same(
            await outlined.evaluate((node) => [
                node.closest("dd")?.previousElementSibling?.textContent,
                node.dataset.size,
            ]),
            ["Student[5] table", "380"],
            "the variable outlined",
        );
        same(await page.locator("#code .line.next").getAttribute("data-line"), "12", "the line marked in the source");
        same(
            await page.evaluate(() =>
                document.getElementById("step-said")?.textContent?.includes("past the end of `table`"),
            ),
            true,
            "what a screen reader hears",
        );
    },
);

await check(
    "errors: an int printed before it is set is a warning in a live run, which goes on; a stop at a line step",
    async () => {
        const text = [
            "#include <cstdio>",
            "",
            "int main()",
            "{",
            "    int x;",
            '    std::printf("%d\\n", x);',
            "    return 0;",
            "}",
            "",
        ].join("\n");
        await runEdit(text, "live");
        same(await status(page), 0, "the live run's exit status");
        await waitFor("the warning", async () => (await page.locator("#frames p.fault").count()) === 1);
        if (
            !/^warning at step \d+: chain_assign\.cpp line 6: `x` is used before anything set it$/.test(
                await page.locator("#frames p.fault").innerText(),
            )
        )
            throw new Error(`the warning: ${await page.locator("#frames p.fault").innerText()}`);
        await page.selectOption("#mode", "line");
        await page.click("#run");
        await waitFor(
            "the first step",
            async () =>
                (await page.locator("#step").innerText()) === "step 1 of 1" &&
                (await page.locator("#status").getAttribute("data-state")) === "running",
            10000,
        );
        // Step by step (Continue would make the run live): the step that uses x stops it.
        for (let i = 0; i < 40 && (await page.locator("#status").getAttribute("data-state")) === "running"; i++) {
            await page.keyboard.press("Alt+N");
            await new Promise((resolve) => setTimeout(resolve, 50));
        }
        same(await status(page), "failed", "the line run's end");
        same(
            await page
                .locator("#frames .faulty")
                .evaluate((node) => node.closest("dd")?.previousElementSibling?.textContent),
            "int x",
            "the variable outlined",
        );
    },
);

await check("errors: with 'go on after a memory error' the run ends by itself and the error is listed", async () => {
    await runEdit(TABLE, "live", true);
    same(await status(page), 0, "exit status");
    await waitFor("the warning", async () => (await page.locator("#frames p.fault").count()) === 1);
    if (!(await page.locator("#frames p.fault").innerText()).endsWith(SENTENCE))
        throw new Error(`the warning: ${await page.locator("#frames p.fault").innerText()}`);
    await page.getByLabel("go on after a memory error").click();
});

await check(
    "errors: a column past its row's end names the row, not the variable below the table, and outlines the table",
    async () => {
        const text = [
            "#include <cstdio>",
            "",
            "int main()",
            "{",
            "    int m[3][3] = {};",
            "    int total = 0;",
            "    for (int i = 0; i < 3; i++)",
            "        m[i][3] = i;",
            '    std::printf("%d\\n", total);',
            "    return 0;",
            "}",
            "",
        ].join("\n");
        await runEdit(text, "live");
        same(await status(page), "failed", "the run's end");
        same(
            await page.locator("#status").innerText(),
            "chain_assign failed: chain_assign.cpp line 8: `m[0][3]` is past the end of `m[0]` (3 elements, 12 bytes)",
            "the status line",
        );
        // The table is outlined, and in it the element that the access reached, m[1][0].
        same(
            await page
                .locator("#frames .faulty")
                .evaluateAll((nodes) => nodes.map((node) => node.getAttribute("data-size"))),
            ["36", "4"],
            "the table and the element outlined",
        );
    },
);

await check("errors: a block that realloc moves keeps what was set in it, in a live run and a line run", async () => {
    const text = [
        "#include <cstdio>",
        "#include <cstdlib>",
        "",
        "int main()",
        "{",
        "    int* p = static_cast<int*>(std::malloc(2 * sizeof(int)));",
        "    p[0] = 4;",
        "    p[1] = 5;",
        "    int* keep = static_cast<int*>(std::malloc(16));",
        "    p = static_cast<int*>(std::realloc(p, 256));",
        '    std::printf("%d\\n", p[0] + p[1]);',
        "    std::free(keep);",
        "    std::free(p);",
        "    return 0;",
        "}",
        "",
    ].join("\n");
    await runEdit(text, "live");
    same(await status(page), 0, "the live run's exit status");
    same(await page.locator("#frames p.fault").count(), 0, "warnings of the live run");
    await page.selectOption("#mode", "line");
    await page.click("#run");
    await waitFor(
        "the first step",
        async () => (await page.locator("#status").getAttribute("data-state")) === "running",
        10000,
    );
    for (let i = 0; i < 60 && (await page.locator("#status").getAttribute("data-state")) === "running"; i++) {
        await page.keyboard.press("Alt+N");
        await new Promise((resolve) => setTimeout(resolve, 50));
    }
    same(await status(page), 0, "the line run's exit status");
    same(await page.locator("#frames p.fault").count(), 0, "faults of the line run");
});

await check("errors: the page raised no errors", async () => same(errors, [], "page errors"));
await page.screenshot({ path: path.join(options.out, "memory_errors.png") });
await finish();
