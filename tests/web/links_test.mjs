// Links and storage that the page must refuse or survive, in a real browser: a shared
// edit that inflates without end, one of the wrong shape, one opened in a tab already on
// the page, an edit too large to keep, and a script that the page's policy refuses.
//
// Usage: node links_test.mjs --site DIR --npm DIR --python PYTHON --out DIR [--only PREFIX]
import { deflateSync } from "node:zlib";
import { check, engine, finish, open, replaceSource, same, session, status, waitFor, watchedPage } from "./browser.mjs";

const { base, browser } = await session();
const { page, errors } = await watchedPage(browser);

// The fragment of a link to `value`, as the page's Share writes one.
const fragment = (/** @type {unknown} */ value) =>
    `#edit=${deflateSync(Buffer.from(typeof value === "string" ? value : JSON.stringify(value))).toString(
        "base64url",
    )}`;
const problemShown = () => page.locator("#problem").innerText();
// Opens `hash` on word_copy's address and waits for the page to say what is wrong.
const openLink = async (/** @type {string} */ hash) => {
    await page.goto(`${base}/index.html?program=word_copy${hash}`);
    await waitFor("a sentence on the link", async () => (await problemShown()) !== "", 30000);
    return problemShown();
};

await check("links: an edit that inflates past its bound is refused, and the page goes on working", async () => {
    const huge = { program: "word_copy", files: { "strings/word_copy.cpp": "x\n".repeat(5_000_000) } };
    const hash = fragment(huge);
    if (hash.length > 40000) throw new Error(`the test's link is ${hash.length} characters, not a small one`);
    same(
        await openLink(hash),
        "The link's edit is too large: this page opens edits of at most 4 files of 256 KiB each.",
        "the sentence",
    );
    same(await page.locator("#edited").isHidden(), true, "no edit taken from it");
    // How soon it refuses, and how late its timers fire after, are bench/page_responses.mjs's.
    await page.click("[data-program=chain_assign]");
    same(await status(page), 0, "chain_assign's exit status, run after the link");
});

await check("links: a malformed edit is named in one sentence that stays", async () => {
    for (const [hash, sentence] of [
        [
            fragment({ program: "word_copy", files: { "strings/word_copy.cpp": 42 } }),
            "The link's edit of strings/word_copy.cpp is not text.",
        ],
        [
            fragment({ program: "word_copy", files: { "../etc/passwd": "x" } }),
            'The link\'s edit holds "../etc/passwd", which is not a file of word_copy.',
        ],
        [fragment({ program: "no_such_program", files: {} }), "The link's edit is not of a program of this page."],
        [fragment("not json"), "The link's edit could not be read: it is not an edit this page wrote."],
        ["#edit=AAAA", "The link's edit could not be read: it may have been cut short."],
    ]) {
        same(await openLink(hash), sentence, `the sentence for ${hash.slice(0, 24)}`);
        await page.waitForTimeout(500);
        same(await problemShown(), sentence, "the sentence, half a second later");
    }
});

await check("links: a link to an edit opened in a tab already on the page opens the edit", async () => {
    await open(page, base, "word_table", "off");
    same(await status(page), 0, "word_table's exit status");
    const edit = { program: "word_table", files: { "strings/word_table.cpp": "int main()\n{\n}\n" } };
    await page.evaluate((hash) => {
        location.href = `${location.pathname}${location.search}${hash}`;
    }, fragment(edit));
    await waitFor(
        "the shared edit",
        async () => (await page.locator("#status").getAttribute("data-state")) === "shared",
        30000,
    );
    same(await page.locator("#edited").isHidden(), false, "the program marked as edited");
});

await check(
    "links: an edit too large for the browser's storage is said so, and kept while the page is open",
    async () => {
        await open(page, base, "word_table", "off");
        await status(page);
        await replaceSource(page, `// ${"y".repeat(6 * 1024 * 1024)}\nint main()\n{\n}\n`);
        await waitFor(
            "the sentence",
            async () => /too large for the browser's storage/.test(await problemShown()),
            20000,
        );
        same(await page.locator("#edited").isHidden(), false, "the edited mark");
        same(await page.locator("#reset").isDisabled(), false, "Reset");
        await page.click("#reset");
    },
);

await check("links: the page's policy refuses an inline script added to it", async () => {
    const copy = await browser.newPage();
    try {
        await copy.route("**/index.html*", async (route) => {
            const response = await route.fetch();
            const body = (await response.text()).replace("<body>", "<body><script>window.injected = true;</script>");
            await route.fulfill({ response, body });
        });
        const refused = [];
        copy.on("console", (message) => {
            if (/Content Security Policy/.test(message.text())) refused.push(message.text());
        });
        // Firefox tells its console of the violation, not the page's: the page's own
        // event says it there.
        if (engine === "firefox")
            await copy.addInitScript(() =>
                addEventListener("securitypolicyviolation", (event) =>
                    console.log(`Content Security Policy: ${event.violatedDirective}`),
                ),
            );
        await copy.goto(`${base}/index.html?program=chain_assign`);
        same(await status(copy), 0, "the page's own scripts run");
        same(await copy.evaluate(() => "injected" in window), false, "the added script's effect");
        if (!refused.length) throw new Error("no policy violation was reported");
    } finally {
        await copy.close();
    }
});

await check("links: the page raised no errors", async () => same(errors, [], "page errors"));
await finish();
