// The page's compiler as a person meets it when an edit goes wrong: a long edit that
// Stop or another program ends during its build, and a fault said in a learner's words
// with its line marked in the source.
//
// Usage: node compiler_test.mjs --site DIR --npm DIR --python PYTHON --out DIR [--only PREFIX]
import { check, finish, open, replaceSource, runEdited, same, session, shows, status, waitFor } from "./browser.mjs";

const { base, browser } = await session();
// A context of its own: its service worker keeps the compiler between pages.
const context = await browser.newContext({ viewport: { width: 1400, height: 900 } });
const page = await context.newPage();
/** @type {string[]} */
const errors = [];
page.on("pageerror", (error) => errors.push(error.message));
page.on("crash", () => errors.push("the page crashed"));

// An edit of `count` functions, each called from main: long to trace.
/** @param {number} count */
function longEdit(count) {
    const lines = ["#include <cstdio>", ""];
    for (let i = 0; i < count; i++) lines.push(`static int f${i}(int x)`, "{", `    return x + ${i % 7};`, "}");
    lines.push("", "int main()", "{", "    int total = 0;");
    for (let i = 0; i < count; i++) lines.push(`    total = f${i}(total);`);
    lines.push('    std::printf("%d\\n", total);', "    return 0;", "}", "");
    return lines.join("\n");
}

// Opens `program` with no edits kept from an earlier check.
/** @param {string} program */
async function openShipped(program) {
    await page.goto(`${base}/index.html`);
    await page.evaluate(() => localStorage.clear());
    await open(page, base, program, "live");
}

await check("compiler: Stop ends a long edit's build, and another program then runs", async () => {
    await openShipped("chain_assign");
    await status(page);
    await replaceSource(page, longEdit(300));
    await page.click("#run");
    await waitFor("the build", async () => (await page.locator("#status").getAttribute("data-state")) === "compiling");
    await page.waitForTimeout(1000);
    same(await page.locator("#status").getAttribute("data-state"), "compiling", "the state a second into the build");
    // How soon it ends the build, against a program's run, is bench/page_responses.mjs's.
    await page.click("#stop");
    same(await status(page), "stopped", "the build's end");
    await page.click("#run");
    await waitFor(
        "the build again",
        async () => (await page.locator("#status").getAttribute("data-state")) === "compiling",
    );
    await page.click("[data-program=word_table]");
    same(await status(page), 0, "word_table's exit status");
    same(await page.locator("#title").innerText(), "word_table", "the title");
    await waitFor(
        "word_table's output",
        async () => (await page.locator(".xterm-rows").innerText()).includes('s[0] = "Turbo"'),
        30000,
    ).catch(async () => {
        throw new Error(`the terminal shows ${JSON.stringify(await page.locator(".xterm-rows").innerText())}`);
    });
    await page.click("[data-program=chain_assign]");
    await page.click("#reset");
});

await check("compiler: abort() in an edit is said in a learner's words, its line marked in the source", async () => {
    await openShipped("chain_assign");
    await status(page);
    const source =
        '#include <cstdio>\n#include <cstdlib>\n\nint main()\n{\n    std::printf("before\\n");\n    std::abort();\n}\n';
    await replaceSource(page, source);
    await page.click("#edit"); // back to the source view, where lines are marked
    const { end } = await runEdited(page);
    same(end, "failed", "the run's end");
    same(
        await page.locator("#status").innerText(),
        "chain_assign failed: it called abort() (line 7 of arrays/chain_assign.cpp), which ends a program at once",
        "the status line",
    );
    await shows(page, ["before"]);
    await waitFor(
        "the line marked",
        async () => (await page.locator("#code .line.next").getAttribute("data-line")) === "7",
        30000,
    );
    await page.click("#reset");
});

await check("compiler: the page raised no errors", async () => same(errors, [], "page errors"));
await context.close();
await finish();
