// A learner's work that the page must keep, in a real browser: a shared link to a
// program they have edited opens as a copy apart, which neither typing nor Reset puts
// over their own edit; a build's start clears the last one's messages; an unknown program's long name from the address is cut, not echoed
// whole.
//
// Usage: node kept_test.mjs --site DIR --npm DIR --python PYTHON --out DIR [--only PREFIX]
import { deflateSync } from "node:zlib";
import { check, finish, replaceSource, runEdited, same, session, status, waitFor, watchedPage } from "./browser.mjs";

const { base, browser } = await session();
const { page } = await watchedPage(browser);

const KEY = "fixed-data-console:edits:word_copy";
const PATH = "strings/word_copy.cpp";
const mine = JSON.stringify({ [PATH]: "// the learner's own\nint main() { return 3; }\n" });
const fragment = (/** @type {unknown} */ value) =>
    `#edit=${deflateSync(Buffer.from(JSON.stringify(value))).toString("base64url")}`;
const kept = () => page.evaluate((key) => localStorage.getItem(key), KEY);
const statusText = () => page.locator("#status").innerText();

await check(
    "kept: a shared link over the learner's edit opens as a copy apart; typing and Reset leave theirs",
    async () => {
        await page.goto(`${base}/index.html`);
        await page.evaluate(
            ([key, value]) => {
                localStorage.clear();
                localStorage.setItem(key, value);
            },
            [KEY, mine],
        );
        const shared = { program: "word_copy", files: { [PATH]: "int main() { return 4; }\n" } };
        await page.goto(`${base}/index.html?program=word_copy${fragment(shared)}`);
        await waitFor("the copy said", async () => (await statusText()).includes("a copy apart"));
        await replaceSource(page, "int main() { return 5; }\n");
        await page.waitForTimeout(500); // the editor's change reaches the page's storage at once; a margin
        same(await kept(), mine, "the learner's edit after typing in the copy");
        await page.click("#reset");
        same(await kept(), mine, "the learner's edit after Reset of the copy");
        await page.click("[data-program=word_copy]");
        await waitFor("the learner's edit shown", async () =>
            (await page.locator(".cm-content, #code").first().innerText()).includes("the learner's own"),
        );
    },
);

await check("kept: a shared link to a program with no edit of the learner's is kept as theirs", async () => {
    await page.goto(`${base}/index.html`);
    await page.evaluate(() => localStorage.clear());
    const shared = { program: "word_copy", files: { [PATH]: "int main() { return 4; }\n" } };
    await page.goto(`${base}/index.html?program=word_copy${fragment(shared)}`);
    await waitFor("the shared edit said", async () => (await statusText()).includes("a shared edit"));
    same((await statusText()).includes("a copy apart"), false, "no copy apart said");
    await replaceSource(page, "int main() { return 5; }\n");
    await waitFor("the edit kept", async () => (await kept())?.includes("return 5") ?? false);
});

await check("kept: a build started clears the last build's messages, though Stop ends it", async () => {
    await page.goto(`${base}/index.html?program=chain_assign`);
    await status(page); // as it ships, it runs first
    await page.evaluate(() => localStorage.clear());
    await replaceSource(page, "int main() { return nothing; }\n");
    same((await runEdited(page)).end, "failed", "the wrong edit's end");
    same(await page.locator("#diagnostics").isVisible(), true, "its messages shown");
    await replaceSource(page, "int main() { return 0; }\n");
    await page.click("#run");
    await waitFor(
        "the build begun",
        async () => (await page.locator("#status").getAttribute("data-state")) === "compiling",
    );
    same(await page.locator("#diagnostics").isVisible(), false, "the old messages, once the build began");
    await page.click("#stop");
});

await check("kept: an edit saved in another tab is said in this one", async () => {
    // Two tabs of one browser share its storage: a context of their own.
    const tabs = await browser.newContext({ viewport: { width: 1400, height: 900 } });
    try {
        const [one, other] = [await tabs.newPage(), await tabs.newPage()];
        await one.goto(`${base}/index.html?program=word_copy`);
        await other.goto(`${base}/index.html?program=word_copy`);
        await replaceSource(other, "int main() { return 6; }\n");
        await waitFor(
            "the other tab's edit said",
            async () => ((await one.locator("#problem").textContent()) ?? "").includes("in another tab"),
            10000,
        ).catch(async (error) => {
            throw new Error(
                `${error.message}: said "${await one.locator("#problem").textContent()}", kept ${await one.evaluate(() => JSON.stringify(localStorage))}`,
            );
        });
        same(await other.locator("#problem").isVisible(), false, "nothing said in the tab that saved");
    } finally {
        await tabs.close();
    }
});

// The test's server refuses a request line past 64 KiB; the page's cut is the same for any length.
await check("kept: an unknown program of sixty thousand characters is named cut", async () => {
    await page.goto(`${base}/index.html?program=${"x".repeat(60_000)}`);
    await waitFor("the problem said", async () => (await page.locator("#problem").innerText()) !== "");
    const said = await page.locator("#problem").innerText();
    same(said, `There is no program named "${"x".repeat(80)}": choose one from the list.`, "the sentence");
});

await finish();
