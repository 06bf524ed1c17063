// The source view and its editor as a person uses them: undo that lasts across the
// file tabs, a run's lines marked in the editor, a compiler that failed to come tried
// again, and a shared edit of a header opened on the header, its tab marked.
//
// Usage: node source_view_test.mjs --site DIR --npm DIR --python PYTHON --out DIR [--only PREFIX]
import { deflateSync } from "node:zlib";
import { COMPILE_GUARD, check, compiled, finish, open, same, session, shipped, status, waitFor } from "./browser.mjs";

const { base, browser } = await session();
const context = await browser.newContext({ viewport: { width: 1400, height: 900 } });
const page = await context.newPage();
/** @type {string[]} */
const errors = [];
page.on("pageerror", (error) => errors.push(error.message));

const HEADER = "common/console_io.hpp";
const selected = (on = page) => on.locator("#files [aria-selected=true]").innerText();
const editorText = (on = page) => on.locator(".cm-content").innerText();
const stepShown = () => page.locator("#step").innerText();
// The tabs' accessible names, in order.
const tabNames = (on = page) =>
    on
        .locator("#files [role=tab]")
        .evaluateAll((tabs) => tabs.map((tab) => tab.getAttribute("aria-label") ?? tab.textContent));
// The fragment of a link to an edit of `program`, as the page's Share writes one.
const fragment = (/** @type {string} */ program, /** @type {Record<string, string>} */ files) =>
    `#edit=${deflateSync(Buffer.from(JSON.stringify({ program, files }))).toString("base64url")}`;
// Opens `program` with no edits kept from an earlier check.
/**
 * @param {string} program
 * @param {string} mode
 */
async function openShipped(program, mode) {
    await page.goto(`${base}/index.html`);
    await page.evaluate(() => localStorage.clear());
    await open(page, base, program, mode);
}
// Presses Edit and waits for the editor to hold `text`'s first line.
/**
 * @param {import("./browser.mjs").Page} on
 * @param {string} text
 */
async function edit(on, text) {
    await on.click("#edit");
    await waitFor(
        "the editor",
        async () =>
            (await on.locator(".cm-content").count()) === 1 && (await editorText(on)).startsWith(text.split("\n")[0]),
        30000,
    );
}

await check("source view: typing, a move to the header's tab and back, then Ctrl+Z undoes the typing", async () => {
    await openShipped("chain_assign", "off");
    await status(page);
    const source = shipped("arrays/chain_assign.cpp");
    await edit(page, source);
    await page.locator(".cm-content").click();
    await page.keyboard.press("Control+Home");
    await page.keyboard.type("// kept "); // one stretch of typing: one step of undo
    same(await tabNames(), ["chain_assign.cpp, edited", "console_io.hpp"], "the tabs as the person types");
    await page.focus("#file-0");
    await page.keyboard.press("ArrowRight");
    await waitFor(
        "the header in the editor",
        async () => (await editorText()).startsWith(shipped(HEADER).split("\n")[0]),
        5000,
    );
    await page.keyboard.press("ArrowLeft");
    await waitFor("the source in the editor", async () => (await editorText()).startsWith("// kept"), 5000);
    await page.locator(".cm-content").click();
    await page.keyboard.press("Control+z");
    await waitFor("the typing undone", async () => (await editorText()).startsWith(source.split("\n")[0]), 3000);
    same(await tabNames(), ["chain_assign.cpp", "console_io.hpp"], "the tabs once the edit is undone");
    same(await page.locator("#edited").isHidden(), true, "the program no longer marked as edited");
    await page.click("#edit");
});

