// The page's layout in a real browser, measured: stepping through a program on a
// laptop's screen shows the terminal, the memory view, the step controls and the line
// about to run at once, without scrolling; on a phone the step controls stay in reach
// while the memory view scrolls, byte rows and values fit their frames, the program list
// shows several programs, and every control is big enough to tap.
//
// Usage: node layout_test.mjs --site DIR --npm DIR --python PYTHON --out DIR [--only PREFIX]
import path from "node:path";
import { answer, check, finish, open, options, phone, same, session, status, violations, waitFor } from "./browser.mjs";

/** @typedef {import("./browser.mjs").Page} Page */

const { base, browser } = await session();
/** @type {string[]} */
const errors = [];

// The boxes of `selectors` in the page, as { left, top, right, bottom }, null if absent.
/**
 * @param {Page} page
 * @param {string[]} selectors
 */
const boxes = (page, selectors) =>
    page.evaluate(
        (selectors) =>
            selectors.map((selector) => {
                const box = document.querySelector(selector)?.getBoundingClientRect();
                return box ? { left: box.left, top: box.top, right: box.right, bottom: box.bottom } : null;
            }),
        selectors,
    );

// The selectors of `selectors` whose boxes are not wholly within the window.
/**
 * @param {Page} page
 * @param {string[]} selectors
 */
async function outOfView(page, selectors) {
    const [width, height] = await page.evaluate(() => [innerWidth, innerHeight]);
    const found = await boxes(page, selectors);
    return selectors
        .filter(
            (_, i) =>
                !found[i] ||
                found[i].left < 0 ||
                found[i].top < 0 ||
                found[i].right > width + 0.5 ||
                found[i].bottom > height + 0.5,
        )
        .map((selector) => `${selector} ${JSON.stringify(found[selectors.indexOf(selector)])}`);
}

const stepShown = (/** @type {Page} */ page) => page.locator("#step").innerText();
// Presses `key` and waits for the step shown to change.
/**
 * @param {Page} page
 * @param {string} key
 */
async function stepBy(page, key) {
    const before = await stepShown(page);
    await page.keyboard.press(key);
    await waitFor(`a step after ${before}`, async () => (await stepShown(page)) !== before, 3000);
}

// Opens the step mode of a program and steps until `ready`, as the checks need it.
/** @type {Record<string, (page: Page) => Promise<void>>} */
const stepped = {
    "height_sort, change by change": async (page) => {
        await open(page, base, "height_sort", "change");
        await waitFor("the first step", async () => (await stepShown(page)) === "step 1 of 1");
        for (let i = 0; i < 4; i++) await stepBy(page, "Alt+N");
    },
    "word_copy, line by line into console_io.hpp": async (page) => {
        await open(page, base, "word_copy", "line");
        await waitFor("the first step", async () => (await stepShown(page)) === "step 1 of 1");
        const file = () => page.locator("#files [aria-selected=true]").innerText();
        for (let i = 0; i < 20 && (await file()) !== "console_io.hpp"; i++) await stepBy(page, "Alt+N");
        same(await file(), "console_io.hpp", "the file of the step");
    },
};
const STEPPING = ["#terminal", "#frames", "#back", "#next", "#continue", "#step", "#code .line.next"];

// What in each memory-view frame reaches past the frame's right edge, unless a part of
// the frame that scrolls sideways holds it.
const pastFrames = (/** @type {Page} */ page) =>
    page.evaluate(() =>
        [...document.querySelectorAll("#frames .frame")].flatMap((frame) => {
            const edge = frame.getBoundingClientRect().right + 0.5;
            return [...frame.querySelectorAll("*")]
                .filter((node) => {
                    if (node.getBoundingClientRect().right <= edge) return false;
                    for (let up = node.parentElement; up && up !== frame; up = up.parentElement)
                        if (getComputedStyle(up).overflowX !== "visible" && up.getBoundingClientRect().right <= edge)
                            return false;
                    return true;
                })
                .slice(0, 3)
                .map(
                    (node) =>
                        `${frame.querySelector("h3")?.textContent}: ${node.tagName.toLowerCase()}` +
                        `.${node.className} "${(node.textContent ?? "").slice(0, 20)}"`,
                );
        }),
    );

