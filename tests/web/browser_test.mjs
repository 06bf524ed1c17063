// The page in a real browser: Debian's chromium, headless, driven by playwright-core
// as a person would use it, typing into the terminal and reading the screen. The site
// is served by `python3 -m http.server` on 127.0.0.1, as the README says to serve it.
//
// Usage: node browser_test.mjs --site DIR --npm DIR --python PYTHON --out DIR
// (chromium is found on PATH, or named by the environment variable CHROMIUM)
import { spawn, execFileSync } from "node:child_process";
import { existsSync } from "node:fs";
import { createRequire } from "node:module";
import path from "node:path";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
const options = {};
for (let i = 2; i < process.argv.length; i += 2)
    options[process.argv[i].replace(/^--/, "")] = process.argv[i + 1];
const { chromium } = createRequire(path.join(options.npm, "package.json"))("playwright-core");

function findChromium() {
    if (process.env.CHROMIUM)
        return process.env.CHROMIUM;
    for (const folder of (process.env.PATH ?? "").split(path.delimiter))
        for (const name of ["chromium", "chromium-browser", "google-chrome"])
            if (existsSync(path.join(folder, name)))
                return path.join(folder, name);
    throw new Error("no chromium on PATH; set CHROMIUM to the browser's path");
}

// Serves the site with Python's static server on a free port; resolves to its address.
function serve() {
    return new Promise((resolve, reject) => {
        const server = spawn(options.python, ["-u", "-m", "http.server", "--bind", "127.0.0.1",
                                              "--directory", options.site, "0"],
                             { stdio: ["ignore", "pipe", "ignore"] });
        server.stdout.on("data", (data) => {
            const found = /port (\d+)/.exec(String(data));
            if (found)
                resolve({ server, base: `http://127.0.0.1:${found[1]}` });
        });
        server.on("exit", () => reject(new Error("the static server ended")));
    });
}

// The terminal's rows as text, without trailing blanks or trailing empty rows.
async function screen(page) {
    const rows = await page.locator(".xterm-rows > div").allInnerTexts();
    const lines = rows.map((row) => row.replace(/[\s\u00a0]+$/u, ""));
    while (lines.length && lines[lines.length - 1] === "")
        lines.pop();
    return lines;
}

async function waitFor(what, test, limit = 10000) {
    const deadline = Date.now() + limit;
    for (;;) {
        const value = await test();
        if (value)
            return value;
        if (Date.now() > deadline)
            throw new Error(`timed out waiting for ${what}`);
        await new Promise((resolve) => setTimeout(resolve, 50));
    }
}

// The exit status once the program has ended, or "stopped" or "failed".
async function status(page) {
    const { end } = await waitFor("the program to end", async () => {
        const state = await page.locator("#status").getAttribute("data-state");
        if (state === "exited")
            return { end: Number(await page.locator("#status").getAttribute("data-status")) };
        if (state === "stopped" || state === "failed")
            return { end: state };
        return null;
    });
    return end;
}

async function open(page, base, program) {
    await page.goto(`${base}/index.html?program=${program}`);
    await waitFor("the program to start", async () =>
        (await page.locator("#status").getAttribute("data-state")) !== null);
}

// Waits until the screen ends with `prompt` (the program waits there), then types.
async function answer(page, prompt, typed) {
    await waitFor(`the prompt ${JSON.stringify(prompt)}`, async () =>
        (await screen(page)).join("\n").endsWith(prompt.trimEnd()));
    await page.keyboard.type(typed);
}

// What the terminal shows for a case: the output, with each typed answer echoed after
// its prompt; alerts make no mark.
function expectedScreen(testCase) {
    let text = testCase.stdout;
    let at = 0;
    for (const [prompt, typed] of testCase.steps) {
        at = text.indexOf(prompt, at) + prompt.length;
        text = text.slice(0, at) + typed + text.slice(at);
        at += typed.length;
    }
    const lines = text.replaceAll("\x07", "").split("\n").map((line) => line.trimEnd());
    while (lines.length && lines[lines.length - 1] === "")
        lines.pop();
    return lines;
}

const HAND = "선택하세요 【0…가위／1…바위 / 2…보】 : ";
const ASK = "문자열을 입력해 주세요 : ";

