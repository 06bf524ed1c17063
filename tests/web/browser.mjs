// What the browser tests share: the site served by `python3 -m http.server` on
// 127.0.0.1, as the README says to serve it, Debian's chromium driven by playwright-core,
// and the ways a person uses the page: opening a program, answering its prompts, reading
// the terminal's screen, editing and running a program.
//
// A test file calls session() for the server and the browser, wraps its checks in
// check(), and calls finish() at the end. Its command line:
//   --site DIR --npm DIR --python PYTHON --out DIR [--only PREFIX], and whatever more
// it reads from `options` (chromium is found on PATH, or named by the environment
// variable CHROMIUM), and --engine chromium|firefox|webkit for the browser that
// session() drives.
import { spawn, execFileSync } from "node:child_process";
import { existsSync, readFileSync } from "node:fs";
import { createRequire } from "node:module";
import path from "node:path";
import { fileURLToPath } from "node:url";

/** @typedef {import("playwright-core").Browser} Browser */
/** @typedef {import("playwright-core").Page} Page */

const here = path.dirname(fileURLToPath(import.meta.url));
export const root = path.resolve(here, "../..");

/** @type {Record<string, string>} */
export const options = {};
for (let i = 2; i < process.argv.length; i += 2) options[process.argv[i].replace(/^--/, "")] = process.argv[i + 1];
const npmRequire = createRequire(path.join(path.resolve(options.npm), "package.json"));
/** @type {typeof import("playwright-core")} */
const { chromium, devices } = npmRequire("playwright-core");
const axeSource = readFileSync(npmRequire.resolve("axe-core/axe.min.js"), "utf8");

export const HAND = "선택하세요 【0…가위／1…바위 / 2…보】 : ";
export const ASK = "문자열을 입력해 주세요 : ";

// The path of chromium: $CHROMIUM, or the first of its usual names on PATH.
export function findChromium() {
    if (process.env.CHROMIUM) return process.env.CHROMIUM;
    for (const folder of (process.env.PATH ?? "").split(path.delimiter))
        for (const name of ["chromium", "chromium-browser", "google-chrome"])
            if (existsSync(path.join(folder, name))) return path.join(folder, name);
    throw new Error("no chromium on PATH; set CHROMIUM to the browser's path");
}

// Serves the site with Python's static server on a free port; resolves to its address.
/** @returns {Promise<{ server: import("node:child_process").ChildProcess, base: string }>} */
export function serve() {
    return new Promise((resolve, reject) => {
        const server = spawn(
            options.python,
            ["-u", "-m", "http.server", "--bind", "127.0.0.1", "--directory", options.site, "0"],
            { stdio: ["ignore", "pipe", "ignore"] },
        );
        server.stdout.on("data", (data) => {
            const found = /port (\d+)/.exec(String(data));
            if (found) resolve({ server, base: `http://127.0.0.1:${found[1]}` });
        });
        server.on("exit", () => reject(new Error("the static server ended")));
    });
}

// A headless chromium; `env` is added to the environment it runs in.
/**
 * @param {Record<string, string>} [env]
 * @returns {Promise<Browser>}
 */
export function launch(env) {
    return chromium.launch({
        executablePath: findChromium(),
        // A collector to call, and exact heap sizes, for measuring the heap.
        args: [
            "--disable-gpu",
            "--disable-background-networking",
            "--disable-component-update",
            "--disable-sync",
            "--no-first-run",
            "--js-flags=--expose-gc",
            "--enable-precise-memory-info",
        ],
        env: env ? { ...process.env, ...env } : undefined,
    });
}

// A phone as Playwright describes it, for Chromium: options for browser.newContext.
/** @param {string} name */
export function phone(name) {
    const { defaultBrowserType, ...profile } = devices[name];
    return profile;
}

// The engine that session() drives: chromium, firefox or webkit.
export const engine = options.engine ?? "chromium";
if (!["chromium", "firefox", "webkit"].includes(engine))
    throw new Error(`--engine ${engine}: the engines are chromium, firefox and webkit`);

// The browser of --engine: chromium, as launch() starts it, or Firefox (firefox.mjs), or
// WebKitGTK (webkit.mjs, an adapter giving the part of playwright's API that the tests
// use).
/** @returns {Promise<Browser>} */
export async function launchEngine() {
    if (engine === "firefox") return (await import("./firefox.mjs")).launchFirefox(npmRequire);
    if (engine === "webkit")
        return /** @type {Browser} */ (/** @type {unknown} */ (await (await import("./webkit.mjs")).launchWebKit()));
    return launch();
}