// The words of the memory view's table headers that are split over two lines, as a
// header that breaks anywhere puts "heigh" above "t"; a name's underscores part its words.
const brokenHeaders = (/** @type {Page} */ page) =>
    page.evaluate(() =>
        [...document.querySelectorAll("#frames th")].flatMap((th) => {
            /** @type {string[]} */
            const words = [];
            const walker = document.createTreeWalker(th, NodeFilter.SHOW_TEXT);
            for (let node = walker.nextNode(); node; node = walker.nextNode()) {
                if (node.parentElement?.closest(".visually-hidden")) continue;
                for (const word of (node.textContent ?? "").matchAll(/[^\s_]+/g)) {
                    const range = document.createRange();
                    range.setStart(node, word.index);
                    range.setEnd(node, word.index + word[0].length);
                    const lines = new Set([...range.getClientRects()].map((box) => Math.round(box.top)));
                    if (lines.size > 1) words.push(word[0]);
                }
            }
            return words;
        }),
    );

// The controls shown that are smaller than 24 × 24 px.
const smallControls = (/** @type {Page} */ page) =>
    page.evaluate(() =>
        [...document.querySelectorAll("a[href], button, input, select, textarea, [role=tab], summary")]
            .filter((node) => {
                const box = node.getBoundingClientRect();
                return (
                    box.width > 1 &&
                    node.checkVisibility() &&
                    !node.closest(".xterm") &&
                    (box.width < 24 || box.height < 24)
                );
            })
            .map(
                (node) =>
                    `${node.id || node.className || node.tagName.toLowerCase()} ` +
                    `${Math.round(node.getBoundingClientRect().width)}×${Math.round(node.getBoundingClientRect().height)}`,
            ),
    );

