// What a learner's browser, whichever engine it is, must not show for even one frame:
// the terminal, as it shrinks for a program that has written less than the last one,
// drawn over the controls below it, where a click meant for them would land in it.
//
// Usage: node engines_test.mjs --site DIR --npm DIR --python PYTHON --out DIR
//   [--engine chromium|firefox|webkit] [--only PREFIX]
import { check, finish, open, same, session, waitFor, watchedPage } from "./browser.mjs";

const { base, browser } = await session();
try {
    const { page, errors } = await watchedPage(browser);

    await check(
        "terminal: shrunk as a new program starts, it covers no control, and Edit takes the click",
        async () => {
            // float_step writes without end: its rows fill the terminal to its greatest height.
            await open(page, base, "float_step", "off");
            // Where a click at the middle of each control in the window lands, looked at in
            // every frame, whenever the terminal's box changes size (just before that frame
            // is painted), and every 10 ms between, until the box has shrunk and stayed so
            // for 200 ms (a loaded machine may hold back frames; the timer goes on). The
            // watch starts once the box is at its greatest height, float_step's rows filling
            // it, checked as the watch starts (in WebKit, a box found full a moment before
            // was at times at its least height again).
            await waitFor("float_step's rows to fill the terminal", () =>
                page.evaluate(() => {
                    const box = /** @type {HTMLElement} */ (document.getElementById("terminal"));
                    if (box.offsetHeight < parseFloat(getComputedStyle(box).maxHeight) - 1) return false;
                    /** @type {typeof window & { covered?: string[], calm?: number, tall?: number }} */
                    const watched = window;
                    watched.covered = [];
                    watched.calm = 0;
                    const tall = (watched.tall = box.offsetHeight);
                    const look = (/** @type {string} */ when) => {
                        for (const control of document.querySelectorAll("button, a[href], select, input")) {
                            if (box.contains(control)) continue;
                            const { left, top, width, height } = control.getBoundingClientRect();
                            const [x, y] = [left + width / 2, top + height / 2];
                            if (!width || !height || x < 0 || y < 0 || x > innerWidth || y > innerHeight) continue;
                            const hit = document.elementFromPoint(x, y);
                            if (hit && box.contains(hit))
                                watched.covered?.push(
                                    `${control.id || control.className || control.tagName} at ${when}`,
                                );
                        }
                    };
                    const resized = new ResizeObserver(() => look("a resize of the box"));
                    resized.observe(box);
                    const frame = () => {
                        look("a frame");
                        if ((watched.calm ?? 0) < 20) requestAnimationFrame(frame);
                    };
                    requestAnimationFrame(frame);
                    const timer = setInterval(() => {
                        look("a moment between frames");
                        watched.calm = box.offsetHeight < tall ? (watched.calm ?? 0) + 1 : 0;
                        if (watched.calm >= 20) {
                            clearInterval(timer);
                            resized.disconnect();
                        }
                    }, 10);
                    return true;
                }),
            );
            await page.click("[data-program=chain_assign]");
            let seen = "";
            try {
                await waitFor("the terminal to shrink for chain_assign", async () => {
                    const [calm, tall, height, title] = await page.evaluate(() => [
                        /** @type {typeof window & { calm?: number }} */ (window).calm,
                        /** @type {typeof window & { tall?: number }} */ (window).tall,
                        document.getElementById("terminal")?.offsetHeight,
                        document.getElementById("title")?.textContent,
                    ]);
                    seen = `calm for ${calm} looks, the box ${tall} px high before and ${height} px now, the title ${title}`;
                    return (calm ?? 0) >= 20;
                });
            } catch (error) {
                throw new Error(`${/** @type {Error} */ (error).message}: ${seen}`, { cause: error });
            }
            const covered = await page.evaluate(
                () => /** @type {typeof window & { covered?: string[] }} */ (window).covered,
            );
            same([...new Set(covered)], [], "controls under the terminal");
            same((await page.locator("#status").getAttribute("data-state")) !== null, true, "chain_assign started");
            await page.click("#edit");
            await waitFor(
                "the editor to open",
                async () => (await page.locator("#edit").getAttribute("aria-pressed")) === "true",
            );
        },
    );

    await check("the page raised no errors", async () => same(errors, [], "page errors"));
} finally {
    await finish();
}
