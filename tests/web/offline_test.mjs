// The site offline and updated, as a person meets it: the first visit and its first
// Edit keep the page and its compiler; offline, the page opens, runs a program, and an
// edit compiles and runs; the next visit fetches nothing of the compiler; a new build
// of the site is offered on a line of its own, whose button loads it; a browser that
// gives the site too little room to keep the compiler has the page say so.
//
// The site is served from a copy, by a server of this test's own, so that the test can
// count what reaches it, stop it answering (offline) and put a new build in its place.
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import {
    COMPILE_GUARD,
    answer,
    check,
    compiled,
    finish,
    engine,
    focused,
    launchEngine,
    open,
    options,
    replaceSource,
    same,
    screen,
    shipped,
    shows,
    skip,
    status,
    violations,
    waitFor,
} from "./browser.mjs";

const PROMPT = "복사할 문자열 : ";
const COMPILER = /^\/vendor\/(?:clang|binaryen|modules)\//;
/** @type {Record<string, string>} */
const TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript",
    ".css": "text/css",
    ".json": "application/json",
    ".wasm": "application/wasm",
    ".woff2": "font/woff2",
    ".tar": "application/x-tar",
};

const site = mkdtempSync(path.join(os.tmpdir(), "offline-site-"));
cpSync(options.site, site, { recursive: true });

// The copy of the site over HTTP: `seen` holds the paths (with their queries) that
// reached it, and while `down` it drops every connection, as a network that is gone.
/** @type {{ seen: string[], down: boolean }} */
const served = { seen: [], down: false };
const server = http.createServer((request, response) => {
    if (served.down) {
        request.socket.destroy();
        return;
    }
    const url = new URL(request.url ?? "/", "http://localhost");
    served.seen.push(`${request.method} ${url.pathname}${url.search}`);
    const file = path.join(site, decodeURIComponent(url.pathname).replace(/\/$/, "/index.html"));
    let body;
    try {
        body = readFileSync(file);
    } catch {
        response.writeHead(404).end();
        return;
    }
    response.writeHead(200, {
        "Content-Type": TYPES[path.extname(file)] ?? "text/plain; charset=utf-8",
        "Content-Length": body.length,
        "Cache-Control": "no-cache",
    });
    response.end(request.method === "HEAD" ? undefined : body);
});
await new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(undefined)));
const base = `http://127.0.0.1:${/** @type {import("node:net").AddressInfo} */ (server.address()).port}`;

const browser = await launchEngine();
const context = await browser.newContext({ viewport: { width: 1400, height: 900 } });
/** @typedef {import("./browser.mjs").Page} Page */
/** @type {string[]} */
const errors = [];
const watch = (/** @type {Page} */ page) => page.on("pageerror", (error) => errors.push(error.message));
let page = await context.newPage();
watch(page);

// The names of the site's caches, as the page sees them.
const cacheNames = (/** @type {Page} */ on) => on.evaluate(() => caches.keys());

// Opens the editor on the program shown and waits until the compiler is ready.
/** @param {Page} on */
async function openEditor(on) {
    await on.click("#file-0");
    await on.click("#edit");
    await waitFor(
        "the compiler",
        async () => (await on.locator("#loading").isHidden()) && (await on.locator(".cm-content").count()) === 1,
        COMPILE_GUARD,
    );
}

// word_copy edited to say `done` once it has copied: compiled, run with "hi", and its
// screen checked.
/**
 * @param {Page} on
 * @param {string} done
 */
async function runEdit(on, done) {
    await replaceSource(on, shipped("strings/word_copy.cpp").replace("복사했습니다.", done));
    await on.click("#run");
    await compiled(on);
    await answer(on, PROMPT, "hi\r");
    same(await status(on), 0, `exit status of the edit saying ${done}`);
    await shows(on, ['str = "ABC"', `${PROMPT}hi`, done, 'str = "hi"']);
}

