// The page in a real browser: Debian's chromium, headless, driven by playwright-core
// as a person would use it, typing into the terminal and reading the screen (the shared
// ways of doing so are in browser.mjs).
//
// Usage: node browser_test.mjs --site DIR --npm DIR --python PYTHON --probe WASM --out DIR
//        [--only PREFIX]
// (chromium is found on PATH, or named by the environment variable CHROMIUM; WASM is the
// probe that tells whether standard output is a terminal in the page)
import { existsSync, mkdirSync, readFileSync, statSync, writeFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import {
    ASK,
    HAND,
    answer,
    asked,
    check,
    engine,
    finish,
    focused,
    launch,
    loadCases,
    must,
    open,
    options,
    phone,
    rerun,
    same,
    screen,
    session,
    shipped,
    skip,
    shows,
    status,
    takesEffect,
    timerDelays,
    violations,
    waitFor,
    watchedPage,
} from "./browser.mjs";

/** @typedef {import("./browser.mjs").Page} Page */

const here = path.dirname(fileURLToPath(import.meta.url));

// What the terminal shows for a case: the output, with each typed answer echoed after
// its prompt; alerts make no mark.
/** @param {import("./browser.mjs").Case} testCase */
function expectedScreen(testCase) {
    let text = testCase.stdout;
    let at = 0;
    for (const [prompt, typed] of testCase.steps) {
        at = text.indexOf(prompt, at) + prompt.length;
        text = text.slice(0, at) + typed + text.slice(at);
        at += typed.length;
    }
    const lines = text
        .replaceAll("\x07", "")
        .split("\n")
        .map((line) => line.trimEnd());
    while (lines.length && lines[lines.length - 1] === "") lines.pop();
    return lines;
}

// Ink and a fingerprint of each cell box [column, row, width] of the terminal's screen,
// read from a screenshot: a glyph drawn as a box looks the same for every character.
/**
 * @param {Page} page
 * @param {[number, number, number][]} boxes
 * @returns {Promise<number[][]>}
 */
async function cells(page, boxes) {
    const screenBox = page.locator(".xterm-screen");
    const png = (await screenBox.screenshot()).toString("base64");
    const size = await page
        .locator("#terminal")
        .evaluate((/** @type {HTMLElement} */ box) => [Number(box.dataset.cols), Number(box.dataset.rows)]);
    return page.evaluate(
        async ({ png, boxes, size }) => {
            const image = new Image();
            image.src = `data:image/png;base64,${png}`;
            await image.decode();
            const canvas = document.createElement("canvas");
            canvas.width = image.width;
            canvas.height = image.height;
            const context = canvas.getContext("2d");
            if (!context) throw new Error("no 2d context to read the screenshot by");
            context.drawImage(image, 0, 0);
            const cellWidth = image.width / size[0];
            const cellHeight = image.height / size[1];
            return boxes.map(([col, row, width]) => {
                const data = context.getImageData(
                    Math.round(col * cellWidth),
                    Math.round(row * cellHeight),
                    Math.round(width * cellWidth),
                    Math.round(cellHeight),
                ).data;
                const ink = [];
                for (let i = 0; i < data.length; i += 4) ink.push(Math.max(data[i], data[i + 1], data[i + 2]));
                return ink;
            });
        },
        { png, boxes, size },
    );
}

/** @param {number[]} pixels */
function inkOf(pixels) {
    return pixels.reduce((sum, value) => sum + value, 0);
}

/**
 * @param {number[]} a
 * @param {number[]} b
 */
function difference(a, b) {
    let sum = 0;
    for (let i = 0; i < Math.min(a.length, b.length); i++) sum += Math.abs(a[i] - b[i]);
    return sum;
}

// Runs the terminal probe in the page's WASI: what it wrote before it asked for input.
/** @param {Page} page */
async function probeTerminal(page) {
    return page.evaluate(async () => {
        const wasi = "./run/wasi.js"; // the page's own, by the page's address
        const { runProgram } = /** @type {typeof import("../../web/run/wasi.js")} */ (await import(wasi));
        const module = await WebAssembly.compileStreaming(fetch("tty_probe.wasm"));
        /** @type {string[]} */
        const events = [];
        /** @type {(bytes: Uint8Array) => void} */
        let release = () => {};
        const result = runProgram(module, {
            write: (bytes) => {
                events.push(`write ${new TextDecoder().decode(bytes)}`);
            },
            readNow: () => null,
            read: () => {
                events.push("read");
                return new Promise((resolve) => {
                    release = resolve;
                });
            },
            stopped: () => false,
        });
        await new Promise((resolve) => setTimeout(resolve, 100));
        release(new Uint8Array([10]));
        const end = await result;
        return { events, status: "status" in end ? end.status : null };
    });
}

// A 1 MB paste on `page`: how many times a timer of 10 ms fired in the 1.5 s from just
// before it, which a paste that held the page that long would leave at one or none.
/**
 * @param {Page} page
 * @param {string} text
 */
async function pasteWatched(page, text) {
    // The clipboard's data is made in a task of its own, before the watching starts.
    await page.evaluate((text) => {
        const pasted = new DataTransfer();
        pasted.setData("text/plain", text);
        /** @type {typeof window & { pasted: DataTransfer }} */ (window).pasted = pasted;
    }, text);
    return page.evaluate(async () => {
        let fired = 0;
        const timer = setInterval(() => fired++, 10);
        const until = performance.now() + 1500;
        const area = document.querySelector(".xterm-helper-textarea");
        if (!area) throw new Error("no terminal to paste into");
        const clipboardData = /** @type {typeof window & { pasted: DataTransfer }} */ (window).pasted;
        area.dispatchEvent(new ClipboardEvent("paste", { clipboardData, bubbles: true, cancelable: true }));
        await new Promise((resolve) => setTimeout(resolve, until - performance.now()));
        clearInterval(timer);
        return fired;
    });
}

// Waits, after a stop, until the screen stays the same for a while: a program still
// writing would keep it changing until the wait gave up.
/** @param {Page} page */
async function writesNothingMore(page) {
    /** @type {string | null} */
    let before = null;
    await waitFor("the screen to stop changing", async () => {
        const now = JSON.stringify(await screen(page));
        const same = now === before;
        before = now;
        await page.waitForTimeout(300);
        return same;
    });
}

const cases = loadCases();
const { base, browser } = await session();
try {
    const { page, errors } = await watchedPage(browser);

    for (const testCase of cases) {
        await check(`${testCase.program}: ${testCase.name}, typed in the page`, async () => {
            await open(page, base, testCase.program);
            for (const [prompt, typed] of testCase.steps) await answer(page, prompt, typed.replace(/\n$/, "\r"));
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
        await waitFor("three alerts", async () => (await page.locator("#alerts").getAttribute("data-count")) === "3");
    });

    await check("float_step: streams while the page answers, and Stop ends it", async () => {
        await open(page, base, "float_step", "off");
        const lines = await waitFor("lines to stream", async () => {
            const shown = await screen(page);
            return shown.length >= 20 ? shown : null;
        });
        for (const line of lines.slice(0, -1))
            // the last may be half written
            if (!/^x = \d+\.\d{6}$/.test(line)) throw new Error(`not a line of float_step: ${JSON.stringify(line)}`);
        // While it streams, a timer set on the page fires, time after time; the lines
        // move on; and the page keeps a bounded part of what it shows: the log its last
        // lines, and the heap, collected round after round, does not rise in every
        // round as it would if each line were kept. (How fast, and how late the timer,
        // is bench/page.mjs's.)
        const shownX = async () => Number(/x = (\d+\.\d+)/.exec((await screen(page)).slice(-2)[0])?.[1] ?? NaN);
        const x0 = await shownX();
        await timerDelays(page, 100, 20); // resolves once the twentieth has fired
        // A collector to call and exact heap sizes are chromium's alone, by its flags.
        const weighed = engine === "chromium";
        if (!weighed)
            skip(
                "float_step: streams while the page answers: its heap, collected round after round",
                "no collector to call, no heap's size",
            );
        /** @type {number[]} */
        const heaps = [];
        for (let round = 0; round < 8; round++) {
            if (weighed)
                heaps.push(
                    await page.evaluate(() => {
                        const { gc } = window;
                        if (!gc) throw new Error("no collector to call: chromium's --js-flags=--expose-gc");
                        gc();
                        // chromium's own, which TypeScript's lib has not
                        return /** @type {Performance & { memory: { usedJSHeapSize: number } }} */ (performance).memory
                            .usedJSHeapSize;
                    }),
                );
            await page.waitForTimeout(400);
        }
        if (!((await shownX()) > x0)) throw new Error(`the lines did not move on from x = ${x0}`);
        if (weighed && heaps.every((heap, i) => i === 0 || heap > heaps[i - 1]))
            throw new Error(
                `the heap rose in every round: ${heaps.map((heap) => (heap / 2 ** 20).toFixed(1)).join(", ")} MiB`,
            );
        const kept = Number(
            must(/const LOG_LINES = (\d+)/.exec(shipped("web/ui/terminal.js")), "LOG_LINES in terminal.js")[1],
        );
        const logged = await page.locator("#log > *").count();
        if (logged > kept) throw new Error(`the log holds ${logged} lines`);
        await page.screenshot({ path: path.join(options.out, "float_step.png") });
        await page.click("#stop");
        same(await status(page), "stopped", "the run's end");
        await writesNothingMore(page);
        same(await page.locator("#status").innerText(), "float_step was stopped", "the status line");
    });

    await check("hand_choice: Ctrl-C stops the program, and Run starts it again", async () => {
        await open(page, base, "hand_choice");
        await answer(page, HAND, "");
        await page.keyboard.press("Control+c");
        same(await status(page), "stopped", "the run's end");
        await rerun(page);
        await answer(page, HAND, "0\r");
        same(await status(page), 0, "exit status");
        await page.screenshot({ path: path.join(options.out, "page.png") });
    });

    await check("keyboard alone: Tab to a program, run it, answer, Tab out of the terminal", async () => {
        await page.goto(`${base}/index.html`);
        for (let i = 0; i < 40 && (await focused(page)) !== "case_convert"; i++) await page.keyboard.press("Tab");
        same(await focused(page), "case_convert", "the focused link");
        await page.keyboard.press("Enter");
        await answer(page, ASK, "ab");
        same(await focused(page), "xterm-helper-textarea", "focus after choosing");
        await page.keyboard.press("Enter");
        same(await status(page), 0, "exit status");
        await page.keyboard.press("Shift+Tab");
        same(await focused(page), "sound", "Shift+Tab from the terminal");
        await page.keyboard.press("Shift+Tab");
        same(await focused(page), "run", "Shift+Tab past the disabled Stop");
        asked.delete(page);
        await page.keyboard.press("Enter");
        await answer(page, ASK, "");
        await page.keyboard.press("Tab");
        same(await focused(page), "mode", "Tab from the terminal to the memory view");
        for (let i = 0; i < 30 && (await focused(page)) !== "file-0"; i++) await page.keyboard.press("Tab");
        same(await focused(page), "file-0", "Tab on to the source");
        await page.keyboard.press("ArrowRight");
        same(await focused(page), "file-1", "ArrowRight in the file tabs");
        await waitFor("the shared header", async () =>
            (await page.locator("#code").innerText()).includes("CONSOLE_IO_HPP"),
        );
        same(await page.locator("#file-1").getAttribute("aria-selected"), "true", "the tab chosen");
        await page.keyboard.press("Tab");
        same(await focused(page), "code", "the source takes focus");
    });

    await check("screen readers: the log holds the prompt and the output; axe finds nothing", async () => {
        await open(page, base, "hand_choice");
        await answer(page, HAND, "");
        const running = await page.locator("#console").ariaSnapshot();
        if (!running.includes(HAND.trimEnd()))
            throw new Error(`the prompt is not in the accessibility tree:\n${running}`);
        same(await violations(page), [], "axe-core's violations while the program runs");
        await page.keyboard.type("2\r");
        same(await status(page), 0, "exit status");
        await waitFor("the output in the log", async () =>
            (await page.locator("#log").innerText()).includes("당신은 보를 골랐습니다."),
        );
        const ended = await page.locator("#console").ariaSnapshot();
        if (!/status: exit status 0/.test(ended)) throw new Error(`the status is not announced:\n${ended}`);
        same(await violations(page), [], "axe-core's violations once it has ended");
    });

    await check("editing keys: ← Home End Delete ↑, and other keys put nothing in the line", async () => {
        await open(page, base, "case_convert");
        await answer(page, ASK, "AB");
        await page.keyboard.press("ArrowLeft");
        await page.keyboard.type("x");
        await page.keyboard.press("Home");
        await page.keyboard.type("1");
        await page.keyboard.press("End");
        await page.keyboard.type("2");
        await page.keyboard.press("Home");
        await page.keyboard.press("Delete");
        for (const key of [
            "Insert",
            "PageUp",
            "PageDown",
            "F1",
            "Alt+b",
            "Escape",
            "ArrowDown",
            "Control+ArrowLeft",
            "Shift+Tab",
            "Tab",
        ])
            await page.keyboard.press(key);
        await page.locator("#terminal").click();
        await page.keyboard.press("Enter");
        same(await status(page), 0, "exit status");
        await shows(page, [ASK + "AxB2", "대문자 : AXB2", "소문자 : axb2"]);
        await rerun(page);
        await answer(page, ASK, "");
        await page.keyboard.press("ArrowUp");
        await page.keyboard.press("Enter");
        same(await status(page), 0, "exit status");
        await shows(page, [ASK + "AxB2", "대문자 : AXB2", "소문자 : axb2"]);
    });

    // Backspace over wrapped rows, and over a character of several code points, in a
    // wide and a narrow terminal: the screen shows what the program gets.
    for (const [width, typed, backspaces, sent] of /** @type {[number, string, number, string][]} */ ([
        [1400, "x".repeat(60), 10, "x".repeat(50)],
        [1400, "가".repeat(30), 5, "가".repeat(25)],
        [360, "x".repeat(60), 10, "x".repeat(50)],
        [360, "가".repeat(30), 5, "가".repeat(25)],
        [1400, "\u1112\u1161\u11ABa", 2, ""],
    ])) {
        await check(
            `case_convert at ${width} px: ${backspaces} Backspaces after ${JSON.stringify(typed.slice(0, 4))}…`,
            async () => {
                await page.setViewportSize({ width, height: 900 });
                await open(page, base, "case_convert");
                await answer(page, ASK, typed);
                for (let i = 0; i < backspaces; i++) await page.keyboard.press("Backspace");
                await page.keyboard.type(sent ? "" : "b");
                const word = sent || "b";
                await shows(page, [ASK + word], (rows) => [rows.join("")]);
                await page.keyboard.press("Enter");
                same(await status(page), 0, "exit status");
                await waitFor("the program's answer", async () =>
                    (await screen(page)).join("").includes(`소문자 : ${word}`),
                );
            },
        );
    }
    await page.setViewportSize({ width: 1400, height: 900 });

    await check("a 1 MB paste: one piece, the line bounded, the page answering", async () => {
        await open(page, base, "case_convert");
        await answer(page, ASK, "");
        const responsive = (/** @type {number} */ fired, /** @type {string} */ what) => {
            if (fired < 3)
                throw new Error(`a timer of 10 ms fired ${fired} times in the 1.5 s of ${what}: the page was held`);
        };
        responsive(await pasteWatched(page, "y".repeat(1 << 20)), "a paste of one line");
        same(
            await page.locator("#note").innerText(),
            "The line is full: a line holds at most 4095 bytes.",
            "the note on the refused text",
        );
        await page.keyboard.press("Enter");
        same(await status(page), 0, "exit status");
        same(await page.locator("#log p").first().innerText(), ASK + "y".repeat(4095), "the line sent");
        await rerun(page);
        await answer(page, ASK, "");
        await page.evaluate(() => {
            const note = document.getElementById("note");
            if (note) note.textContent = "";
        });
        responsive(
            await pasteWatched(page, "ab\n" + "z".repeat(5000) + "\n" + "cd\n".repeat((1 << 20) / 3)),
            "a paste of lines",
        );
        same(await status(page), 0, "exit status");
        await waitFor("the first line's answer", async () => (await screen(page)).includes("소문자 : ab"));
        same(
            await page.locator("#note").innerText(),
            "The line is full: a line holds at most 4095 bytes.",
            "the note on a pasted line cut",
        );
    });

    await check(
        "alert flood: Stop, Ctrl-C and another program each take effect, and no alert comes after",
        async () => {
            const flood = async () => {
                await open(page, base, "alert_repeat");
                await answer(page, "경보를 출력하는 횟수 : ", "2147483647\r");
                await waitFor(
                    "alerts",
                    async () => Number(await page.locator("#alerts").getAttribute("data-count")) > 100000,
                );
            };
            const alerts = async () => Number(await page.locator("#alerts").getAttribute("data-count"));
            const noMoreAlerts = async (/** @type {string} */ what) => {
                const count = await alerts();
                await page.waitForTimeout(300);
                same(await alerts(), count, `alerts after ${what}`);
            };
            await flood();
            await takesEffect(page, () => page.click("#stop"), "stopped");
            same(await page.locator("#status").innerText(), "alert_repeat was stopped", "the status line");
            await noMoreAlerts("Stop");
            await rerun(page);
            await answer(page, "경보를 출력하는 횟수 : ", "2147483647\r");
            await page.waitForTimeout(300);
            await takesEffect(page, () => page.keyboard.press("Control+c"), "stopped");
            await noMoreAlerts("Ctrl-C");
            await flood();
            await takesEffect(page, () => page.click("[data-program=word_table]"), "exited", "0");
            same(await page.locator("#title").innerText(), "word_table", "the program switched to");
            same(await alerts(), 0, "alerts of word_table");
        },
    );

    await check("Stop takes effect in every mode, running or at a step, and nothing is written after", async () => {
        for (const mode of ["off", "live", "change", "line"]) {
            await open(page, base, "float_step", mode);
            await page.waitForTimeout(500);
            await takesEffect(page, () => page.click("#stop"), "stopped");
            same(
                await page.locator("#status").innerText(),
                "float_step was stopped",
                `the status line in mode ${mode}`,
            );
            await writesNothingMore(page);
        }
    });

    await check("alert_repeat: a thousand alerts are counted exactly", async () => {
        await open(page, base, "alert_repeat");
        await answer(page, "경보를 출력하는 횟수 : ", "1000\r");
        same(await status(page), 0, "exit status");
        same(await page.locator("#alerts").getAttribute("data-count"), "1000", "the count");
    });

    await check("the page's WASI is a terminal: isatty(1), and a line is out when written", async () => {
        await page.route("**/tty_probe.wasm", (route) =>
            route.fulfill({ body: readFileSync(options.probe), contentType: "application/wasm" }),
        );
        await page.goto(`${base}/index.html`);
        same(await probeTerminal(page), { events: ["write isatty 1\n", "read"], status: 0 }, "the probe's run");
        await page.unroute("**/tty_probe.wasm");
    });

    await check("copy and paste: Ctrl-C copies a selection and the program goes on; Ctrl-V pastes", async () => {
        await page.context().grantPermissions(["clipboard-read", "clipboard-write"]);
        await open(page, base, "case_convert");
        await answer(page, ASK, "");
        const row = must(
            await page.locator(".xterm-rows > div").first().boundingBox(),
            "box of the terminal's first row",
        );
        await page.mouse.move(row.x + 2, row.y + row.height / 2);
        await page.mouse.down();
        await page.mouse.move(row.x + 200, row.y + row.height / 2, { steps: 5 });
        await page.mouse.up();
        await page.keyboard.press("Control+c");
        const copied = await page.evaluate(() => navigator.clipboard.readText());
        if (!copied.startsWith("문자열을")) throw new Error(`copied ${JSON.stringify(copied)}`);
        same(await page.locator("#status").getAttribute("data-state"), "running", "the run after a copy");
        // An escape sequence and a C1 control in a paste do nothing: only their text stays.
        await page.evaluate(() => navigator.clipboard.writeText("\x1b[2J\u009b2Kpasted"));
        await page.locator("#terminal").click();
        await page.keyboard.press("Control+v");
        await page.keyboard.press("Enter");
        same(await status(page), 0, "exit status");
        await shows(page, [ASK + "[2J2Kpasted", "대문자 : [2J2KPASTED", "소문자 : [2j2kpasted"]);
    });

    await check("layout: no sideways scrolling at 360 px and 1400 px", async () => {
        for (const width of [360, 1400]) {
            await page.setViewportSize({ width, height: 800 });
            await open(page, base, "hand_choice");
            await answer(page, HAND, "");
            const [scroll, inner] = await page.evaluate(() => [document.documentElement.scrollWidth, innerWidth]);
            if (scroll > inner) throw new Error(`at ${width} px the page is ${scroll} px wide`);
        }
        await page.setViewportSize({ width: 1400, height: 900 });
    });

    for (const profile of ["Pixel 7", "iPhone 13"]) {
        await check(`${profile}: choosing a program brings its terminal into view; a tap and an answer`, async () => {
            const context = await browser.newContext(phone(profile));
            const mobile = await context.newPage();
            try {
                await mobile.goto(`${base}/index.html`);
                await mobile.locator("[data-program=hand_choice]").tap();
                await answer(mobile, HAND, "");
                const [top, bottom, height] = await mobile.evaluate(() => {
                    const row = document.querySelector(".xterm-rows > div")?.getBoundingClientRect();
                    if (!row) throw new Error("no row in the terminal");
                    return [row.top, row.bottom, innerHeight];
                });
                if (top < 0 || bottom > height)
                    throw new Error(`the prompt's row is at ${top}..${bottom} of a ${height} px screen`);
                await mobile.locator("#terminal").tap();
                same(await focused(mobile), "xterm-helper-textarea", "focus after the tap");
                await mobile.keyboard.type("1");
                await mobile.keyboard.press("Enter");
                same(await status(mobile), 0, "exit status");
                await shows(mobile, [`${HAND}1당신은 바위를 골랐습니다.`], (rows) => [rows.join("")]);
                await mobile.screenshot({ path: path.join(options.out, `${profile.replace(" ", "_")}.png`) });
                await mobile.goto(`${base}/index.html?program=word_copy`);
                await answer(mobile, "복사할 문자열 : ", "");
                const linked = must(
                    await mobile.locator(".xterm-rows > div").first().boundingBox(),
                    "box of the terminal's first row",
                );
                if (linked.y < 0 || linked.y + linked.height > phone(profile).viewport.height)
                    throw new Error(`after a link the terminal's first row is at ${linked.y}`);
            } finally {
                await context.close();
            }
        });
    }

    await check("errors say what failed and what to do", async () => {
        const failing = await browser.newPage();
        try {
            const notFound = (/** @type {import("playwright-core").Route} */ route) =>
                route.fulfill({ status: 404, body: "not here" });
            const problemText = async () => {
                await waitFor("a message", async () => (await failing.locator("#problem").innerText()) !== "");
                return failing.locator("#problem").innerText();
            };
            await failing.route("**/programs.json", notFound);
            await failing.goto(`${base}/index.html`);
            same(
                await problemText(),
                "could not load programs.json (404); rebuild the site or serve the folder it was built in",
                "a missing program list",
            );
            await failing.unroute("**/programs.json");
            await failing.route("**/sources/strings/word_table.cpp", notFound);
            await failing.route("**/programs/word_table.wasm", notFound);
            await failing.goto(`${base}/index.html?program=word_table&mode=off`);
            same(
                await problemText(),
                "could not load sources/strings/word_table.cpp (404); rebuild the site or serve the folder it was built in",
                "a missing source",
            );
            same(await status(failing), "failed", "the run of a missing program");
            same(
                await failing.locator("#status").innerText(),
                "word_table failed: could not load programs/word_table.wasm (404); rebuild the site or serve the folder it was built in",
                "a missing program",
            );
            await failing.goto(`${base}/index.html?program=unknown`);
            same(
                await problemText(),
                'There is no program named "unknown": choose one from the list.',
                "an unknown program",
            );
            await failing.goto(`file://${path.resolve(options.site)}/index.html`);
            if (!/must be served.*python3 -m http\.server --bind 127\.0\.0\.1/.test(await problemText()))
                throw new Error(`opened from a file: ${await problemText()}`);
        } finally {
            await failing.close();
        }
    });

    await check("Back returns to the program chosen before", async () => {
        await page.goto(`${base}/index.html?program=word_table`);
        await page.click("[data-program=chain_assign]");
        await page.click("[data-program=string_forms]");
        same(await status(page), 0, "string_forms' exit status");
        for (const name of ["chain_assign", "word_table"]) {
            await page.goBack();
            await waitFor(`${name} after Back`, async () => (await page.locator("#title").innerText()) === name);
            same(await status(page), 0, `${name}'s exit status`);
        }
    });

    await check("Korean without a system font: real glyphs, each in its cells", async () => {
        // Chromium's own dependency, Liberation, or DejaVu: Latin fonts, no Hangul.
        const latin = ["/usr/share/fonts/truetype/liberation", "/usr/share/fonts/truetype/dejavu"].find(existsSync);
        const cache = path.join(options.out, "fontconfig-cache");
        mkdirSync(cache, { recursive: true });
        const config = path.join(options.out, "no-hangul-fonts.conf");
        writeFileSync(
            config,
            `<?xml version="1.0"?>\n<!DOCTYPE fontconfig SYSTEM "fonts.dtd">\n` +
                `<fontconfig><dir>${latin}</dir><cachedir>${cache}</cachedir></fontconfig>\n`,
        );
        const bare = await launch({ FONTCONFIG_FILE: config });
        try {
            const alone = await bare.newPage({ viewport: { width: 1400, height: 900 } });
            await open(alone, base, "hand_choice");
            await answer(alone, HAND, "0\r");
            same(await status(alone), 0, "exit status");
            await alone.screenshot({ path: path.join(options.out, "hand_choice_no_system_fonts.png") });
            // Row 0: 선 택 at columns 0 and 2, … at 14, 가 at 15; row 1: 가 at 7, after a blank.
            const [seon, taek, dots, gaAfterDots, gaAfterBlank] = await cells(alone, [
                [0, 0, 2],
                [2, 0, 2],
                [14, 0, 1],
                [15, 0, 2],
                [7, 1, 2],
            ]);
            for (const [what, pixels] of /** @type {[string, number[]][]} */ ([
                ["선", seon],
                ["택", taek],
                ["…", dots],
                ["가", gaAfterBlank],
            ]))
                if (inkOf(pixels) === 0) throw new Error(`${what} has no ink`);
            if (difference(seon, taek) === 0) throw new Error("선 and 택 are the same glyph: boxes");
            const spill = difference(gaAfterDots, gaAfterBlank) / inkOf(gaAfterBlank);
            if (spill > 0.05)
                throw new Error(
                    `가 after … differs from 가 after a blank by ${(spill * 100).toFixed(1)}%: the … spills over`,
                );
        } finally {
            await bare.close();
        }
    });

    // The memory view. The cells of a variable of a frame shown: [{ text, classes }].
    /**
     * @param {unknown} name
     * @param {string} frame
     * @param {string} variable
     */
    const variableCells = (name, frame, variable) =>
        page.evaluate(
            ([f, v]) => {
                const box = document.querySelector(`#frames section[aria-label="${f}'s frame"]`);
                const term = [...(box?.querySelectorAll("dt") ?? [])].find((dt) => dt.textContent.endsWith(` ${v}`));
                return [...(term?.nextElementSibling?.querySelectorAll(".cell") ?? [])].map((cell) => ({
                    text: cell.textContent,
                    classes: [...cell.classList],
                }));
            },
            [frame, variable],
        );
    const stepShown = () => page.locator("#step").innerText();
    // Presses `key` and waits for the step shown to change.
    const stepBy = async (/** @type {string} */ key) => {
        const before = await stepShown();
        await page.keyboard.press(key);
        await waitFor(`a step after ${before}`, async () => (await stepShown()) !== before, 3000);
        return stepShown();
    };
    const tableNames = async () => {
        const rows = await page.evaluate(() =>
            [...document.querySelectorAll('#frames section[aria-label="main\'s frame"] table.records tr')]
                .slice(1)
                .map((row) => [...row.querySelectorAll("td:first-of-type .cell")].map((cell) => cell.textContent)),
        );
        return rows.map((cells) => cells.slice(0, cells.indexOf("\\0")).join("")).join(" ");
    };

    await check("memory view: height_sort stepped change by change to its end, from a link", async () => {
        await open(page, base, "height_sort", "change");
        same(await page.locator("#mode").inputValue(), "change", "the mode from the link");
        same(await page.getByRole("region", { name: "Memory" }).count(), 1, "the region named Memory");
        for (const name of ["Back", "Next", "Continue"])
            same(await page.getByRole("button", { name, exact: true }).count(), 1, `the button ${name}`);
        await waitFor("the first step", async () => (await stepShown()) === "step 1 of 1");
        /** @type {string[]} */
        const orders = [];
        for (let i = 0; i < 200 && (await page.locator("#status").getAttribute("data-state")) === "running"; i++) {
            const names = await tableNames();
            if (orders[orders.length - 1] !== names) orders.push(names);
            await page.keyboard.press("Alt+N");
            await waitFor(
                "the next step",
                async () =>
                    (await stepShown()) !== `step ${i + 1} of ${i + 1}` ||
                    (await page.locator("#status").getAttribute("data-state")) !== "running",
                3000,
            );
        }
        same(await status(page), 0, "exit status");
        if (!orders.includes("Mike Mike Robert Kevin Brian"))
            throw new Error(`no step in the middle of a swap, with Mike in two rows: ${JSON.stringify(orders)}`);
        same(orders[orders.length - 1], "Mike Kevin Robert James Brian", "the table at the end");
        await page.screenshot({ path: path.join(options.out, "memory_height_sort.png") });
    });

    await check("memory view: back three steps and forward again", async () => {
        const end = await stepShown();
        const total = Number(must(/of (\d+)/.exec(end), "the count of steps")[1]);
        const atEnd = await page.locator("#frames").innerText();
        await page.click("#back");
        await page.click("#back");
        await page.click("#back");
        same(await stepShown(), `step ${total - 3} of ${total}`, "three steps back");
        if ((await page.locator("#frames").innerText()) === atEnd) throw new Error("the memory shown did not go back");
        same(await page.locator("#source .line.next").count(), 1, "the line marked as next");
        await page.screenshot({ path: path.join(options.out, "memory_back.png") });
        for (let i = 0; i < 3; i++) await stepBy("Alt+N");
        same(await stepShown(), end, "three steps forward");
        same(await page.locator("#frames").innerText(), atEnd, "the memory at the end again");
    });

    await check(
        "memory view: word_copy keeps the bytes after the NUL; its word is not set before the answer",
        async () => {
            await open(page, base, "word_copy");
            await answer(page, "복사할 문자열 : ", "");
            await waitFor("the word shown", async () => (await variableCells(page, "main", "word")).length > 0);
            const before = await variableCells(page, "main", "word");
            if (!before.every((cell) => cell.classes.includes("unset")))
                throw new Error("word is marked as set before the answer");
            await page.keyboard.type("A\r");
            same(await status(page), 0, "exit status");
            const str = await variableCells(page, "main", "str");
            same(
                str.slice(0, 4).map((cell) => cell.text),
                ["A", "\\0", "C", "\\0"],
                "str's first bytes",
            );
            same(str[1].classes.includes("nul"), true, "the copied NUL marked");
            same(str[2].classes.includes("after"), true, "the old C after the NUL greyed");
            await page.screenshot({ path: path.join(options.out, "memory_word_copy.png") });
        },
    );

    await check("memory view: line by line, the source follows word_copy into read_word's header", async () => {
        await open(page, base, "word_copy", "line");
        await waitFor("the first step", async () => (await stepShown()) === "step 1 of 1");
        const selected = () => page.locator("#files [aria-selected=true]").innerText();
        same(await selected(), "word_copy.cpp", "the file at the start");
        for (let i = 0; i < 20 && (await selected()) !== "console_io.hpp"; i++) await stepBy("Alt+N");
        same(await selected(), "console_io.hpp", "the file of the step");
        // The statement that runs next, in the header's text.
        const next = (await page.locator("#source .line.next").innerText()).trim();
        const header = readFileSync(path.join(here, "../../common/console_io.hpp"), "utf8");
        if (!next || !header.split("\n").some((line) => line.trim() === next))
            throw new Error(`the line marked in console_io.hpp: ${JSON.stringify(next)}`);
        await page.click("#stop");
        same(await status(page), "stopped", "the run's end");
    });

    await check("memory view: float_step live while the page stays responsive", async () => {
        const plainSize = (/** @type {string} */ name) =>
            statSync(path.join(options.site, "programs", `${name}.wasm`)).size;
        const traceSize = (/** @type {string} */ name) =>
            statSync(path.join(options.site, "programs", `${name}.trace.wasm`)).size;
        const names = cases.map((c) => c.program).filter((name, i, all) => all.indexOf(name) === i);
        const plain = names.reduce((sum, name) => sum + plainSize(name), 0);
        const traced = names.reduce((sum, name) => sum + traceSize(name), 0);
        console.log(
            `     modules: plain ${(plain / 1024).toFixed(0)} KiB, trace ${(traced / 1024).toFixed(0)} KiB ` +
                `(float_step ${(plainSize("float_step") / 1024).toFixed(0)} and ${(traceSize("float_step") / 1024).toFixed(0)} KiB)`,
        );
        await open(page, base, "float_step");
        await waitFor("x in the view", async () => /x − \d+\/100/.test(await page.locator("#frames").innerText()));
        const reading = async () => ({
            step: Number(must(/step (\d+)/.exec(await stepShown()), "the step")[1]),
            n: Number(must(/x − (\d+)\/100/.exec(await page.locator("#frames").innerText()), "x in the view")[1]),
        });
        // A timer set on the page fires, time after time, while the view follows the run.
        const first = await reading();
        await timerDelays(page, 50, 40);
        const last = await reading();
        if (!(last.n > first.n && last.step > first.step))
            throw new Error(`the view did not move on: ${JSON.stringify([first, last])}`);
        await page.screenshot({ path: path.join(options.out, "memory_float_step.png") });
        await page.click("#stop");
        same(await status(page), "stopped", "the run's end");
    });

    await check("memory view: the plain and the traced program start on a page that has loaded neither", async () => {
        for (const mode of ["off", "live"]) {
            const fresh = await browser.newPage({ viewport: { width: 1400, height: 900 } });
            try {
                await fresh.goto(`${base}/index.html?mode=${mode}`);
                await fresh.click("[data-program=hand_choice]");
                await answer(fresh, HAND, "1\r");
                same(await status(fresh), 0, `exit status in mode ${mode}`);
            } finally {
                await fresh.close();
            }
        }
    });

    await check("the page raised no errors", async () => same(errors, [], "page errors"));
} finally {
    await finish();
}