try {
    for (const [width, height] of [
        [1366, 768],
        [1400, 900],
    ]) {
        const page = await browser.newPage({ viewport: { width, height } });
        page.on("pageerror", (error) => errors.push(error.message));
        for (const [how, start] of Object.entries(stepped)) {
            await check(
                `${width}×${height}, ${how}: terminal, memory, step controls and the line to run in view at once`,
                async () => {
                    await start(page);
                    same(await outOfView(page, STEPPING), [], "out of view");
                    same(
                        await page.evaluate(() => [scrollY, document.documentElement.scrollHeight <= innerHeight]),
                        [0, true],
                        "the page's scroll, and whether it fits the window",
                    );
                    // The marked line is within the part of the source its panel shows.
                    // both there: outOfView found them
                    const [line, code] = /** @type {{ left: number, top: number, right: number, bottom: number }[]} */ (
                        await boxes(page, ["#code .line.next", "#code"])
                    );
                    if (line.top < code.top || line.bottom > code.bottom)
                        throw new Error(
                            `the marked line at ${line.top}..${line.bottom}, the source shown at ${code.top}..${code.bottom}`,
                        );
                    await page.screenshot({ path: path.join(options.out, `layout_${width}_${how.split(",")[0]}.png`) });
                },
            );
        }
        await check(
            `${width}×${height}: float_step's frames hold their values; axe finds nothing, light and dark`,
            async () => {
                await open(page, base, "float_step");
                await waitFor("x in the view", async () =>
                    /x − \d+\/100/.test(await page.locator("#frames").innerText()),
                );
                same(await pastFrames(page), [], "past a frame's right edge");
                for (const colorScheme of /** @type {const} */ (["light", "dark"])) {
                    await page.emulateMedia({ colorScheme });
                    same(await violations(page), [], `axe-core's violations (${colorScheme})`);
                }
                await page.click("#stop");
                same(await status(page), "stopped", "the run's end");
            },
        );
        await page.close();
    }

    const PHONES = {
        "360 px": { viewport: { width: 360, height: 740 }, isMobile: true, hasTouch: true },
        "Pixel 7": phone("Pixel 7"),
    };
    const FIRST_SIGHT = {
        ...PHONES,
        "390×844": { viewport: { width: 390, height: 844 }, isMobile: true, hasTouch: true },
    };
    for (const [name, profile] of Object.entries(FIRST_SIGHT)) {
        await check(
            `${name}: first sight: what to do, the whole list unboxed, 3 programs or more; the keys folded`,
            async () => {
                const context = await browser.newContext(profile);
                try {
                    const page = await context.newPage();
                    await page.goto(`${base}/index.html`);
                    await waitFor("the list", async () => (await page.locator("#programs a").count()) === 15);
                    same(
                        await page.locator("#start").innerText(),
                        "Choose a program below to run it, or write one of your own with New program.",
                        "the line that says what to do",
                    );
                    same(await outOfView(page, ["#start", "#new-program"]), [], "what to do, out of view");
                    same(
                        await page.locator("#programs").evaluate((list) => list.scrollHeight <= list.clientHeight + 1),
                        true,
                        "the list shown whole, not in a box that scrolls",
                    );
                    const shown = await page.evaluate(() => {
                        const list = /** @type {HTMLElement} */ (
                            document.getElementById("programs")
                        ).getBoundingClientRect();
                        return [...document.querySelectorAll("#programs a")].filter((link) => {
                            const box = link.getBoundingClientRect();
                            return box.top >= Math.max(0, list.top) && box.bottom <= Math.min(innerHeight, list.bottom);
                        }).length;
                    });
                    if (shown < 3) throw new Error(`${shown} programs in view`);
                    // The keys' help is folded, and a keyboard unfolds it.
                    const keys = page.locator("#memory details.keys");
                    same(await keys.locator("summary").innerText(), "Keys", "the fold's summary");
                    same(await keys.locator("p").isVisible(), false, "the keys' help before it is unfolded");
                    await keys.locator("summary").focus();
                    await page.keyboard.press("Enter");
                    same(await keys.locator("p").isVisible(), true, "the keys' help once unfolded by Enter");
                } finally {
                    await context.close();
                }
            },
        );
    }

    for (const [name, profile] of Object.entries(PHONES)) {
        await check(
            `${name}: step controls in reach past the frames, byte rows and values fit, controls ≥ 24 px, axe`,
            async () => {
                const context = await browser.newContext(profile);
                try {
                    const page = await context.newPage();
                    page.on("pageerror", (error) => errors.push(error.message));
                    await stepped["height_sort, change by change"](page);
                    await page.locator("#frames").evaluate((frames) => frames.scrollIntoView({ block: "end" }));
                    await page.locator("#frames").evaluate((frames) => {
                        frames.scrollTop = frames.scrollHeight;
                    });
                    same(
                        await outOfView(page, ["#back", "#next", "#continue", "#step"]),
                        [],
                        "step controls out of view",
                    );
                    const before = await stepShown(page);
                    await page.locator("#next").tap();
                    await waitFor("a step after the tap", async () => (await stepShown(page)) !== before, 3000);
                    same(await smallControls(page), [], "controls under 24 px (height_sort)");
                    same(await violations(page), [], "axe-core's violations (height_sort)");
                    same(await pastFrames(page), [], "past a frame's right edge (height_sort)");
                    same(await brokenHeaders(page), [], "table headers split mid-word (height_sort)");

                    await open(page, base, "word_copy");
                    await answer(page, "복사할 문자열 : ", "");
                    await waitFor("the word shown", async () => (await page.locator(".bytes").count()) > 0);
                    const rows = await page.evaluate(() =>
                        [...document.querySelectorAll(".bytes")].map((grid) => {
                            const edge = /** @type {Element} */ (grid.closest(".frame")).getBoundingClientRect().right;
                            const cells = [...grid.children];
                            const top = cells[0].getBoundingClientRect().top;
                            return {
                                cells: cells.length,
                                perRow: cells.filter((cell) => cell.getBoundingClientRect().top === top).length,
                                fits: cells.every((cell) => cell.getBoundingClientRect().right <= edge + 0.5),
                            };
                        }),
                    );
                    same(
                        rows,
                        rows.map(({ cells }) => ({ cells, perRow: Math.min(cells, 8), fits: true })),
                        "the byte grids: cells, cells in a row, and whether they fit",
                    );
                    same(await smallControls(page), [], "controls under 24 px (word_copy)");
                    same(
                        await page.evaluate(() => document.documentElement.scrollWidth <= innerWidth),
                        true,
                        "no sideways scroll",
                    );

                    await open(page, base, "float_step");
                    await waitFor("x in the view", async () =>
                        /x − \d+\/100/.test(await page.locator("#frames").innerText()),
                    );
                    same(await pastFrames(page), [], "past a frame's right edge (float_step)");
                    same(await brokenHeaders(page), [], "table headers split mid-word (float_step)");
                    same(await violations(page), [], "axe-core's violations (float_step)");
                    await page.screenshot({
                        path: path.join(options.out, `layout_${name.replace(" ", "_")}.png`),
                        fullPage: true,
                    });
                } finally {
                    await context.close();
                }
            },
        );
    }

    await check("the page raised no errors", async () => same(errors, [], "page errors"));
} finally {
    await finish();
}