const results = [];
async function check(name, body) {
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

// Waits until the terminal shows `expected`, as the renderer draws on its next frame.
async function shows(page, expected) {
    let last = [];
    try {
        await waitFor("the terminal's text", async () => {
            last = await screen(page);
            return JSON.stringify(last) === JSON.stringify(expected);
        }, 3000);
    } catch {
        same(last, expected, "the terminal's text");
    }
}

function same(actual, expected, what) {
    if (JSON.stringify(actual) !== JSON.stringify(expected))
        throw new Error(`${what}\n  expected: ${JSON.stringify(expected)}\n  actual:   ${JSON.stringify(actual)}`);
}

const cases = JSON.parse(execFileSync(options.python, [path.join(here, "export_cases.py")], { encoding: "utf8" }));
const { server, base } = await serve();
const browser = await chromium.launch({
    executablePath: findChromium(),
    args: ["--disable-gpu", "--disable-background-networking", "--disable-component-update",
           "--disable-sync", "--no-first-run"],
});
try {
    const page = await browser.newPage({ viewport: { width: 1400, height: 900 } });
    const errors = [];
    page.on("pageerror", (error) => errors.push(error.message));

    for (const testCase of cases) {
        await check(`${testCase.program}: ${testCase.name}, typed in the page`, async () => {
            await open(page, base, testCase.program);
            for (const [prompt, typed] of testCase.steps)
                await answer(page, prompt, typed.replace(/\n$/, "\r"));
            same(await status(page), testCase.status, "exit status");
            await shows(page, expectedScreen(testCase));
        });
    }

    await check("hand_choice: a bad answer is asked again", async () => {
        await open(page, base, "hand_choice");
        await answer(page, HAND, "rock\r");
        await answer(page, HAND, "7\r");
        await answer(page, HAND, "2\r");
        same(await status(page), 0, "exit status");
        await shows(page, [HAND + "rock", HAND + "7", HAND + "2", "당신은 보를 골랐습니다."]);
    });

    await check("case_convert: Backspace takes back a whole Korean character", async () => {
        await open(page, base, "case_convert");
        await answer(page, ASK, "한글");
        await page.keyboard.press("Backspace");
        await page.keyboard.type("b");
        await page.keyboard.press("Enter");
        same(await status(page), 0, "exit status");
        await shows(page, [ASK + "한b", "대문자 : 한B", "소문자 : 한b"]);
    });

    await check("array_copy: Ctrl-D at the start of a line ends the input, status 1", async () => {
        await open(page, base, "array_copy");
        await answer(page, "v1[0] : ", "5\r");
        await answer(page, "v1[1] : ", "");
        await page.keyboard.press("Control+d");
        same(await status(page), 1, "exit status");
        await shows(page, ["v1[0] : 5", "v1[1] :"]);
    });

    await check("string_to_int: Ctrl-D in a line sends it without a line feed", async () => {
        await open(page, base, "string_to_int");
        await answer(page, ASK, "42");
        await page.keyboard.press("Control+d");
        await page.keyboard.press("Control+d");
        same(await status(page), 0, "exit status");
        await shows(page, [ASK + "42정수로 변환하면 42입니다."]);
    });

    await check("alert_repeat: each alert is counted and flashed", async () => {
        await open(page, base, "alert_repeat");
        await answer(page, "경보를 출력하는 횟수 : ", "3\r");
        same(await status(page), 0, "exit status");
        await waitFor("three alerts", async () =>
            (await page.locator("#alerts").getAttribute("data-count")) === "3");
    });

    await check("float_step: streams while the page answers, and Stop ends it", async () => {
        await open(page, base, "float_step");
        const lines = await waitFor("lines to stream", async () => {
            const shown = await screen(page);
            return shown.length >= 20 ? shown : null;
        });
        for (const line of lines.slice(0, -1))  // the last may be half written
            if (!/^x = \d+\.\d{6}$/.test(line))
                throw new Error(`not a line of float_step: ${JSON.stringify(line)}`);
        let slowest = 0;
        for (let i = 0; i < 20; i++) {
            const took = await page.evaluate(() => new Promise((resolve) => {
                const started = performance.now();
                setTimeout(() => resolve(performance.now() - started), 0);
            }));
            slowest = Math.max(slowest, took);
            await new Promise((resolve) => setTimeout(resolve, 100));
        }
        if (slowest > 300)
            throw new Error(`a timer waited ${slowest.toFixed(0)} ms while float_step ran`);
        const later = await screen(page);
        if (JSON.stringify(later) === JSON.stringify(lines))
            throw new Error("the lines did not move on");
        await page.screenshot({ path: path.join(options.out, "float_step.png") });
        const clicked = Date.now();
        await page.click("#stop");
        same(await status(page), "stopped", "the run's end");
        if (Date.now() - clicked > 2000)
            throw new Error(`Stop took ${Date.now() - clicked} ms`);
        same(await page.locator("#status").innerText(), "float_step was stopped", "the status line");
    });

    await check("hand_choice: Ctrl-C stops the program, and Run starts it again", async () => {
        await open(page, base, "hand_choice");
        await answer(page, HAND, "");
        await page.keyboard.press("Control+c");
        same(await status(page), "stopped", "the run's end");
        await page.click("#run");
        await answer(page, HAND, "0\r");
        same(await status(page), 0, "exit status");
        await page.screenshot({ path: path.join(options.out, "page.png") });
    });

    await check("the page raised no errors", async () => same(errors, [], "page errors"));
} finally {
    await browser.close();
    server.kill();
}
const failed = results.filter((ok) => !ok).length;
console.log(`${results.length - failed} passed, ${failed} failed`);
process.exitCode = failed ? 1 : 0;