try {
    await check("first visit: the worker takes the page; the first Edit keeps the whole compiler", async () => {
        await open(page, base, "word_copy", "off");
        await waitFor(
            "the service worker to control the page",
            () => page.evaluate(() => navigator.serviceWorker.controller !== null),
            COMPILE_GUARD,
        );
        same(
            served.seen.filter((seen) => COMPILER.test(seen.split(" ")[1])),
            [],
            "compiler files fetched before Edit",
        );
        await answer(page, PROMPT, "x\r");
        same(await status(page), 0, "word_copy's exit status");
        await openEditor(page);
        await runEdit(page, "copied once");
        /** @type {{ build: string, files: string[] }} */
        const { build, files } = JSON.parse(readFileSync(path.join(site, "files.json"), "utf8"));
        same(await cacheNames(page), [`fixed-data-console-${build}`], "the caches");
        // binaryen.js and the rest come once the page has had what it needed at once.
        const compiler = files.filter((file) => COMPILER.test(`/${file}`));
        await waitFor(
            "every compiler file kept",
            () =>
                page.evaluate(async (wanted) => {
                    const cache = await caches.open((await caches.keys())[0]);
                    return (await Promise.all(wanted.map((file) => cache.match(file)))).every(Boolean);
                }, compiler),
            COMPILE_GUARD,
        );
    });

    await check("offline: the page opens and runs a program; Edit compiles and runs an edit", async () => {
        served.down = true;
        await context.setOffline(true);
        try {
            await page.reload();
            await waitFor(
                "the program to start",
                async () => (await page.locator("#status").getAttribute("data-state")) !== null,
            );
            // The edit of the visit before is kept, and built from the cached compiler.
            await compiled(page);
            await answer(page, PROMPT, "ok\r");
            same(await status(page), 0, "exit status of the kept edit");
            await page.click("#reset");
            const other = await context.newPage();
            watch(other);
            await open(other, base, "height_sort", "off");
            same(await status(other), 0, "height_sort's exit status");
            same((await screen(other)).includes("키순으로 정렬했습니다."), true, "height_sort's last line");
            await other.close();
            await open(page, base, "word_copy", "off");
            await answer(page, PROMPT, "x\r");
            same(await status(page), 0, "word_copy's exit status");
            await openEditor(page);
            await runEdit(page, "copied offline");
            same(await page.locator("#problem").isHidden(), true, "no problem shown");
            await page.click("#reset");
        } finally {
            served.down = false;
            await context.setOffline(false);
        }
    });

    await check("next visit: the page and its compiler all come from the cache", async () => {
        await page.close();
        served.seen = [];
        page = await context.newPage();
        watch(page);
        await open(page, base, "word_copy", "off");
        await answer(page, PROMPT, "x\r");
        await status(page);
        await openEditor(page);
        await runEdit(page, "copied again");
        await page.click("#reset");
        const keys = await page.evaluate(async () =>
            (await (await caches.open((await caches.keys())[0])).keys()).map((request) => request.url),
        );
        same(
            keys.filter((url) => url.includes("?")),
            [],
            "cache entries kept per query",
        );
        // Only the list of files, to hear of a new build, and the worker's own check.
        same(
            served.seen.filter((seen) => !/^GET \/(?:files\.json|sw\.js\?build=\w+)$/.test(seen)),
            [],
            "what reached the server",
        );
    });

    await check("a new build: the update line and its button load it; the old cache goes", async () => {
        const listing = JSON.parse(readFileSync(path.join(site, "files.json"), "utf8"));
        const old = listing.build;
        const html = readFileSync(path.join(site, "index.html"), "utf8");
        writeFileSync(path.join(site, "index.html"), html.replace("<html ", '<html data-build="next" '));
        listing.build = [...old].reverse().join("");
        writeFileSync(path.join(site, "files.json"), JSON.stringify(listing));
        await open(page, base, "word_copy", "off");
        const line = page.locator("#update");
        await waitFor("the update line", () => line.isVisible(), 60000);
        same(await line.innerText(), "A new version of this site is ready. Load the new version", "the update line");
        same(await page.getByRole("button", { name: "Load the new version" }).count(), 1, "its button, by name");
        same(await violations(page), [], "axe-core's violations with the update line");
        const shown = () => page.evaluate(() => document.documentElement.dataset.build ?? "first");
        same(await shown(), "first", "the build shown while the new one waits");
        // A person reaches the button with Tab from the heading above it, and presses Enter.
        await page.click("h1");
        await page.keyboard.press("Tab");
        same(await focused(page), "update-now", "the focus after Tab from the heading");
        await Promise.all([page.waitForEvent("load"), page.keyboard.press("Enter")]);
        await waitFor("the new build's page", async () => (await shown()) === "next", 10000);
        same(await cacheNames(page), [`fixed-data-console-${listing.build}`], "the caches after the update");
        same(
            await page.evaluate(() =>
                new URL(navigator.serviceWorker.controller?.scriptURL ?? "").searchParams.get("build"),
            ),
            listing.build,
            "the build of the worker that serves the page",
        );
        same(await line.isHidden(), true, "the update line after the update");
    });

    // A browser that gives the site little room keeps the page but not the compiler's
    // 100 MiB: the page says so, and why, rather than failing offline unsaid. Only
    // Chromium's DevTools protocol sets a site's quota; elsewhere the check says so.
    const quotaCheck =
        engine === "chromium"
            ? check
            : (/** @type {string} */ name) => skip(name, "only Chromium's DevTools protocol sets a site's quota");
    await quotaCheck("a small quota: the page says that the compiler cannot be kept offline, and why", async () => {
        const small = await browser.newContext({ viewport: { width: 1400, height: 900 } });
        try {
            const on = await small.newPage();
            watch(on);
            const devtools = await small.newCDPSession(on);
            await devtools.send("Storage.overrideQuotaForOrigin", { origin: base, quotaSize: 16 * 2 ** 20 });
            await open(on, base, "word_copy", "off");
            await waitFor(
                "the service worker to control the page",
                () => on.evaluate(() => navigator.serviceWorker.controller !== null),
                COMPILE_GUARD,
            );
            same(await on.locator("#unkept").isHidden(), true, "the line before Edit");
            await openEditor(on);
            await waitFor("the line that says so", () => on.locator("#unkept").isVisible(), 60000);
            same(
                await on.locator("#unkept").innerText(),
                "The compiler cannot be kept for offline use (the browser's storage for this site is full): " +
                    "an edit compiles only while the network works.",
                "the line",
            );
        } finally {
            await small.close();
        }
    });

    await check("the page raised no errors", async () => same(errors, [], "page errors"));
} finally {
    await browser.close();
    server.close();
    rmSync(site, { recursive: true, force: true });
    await finish();
}