await check(
    "source view: with the editor open, a stepped run marks its lines in the editor, into the header",
    async () => {
        await openShipped("word_copy", "line");
        await waitFor("the first step", async () => (await stepShown()) === "step 1 of 1");
        await edit(page, shipped("strings/word_copy.cpp"));
        const marked = () => page.locator("#editor .cm-line.next").allInnerTexts();
        const lines = shipped("strings/word_copy.cpp").split("\n");
        const first = await waitFor("a line marked in the editor", async () => (await marked())[0], 3000);
        if (!lines.some((line) => line === first))
            throw new Error(`the line marked in word_copy.cpp: ${JSON.stringify(first)}`);
        for (let i = 0; i < 30 && (await selected()) !== "console_io.hpp"; i++) {
            const before = await stepShown();
            await page.keyboard.press("Alt+N");
            await waitFor(`a step after ${before}`, async () => (await stepShown()) !== before, 3000);
        }
        same(await selected(), "console_io.hpp", "the file the run was followed into");
        const next = await waitFor("the header's line marked", async () => (await marked())[0], 3000);
        if (!shipped(HEADER).split("\n").includes(next))
            throw new Error(`the line marked in console_io.hpp: ${JSON.stringify(next)}`);
        same((await marked()).length, 1, "one line marked as next");
        await page.click("#stop");
        await status(page);
        await page.click("#edit");
    },
);

await check(
    "source view: a shared edit of the header alone opens on the header, its tab marked, until Reset",
    async () => {
        const header = shipped(HEADER).replace("\n", "\n// shared\n");
        await page.goto(`${base}/index.html?program=word_copy${fragment("word_copy", { [HEADER]: header })}`);
        await waitFor(
            "the shared edit",
            async () => (await page.locator("#status").getAttribute("data-state")) === "shared",
            5000,
        );
        same(await selected(), "console_io.hpp", "the tab shown");
        same(await tabNames(), ["word_copy.cpp", "console_io.hpp, edited"], "the tabs' names");
        const dot = await page.locator("#file-1").evaluate((tab) => getComputedStyle(tab, "::after").content);
        if (dot === "none" || dot === "normal") throw new Error("the edited tab shows no mark");
        if ((await page.locator("#code").innerText()).split("\n")[1] !== "// shared")
            throw new Error("the panel does not show the shared header");
        await edit(page, header);
        same((await editorText()).split("\n")[1], "// shared", "the editor on the shared header");
        await page.click("#reset");
        await waitFor("the header as it ships", async () => !(await editorText()).includes("// shared"), 3000);
        same(await tabNames(), ["word_copy.cpp", "console_io.hpp"], "the tabs after Reset");
        await page.click("#edit");
    },
);

await check("source view: a compiler that fails to come is said so, and comes on the next Run", async () => {
    // A context of its own, with no service worker between the page and the route.
    const failing = await browser.newContext({ viewport: { width: 1400, height: 900 }, serviceWorkers: "block" });
    let refused = 0;
    await failing.route("**/vendor/clang/bundle.js", (route) => (refused++ ? route.continue() : route.abort()));
    const other = await failing.newPage();
    other.on("pageerror", (error) => errors.push(error.message));
    try {
        const source = "int main()\n{\n    return 3;\n}\n";
        await other.goto(
            `${base}/index.html?program=chain_assign&mode=off${fragment("chain_assign", { "arrays/chain_assign.cpp": source })}`,
        );
        await waitFor(
            "the shared edit",
            async () => (await other.locator("#status").getAttribute("data-state")) === "shared",
            5000,
        );
        await other.click("#run");
        same(await status(other, COMPILE_GUARD), "failed", "the first Run's end");
        const said = await other.locator("#status").innerText();
        if (!/^chain_assign failed: the compiler did not load \(.*bundle\.js.*\); Run tries again$/.test(said))
            throw new Error(`the status line: ${said}`);
        same(await other.locator("#loading").isHidden(), true, "the loading line hidden");
        await other.click("#run");
        await compiled(other);
        same(await status(other, COMPILE_GUARD), 3, "the next Run's exit status");
        same(refused, 2, "requests for the compiler");
    } finally {
        await failing.close();
    }
});

await check("source view: the page raised no errors", async () => same(errors, [], "page errors"));
await context.close();
await finish();