// Says that the check `name` does not run in this engine, and why: nothing is left out
// in silence.
/**
 * @param {string} name
 * @param {string} reason
 */
export function skip(name, reason) {
    if (!options.only || name.startsWith(options.only)) console.log(`skip ${name} (not in ${engine}: ${reason})`);
}

/** @type {{ server: import("node:child_process").ChildProcess, browser: Browser } | null} */
let running = null; // the session's server and browser

// Serves the site and launches the browser: { base, browser }, until finish(). Its
// pages run without the site's service worker, which would precache the whole site
// while a test times the page, unless `serviceWorkers` is "allow" here or in the
// options of the context or page that needs it; and in English (the locale en-US)
// unless the context or page is given another locale.
/**
 * @param {{ serviceWorkers?: "allow" | "block" }} [settings]
 * @returns {Promise<{ base: string, browser: Browser }>}
 */
export async function session({ serviceWorkers = "block" } = {}) {
    const { server, base } = await serve();
    const browser = await launchEngine();
    const [newContext, newPage] = [browser.newContext.bind(browser), browser.newPage.bind(browser)];
    browser.newContext = (settings = {}) => newContext({ serviceWorkers, locale: "en-US", ...settings });
    browser.newPage = (settings = {}) => newPage({ serviceWorkers, locale: "en-US", ...settings });
    running = { server, browser };
    return { base, browser };
}

// A new page of `browser` at `viewport`, and the errors it raises, collected as they
// come: { page, errors }.
/**
 * @param {Browser} browser
 * @param {{ width: number, height: number }} [viewport]
 * @returns {Promise<{ page: Page, errors: string[] }>}
 */
export async function watchedPage(browser, viewport = { width: 1400, height: 900 }) {
    const page = await browser.newPage({ viewport });
    /** @type {string[]} */
    const errors = [];
    page.on("pageerror", (error) => errors.push(error.message));
    return { page, errors };
}

// Closes the session's browser and server, prints the tally and sets the exit code.
export async function finish() {
    if (running) {
        await running.browser.close();
        running.server.kill();
        running = null;
    }
    // --only with a prefix that no check's name starts with would otherwise pass on nothing.
    if (options.only && !results.length) {
        results.push(false);
        console.log(`FAIL no check's name starts with ${JSON.stringify(options.only)}`);
    }
    const failed = results.filter((ok) => !ok).length;
    console.log(`${results.length - failed} passed, ${failed} failed`);
    process.exitCode = failed ? 1 : 0;
}

// The project's copy of `file`, a path from the repository's root, as text.
/**
 * @param {string} file
 * @returns {string}
 */
export function shipped(file) {
    return readFileSync(path.join(root, file), "utf8");
}

/**
 * A program's main case of the case table: its prompts and the answers typed to each,
 * all that it writes and its exit status.
 * @typedef {{ program: string, name: string, steps: [string, string][], stdout: string, status: number }} Case
 */
// The cases of the case table, as tests/web/export_cases.py gives them.
/** @returns {Case[]} */
export function loadCases() {
    return JSON.parse(execFileSync(options.python, [path.join(here, "export_cases.py")], { encoding: "utf8" }));
}

/** @type {boolean[]} */
export const results = [];
// Runs the check `body` named `name`, reporting how it went; --only PREFIX runs the
// checks whose names start with it.
/**
 * @param {string} name
 * @param {() => Promise<unknown> | unknown} body
 */
export async function check(name, body) {
    if (options.only && !name.startsWith(options.only)) return;
    const started = Date.now();
    try {
        await body();
        results.push(true);
        console.log(`ok   ${name} (${((Date.now() - started) / 1000).toFixed(2)} s)`);
    } catch (error) {
        results.push(false);
        console.log(`FAIL ${name}\n    ${error.message.replaceAll("\n", "\n    ")}`);
    }
}

// Throws, showing both, unless `actual` and `expected` are the same as JSON.
/**
 * @param {unknown} actual
 * @param {unknown} expected
 * @param {string} what
 */
export function same(actual, expected, what) {
    if (JSON.stringify(actual) !== JSON.stringify(expected))
        throw new Error(`${what}\n  expected: ${JSON.stringify(expected)}\n  actual:   ${JSON.stringify(actual)}`);
}

// `value`, which a check needs in order to go on: the check fails, saying that `what`
// is missing, if it is null or undefined.
/**
 * @template T
 * @param {T} value
 * @param {string} what
 * @returns {NonNullable<T>}
 */
export function must(value, what) {
    if (value === null || value === undefined) throw new Error(`no ${what}`);
    return value;
}

