// The page's terminal in a real browser, where it meets the program's pace and the
// screen's size: lines typed faster than a program reads them, shipped or edited and
// run in a worker; a line being typed when the terminal is resized; alerts among
// escape sequences; the log that screen readers read.
//
// Usage: node terminal_test.mjs --site DIR --npm DIR --python PYTHON --out DIR [--only PREFIX]
import path from "node:path";
import {
    COMPILE_GUARD,
    HAND,
    answer,
    asked,
    check,
    compiled,
    finish,
    open,
    options,
    replaceSource,
    same,
    session,
    shipped,
    shows,
    status,
    waitFor,
    watchedPage,
} from "./browser.mjs";

const { base, browser } = await session();
try {
    const { page, errors } = await watchedPage(browser);

    // 7 is refused and asked again, 2 is taken; typed in one burst, before or after the
    // first prompt, as shipped and as edited (compiled once, then run from the same
    // build). What is typed is echoed at once, so the prompts may come after it; but
    // each line is shown once, and read.
    const unblank = (/** @type {string} */ text) => text.replaceAll(" ", ""); // rows lose their trailing blanks
    const typedAndPrompts = (/** @type {string[]} */ rows) => {
        const text = unblank(rows.join(""));
        return [text.split(unblank(HAND)).length - 1, text.replaceAll(unblank(HAND), "")];
    };
    await check(
        "hand_choice: 7 Enter 2 Enter typed at once, each line shown once and read, shipped and edited",
        async () => {
            /** @type {Record<string, number | string>} */
            const ends = {};
            /** @type {Record<string, number>} */
            const expected = {};
            for (const edited of [false, true]) {
                const chosen = edited ? "당신은 보를 선택했습니다." : "당신은 보를 골랐습니다.";
                for (const ahead of [true, false]) {
                    const run = `${edited ? "edited" : "shipped"}, typed ${ahead ? "ahead" : "after the prompt"}`;
                    if (!edited) {
                        await open(page, base, "hand_choice", "off");
                    } else {
                        if (ahead)
                            await replaceSource(
                                page,
                                shipped("console/hand_choice.cpp").replace("를 골랐습니다.", "를 선택했습니다."),
                            );
                        asked.delete(page);
                        await page.click("#run");
                    }
                    if (ahead) {
                        await page.locator("#terminal").click();
                        await page.keyboard.type("7\r2\r");
                    }
                    if (edited) await compiled(page);
                    if (!ahead) await answer(page, HAND, "7\r2\r");
                    ends[run] = await status(page, 5000).catch(() => "waiting");
                    expected[run] = 0;
                    await shows(page, [2, unblank(`72${chosen}`)], typedAndPrompts).catch((error) => {
                        throw new Error(`${run}: ${error.message}`);
                    });
                }
            }
            same(ends, expected, "the ends");
            await page.click("#reset");
        },
    );

    // A line typed over more than one row, then the terminal made narrower or wider:
    // the rows show the line once, as typed, and the program's answer after it.
    for (const [what, typed, from, to] of /** @type {[string, string, [number, number], [number, number]][]} */ ([
        ["x", "x".repeat(120), [1400, 900], [1024, 768]],
        ["가", "가".repeat(42), [1400, 900], [1024, 768]],
        ["x on a phone turned", "x".repeat(90), [412, 839], [839, 412]],
    ])) {
        await check(
            `word_copy: ${typed.length} × ${what[0]} typed, resized ${from[0]} → ${to[0]} px, shown once`,
            async () => {
                await page.setViewportSize({ width: from[0], height: from[1] });
                await open(page, base, "word_copy", "off");
                const ask = "복사할 문자열 : ";
                await answer(page, ask, typed);
                const cols = () => page.locator("#terminal").getAttribute("data-cols");
                const before = await cols();
                await shows(page, [`str = "ABC"${ask}${typed}`], (rows) => [rows.join("")]);
                await page.setViewportSize({ width: to[0], height: to[1] });
                await waitFor("the terminal's new width", async () => (await cols()) !== before, 3000);
                await page.keyboard.press("Enter");
                same(await status(page), 0, "exit status");
                await page.locator("#terminal").scrollIntoViewIfNeeded(); // a turned phone may scroll it away
                await shows(page, [`str = "ABC"${ask}${typed}복사했습니다.str = "${typed}"`], (rows) => [
                    rows.join(""),
                ]);
            },
        );
    }
    await page.setViewportSize({ width: 1400, height: 900 });

    // An operating system command ends with a BEL, here in a write after the one that
    // started it: the terminal takes the BEL as its end, and only the bare BEL alerts.
    await check("an OSC title ended by BEL, split between writes: one alert, the text after it shown", async () => {
        await open(page, base, "chain_assign", "off");
        await status(page);
        await replaceSource(
            page,
            "#include <cstdio>\n\nint main()\n{\n" +
                '    std::printf("\\x1b]0;ti");\n    std::fflush(stdout);\n' +
                '    std::printf("tle\\a\\adone\\n");\n}\n',
        );
        asked.delete(page);
        await page.click("#run");
        same(await status(page, COMPILE_GUARD), 0, "exit status");
        same(await page.locator("#alerts").getAttribute("data-count"), "1", "the alerts counted");
        await shows(page, ["done"]);
        await page.click("#reset");
    });

    await check("the log: lines with Korean are in Korean for screen readers, the rest in English", async () => {
        await open(page, base, "word_copy", "off");
        await answer(page, "복사할 문자열 : ", "abc\r");
        same(await status(page), 0, "exit status");
        await waitFor("the output in the log", async () =>
            (await page.locator("#log").innerText()).includes('str = "abc"'),
        );
        const languages = await page
            .locator("#log p")
            .evaluateAll((lines) =>
                lines
                    .filter((line) => line.textContent)
                    .map((line) => [line.textContent, line.closest("[lang]")?.getAttribute("lang")]),
            );
        same(
            languages,
            [
                ['str = "ABC"', "en"],
                ["복사할 문자열 : abc", "ko"],
                ["복사했습니다.", "ko"],
                ['str = "abc"', "en"],
            ],
            "each line's language",
        );
    });

    await check("the page raised no errors", async () => same(errors, [], "page errors"));
    await page.screenshot({ path: path.join(options.out, "terminal_test.png") });
} finally {
    await finish();
}