// Polls `test` every 50 ms until it gives something true, which it returns; throws
// after `limit` ms, and never sooner than HANG: the limit guards against a hang, and a
// shared, busy machine may take many times the usual time. WebKit, a MiniBrowser of
// several processes and an X server of its own, took over 30 s for a program's first
// output on a loaded machine: it is given three times as long.
export const HANG = engine === "webkit" ? 90000 : 30000;
/**
 * @template T
 * @param {string} what
 * @param {() => Promise<T> | T} test
 * @param {number} [limit]
 * @returns {Promise<NonNullable<T>>}
 */
export async function waitFor(what, test, limit = HANG) {
    const deadline = Date.now() + Math.max(limit, HANG);
    for (;;) {
        const value = await test();
        if (value) return /** @type {NonNullable<T>} */ (value);
        if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
        await new Promise((resolve) => setTimeout(resolve, 50));
    }
}

// The terminal's rows as text, without trailing blanks or trailing empty rows.
/**
 * @param {Page} page
 * @returns {Promise<string[]>}
 */
export async function screen(page) {
    const rows = await page.locator(".xterm-rows > div").allInnerTexts();
    const lines = rows.map((row) => row.replace(/[\s\u00a0]+$/u, ""));
    while (lines.length && lines[lines.length - 1] === "") lines.pop();
    return lines;
}

// Waits until the terminal shows `expected`, as the renderer draws on its next frame.
/**
 * @param {Page} page
 * @param {unknown} expected
 * @param {(rows: string[]) => unknown} [view]
 */
export async function shows(page, expected, view = (rows) => rows) {
    /** @type {unknown} */
    let last = [];
    try {
        await waitFor(
            "the terminal's text",
            async () => {
                last = view(await screen(page));
                return JSON.stringify(last) === JSON.stringify(expected);
            },
            3000,
        );
    } catch {
        same(last, expected, "the terminal's text");
    }
}

// The exit status once the program has ended, or "stopped" or "failed"; `limit` ms at
// most (an edited program is compiled first).
/**
 * @param {Page} page
 * @param {number} [limit]
 * @returns {Promise<number | string>}
 */
export async function status(page, limit = 10000) {
    const { end } = await waitFor(
        "the program to end",
        async () => {
            const state = await page.locator("#status").getAttribute("data-state");
            if (state === "exited") return { end: Number(await page.locator("#status").getAttribute("data-status")) };
            if (state === "stopped" || state === "failed") return { end: /** @type {number | string} */ (state) };
            return null;
        },
        limit,
    );
    return end;
}

// Opens `program` in the page, in the memory view's `mode` if given (else its default).
/**
 * @param {Page} page
 * @param {string} base
 * @param {string} program
 * @param {string} [mode]
 */
export async function open(page, base, program, mode) {
    asked.delete(page);
    await page.goto(`${base}/index.html?program=${program}${mode ? `&mode=${mode}` : ""}`);
    await waitFor(
        "the program to start",
        async () => (await page.locator("#status").getAttribute("data-state")) !== null,
    );
}

// Waits until the screen ends with `prompt` (the program waits there), shown once more
// than at the last answer to it since the program was opened, then types.
/** @type {WeakMap<Page, Map<string, number>>} */
export const asked = new WeakMap(); // page -> prompt -> times answered
/**
 * @param {Page} page
 * @param {string} prompt
 * @param {string} typed
 */
export async function answer(page, prompt, typed) {
    const times = asked.get(page) ?? new Map();
    asked.set(page, times);
    const wanted = (times.get(prompt) ?? 0) + 1;
    const text = prompt.trimEnd();
    await waitFor(`the prompt ${JSON.stringify(prompt)}`, async () => {
        const shown = (await screen(page)).join("\n");
        return shown.endsWith(text) && shown.split(text).length - 1 >= wanted;
    });
    times.set(prompt, wanted);
    await page.keyboard.type(typed);
}

// Runs the program again with the Run button, on a cleared terminal.
/** @param {Page} page */
export async function rerun(page) {
    asked.delete(page);
    await page.click("#run");
}

// Puts `text` in place of the first file of the program shown, as a paste would,
// opening the editor if it is not open.
/**
 * @param {Page} page
 * @param {string} text
 */
export async function replaceSource(page, text) {
    await page.click("#file-0");
    if ((await page.locator("#edit").getAttribute("aria-pressed")) !== "true") await page.click("#edit");
    await page.locator(".cm-content").click();
    await page.keyboard.press("Control+a");
    // Playwright's insertText in Firefox edits the DOM in the browser's stead, which
    // leaves CodeMirror an empty first line where a selection of several lines was: the
    // selection goes by a key first, as a person would take it away.
    if (engine === "firefox") await page.keyboard.press("Delete");
    await page.keyboard.insertText(text);
}

// A guard against a hang for a wait that an edit's build is part of: several times the
// longest build seen (WebKit's, with asyncify, on two busy cores: over two minutes).
export const COMPILE_GUARD = 600000;

// Waits while an edited program is compiled, until it runs.
/** @param {Page} page */
export function compiled(page) {
    asked.delete(page);
    return waitFor(
        "the edited program to run",
        async () => (await page.locator("#status").getAttribute("data-state")) !== "compiling",
        COMPILE_GUARD,
    );
}

// Compiles and runs the edited program with the Run button: its end, as status() gives
// it, and the ms from the click to that end.
/** @param {Page} page */
export async function runEdited(page) {
    asked.delete(page);
    const clicked = Date.now();
    await page.click("#run");
    const end = await status(page, COMPILE_GUARD);
    return { end, took: Date.now() - clicked };
}

// Runs `act` (a click or a key) and returns the ms from the page's receiving that input
// to its status line saying `state` (and `status`, if given), as the page itself times it.
/**
 * @param {Page} page
 * @param {() => Promise<unknown>} act
 * @param {string} state
 * @param {string} [status]
 * @returns {Promise<number>}
 */
export async function takesEffect(page, act, state, status) {
    // The page's window, with the time of the input kept on it.
    /** @typedef {typeof window & { lastInput: number | null }} Timed */
    await page.evaluate(() => {
        const timed = /** @type {Timed} */ (window);
        timed.lastInput = null;
        for (const type of ["pointerdown", "keydown"])
            addEventListener(
                type,
                () => {
                    timed.lastInput = performance.now();
                },
                { capture: true, once: true },
            );
    });
    await act();
    const handle = await page.waitForFunction(
        ([state, status]) => {
            const { lastInput } = /** @type {Timed} */ (window);
            const line = /** @type {HTMLElement} */ (document.getElementById("status"));
            return (
                lastInput !== null &&
                line.dataset.state === state &&
                // none asked comes to WebKit's page as null, through JSON
                (!status || line.dataset.status === status) &&
                performance.now() - lastInput
            );
        },
        [state, status],
        { polling: "raf", timeout: HANG },
    );
    return Math.round(Number(await handle.jsonValue())); // the wait ends on a time, not on false
}

// The focused element's id, else its program, else its class.
/** @param {Page} page */
export async function focused(page) {
    return page.evaluate(() => {
        const element = /** @type {HTMLElement | null} */ (document.activeElement);
        return element && (element.id || element.dataset.program || element.className);
    });
}

// Counts axe-core's violations on the page as it stands.
/**
 * @param {Page} page
 * @returns {Promise<string[]>}
 */
export async function violations(page) {
    /** @typedef {{ id: string, nodes: { target: string[] }[] }} Violation */
    await page.evaluate(axeSource);
    const found = await page.evaluate(
        async () =>
            (
                await /** @type {typeof window & { axe: { run(): Promise<{ violations: Violation[] }> } }} */ (
                    window
                ).axe.run()
            ).violations,
    );
    return found.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(" ")).join(", ")}`);
}

// The memory view as a learner steps it on `page`: `stepShown()`, the "step N of M"
// line; `running()`, whether the program runs; `next()`, Alt+N, waiting for the step
// shown to change or the program to end.
/** @param {Page} page */
export function stepper(page) {
    const stepShown = () => page.locator("#step").innerText();
    const running = async () => (await page.locator("#status").getAttribute("data-state")) === "running";
    const next = async () => {
        const before = await stepShown();
        await page.keyboard.press("Alt+N");
        await waitFor(`a step after ${before}`, async () => (await stepShown()) !== before || !(await running()), 3000);
    };
    return { stepShown, running, next };
}

// How much later than asked `count` timers of `every` ms fired in the page, one after
// another, in ms, smallest first.
/**
 * @param {Page} page
 * @param {number} every
 * @param {number} count
 * @returns {Promise<number[]>}
 */
export function timerDelays(page, every, count) {
    return page.evaluate(
        ([every, count]) =>
            new Promise((resolve) => {
                /** @type {number[]} */
                const delays = [];
                let expected = performance.now() + every;
                const tick = () => {
                    delays.push(performance.now() - expected);
                    expected = performance.now() + every;
                    if (delays.length < count) setTimeout(tick, every);
                    else resolve(delays.sort((a, b) => a - b));
                };
                setTimeout(tick, every);
            }),
        [every, count],
    );
}
