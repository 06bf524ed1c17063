// The page's editor in a real browser, as a person uses it: Edit fetches the compiler
// with a progress bar, an edit compiles in the page and runs in every mode, a compile
// error links to its line, an endless loop and a call the page lacks are stopped with a
// message, Share makes a link that opens the edit, and the second use works offline
// from the cache. The shared ways of driving the page are in browser.mjs.
//
// Usage: node edit_test.mjs --site DIR --npm DIR --python PYTHON --out DIR [--only PREFIX]
import path from "node:path";
import {
    COMPILE_GUARD,
    ASK,
    answer,
    asked,
    check,
    compiled as compiledIn,
    finish,
    options,
    replaceSource as replaceIn,
    runEdited as runIn,
    same,
    screen,
    session,
    shipped,
    shows,
    status,
    timerDelays,
    violations,
    waitFor,
} from "./browser.mjs";

const { base, browser } = await session();
try {
    /** @type {string[]} */
    const errors = [];
    // Edit and run, in a context of its own: its service worker keeps the compiler.
    const editing = await browser.newContext({ viewport: { width: 1400, height: 900 }, serviceWorkers: "allow" });
    /** @type {string[]} */
    const requested = [];
    editing.on("request", (request) => requested.push(request.url()));
    const editor = await editing.newPage();
    editor.on("pageerror", (error) => errors.push(error.message));
    const replaceSource = (/** @type {string} */ text) => replaceIn(editor, text);
    const runEdited = () => runIn(editor);
    const compiled = () => compiledIn(editor);
    const openEditor = async (/** @type {string} */ program, extra = "") => {
        asked.delete(editor);
        await editor.goto(`${base}/index.html?program=${program}${extra}`);
        await waitFor(
            "the program to start",
            async () => (await editor.locator("#status").getAttribute("data-state")) !== null,
        );
    };
    const compilerFetched = () => requested.filter((url) => /\/vendor\/(clang|binaryen)\//.test(url));
    /** @type {Record<string, number>} */
    const timings = {};

    await check("edit: no compiler file is fetched before Edit; then a progress bar while it comes", async () => {
        await openEditor("float_step", "&mode=off");
        await editor.click("#stop");
        same(await status(editor), "stopped", "float_step's end");
        same(compilerFetched(), [], "compiler files fetched before Edit");
        const pressed = Date.now();
        await editor.click("#file-0");
        await editor.click("#edit");
        await waitFor("the progress bar", async () => !(await editor.locator("#loading").isHidden()), 5000);
        same(await editor.getByRole("progressbar").count(), 1, "a progress bar");
        await waitFor("the compiler", async () => await editor.locator("#loading").isHidden(), COMPILE_GUARD);
        timings.firstLoad = Date.now() - pressed;
    });

    await check("edit: float_step with 0.25 for 0.01 ends, and x reaches 1.0 in the memory view", async () => {
        await editor.selectOption("#mode", "live");
        await replaceSource(shipped("console/float_step.cpp").replace("+ 0.01", "+ 0.25"));
        same(await editor.locator("#edited").isHidden(), false, "the program marked as edited");
        same(await violations(editor), [], "axe-core's violations with the editor open");
        const { end, took } = await runEdited();
        timings.firstCompile = took;
        same(end, 0, "exit status");
        await shows(editor, ["x = 0.000000", "x = 0.250000", "x = 0.500000", "x = 0.750000"]);
        const x = await editor.evaluate(() => {
            const term = [...document.querySelectorAll('#frames section[aria-label="main\'s frame"] dt')].find((dt) =>
                dt.textContent.endsWith(" x"),
            );
            return term?.nextElementSibling?.querySelector(".cell")?.textContent;
        });
        same(x, "1", "x in the memory view at the end");
        await editor.screenshot({ path: path.join(options.out, "edit_float_step.png") });
    });

    await check("edit: height_sort sorted by weight", async () => {
        await openEditor("height_sort", "&mode=off");
        await status(editor);
        await replaceSource(
            shipped("records/height_sort.cpp").replace(
                "a[j - 1].height > a[j].height",
                "a[j - 1].weight > a[j].weight",
            ),
        );
        const { end, took } = await runEdited();
        timings.compile = took;
        same(end, 0, "exit status");
        const rows = await screen(editor);
        same(
            rows.slice(-5).map((row) => row.split(/\s+/)[0]),
            ["James", "Robert", "Mike", "Brian", "Kevin"],
            "the order by weight",
        );
    });

    await check("edit: the edited height_sort stepped change by change in its worker, then Continue", async () => {
        await openEditor("height_sort", "&mode=change");
        await compiled();
        const step = () => editor.locator("#step").innerText();
        await waitFor("the first step", async () => (await step()) === "step 1 of 1", 10000);
        for (const expected of ["step 2 of 2", "step 3 of 3"]) {
            await editor.keyboard.press("Alt+N");
            await waitFor(expected, async () => (await step()) === expected, 5000);
        }
        await editor.click("#back");
        same(await step(), "step 2 of 3", "a step back");
        await editor.click("#continue");
        same(await status(editor), 0, "exit status after Continue");
        const rows = await screen(editor);
        same(
            rows.slice(-5).map((row) => row.split(/\s+/)[0]),
            ["James", "Robert", "Mike", "Brian", "Kevin"],
            "the order by weight",
        );
        await editor.click("#reset");
    });

    await check("edit: a compile error shows with its line, and nothing runs", async () => {
        await openEditor("word_copy", "&mode=off");
        await answer(editor, "복사할 문자열 : ", "x\r");
        await status(editor);
        const source = shipped("strings/word_copy.cpp").replace("    str_copy(str, word);", "    str_copy(str, wrod);");
        await replaceSource(source);
        const { end } = await runEdited();
        same(end, "failed", "the run's end");
        same(
            await editor.locator("#status").innerText(),
            "word_copy did not compile: see the compiler's messages",
            "the status",
        );
        same(await screen(editor), [], "the terminal, where nothing ran");
        const line = source.split("\n").findIndex((text) => text.includes("wrod")) + 1;
        const link = editor
            .getByRole("region", { name: "Compiler messages" })
            .getByRole("button", { name: new RegExp(`^strings/word_copy.cpp:${line}:`) });
        same(await link.count(), 1, `a link to line ${line}`);
        await link.click();
        const cursorLine = await editor.evaluate(() => document.querySelector(".cm-activeLine")?.textContent);
        same(cursorLine, "    str_copy(str, wrod);", "the line the link reaches");
        await editor.click("#reset");
        same(await editor.locator("#edited").isHidden(), true, "Reset: the edited mark");
        same(
            (await editor.locator(".cm-content").innerText()).includes("str_copy(str, word);"),
            true,
            "Reset: the source as it ships",
        );
    });

    await check("edit: while (true) {} in main: the page stays responsive, and Stop ends it", async () => {
        await openEditor("chain_assign", "&mode=off");
        await status(editor);
        await replaceSource("int main()\n{\n    while (true) {\n    }\n}\n");
        await editor.click("#run");
        await waitFor(
            "the loop to run",
            async () => (await editor.locator("#status").getAttribute("data-state")) === "running",
            COMPILE_GUARD,
        );
        await timerDelays(editor, 50, 10); // resolves once the tenth has fired
        await editor.click("#stop");
        same(await status(editor), "stopped", "the loop's end");
        await editor.click("#reset");
    });

    // A program chosen while the last one's output is still being drawn starts: the run
    // before waits for that output to settle, which a stop drops.
    await check("edit: another program chosen while an edit's megabyte of output is drawn starts", async () => {
        await openEditor("chain_assign", "&mode=off");
        await status(editor);
        await replaceSource(
            "#include <cstdio>\n#include <cstring>\n\nstatic char text[1000000];\n\nint main()\n{\n" +
                "    for (int i = 0; i < 1000000; i++)\n        text[i] = i % 50 == 49 ? '\\n' : 'x';\n" +
                "    std::fwrite(text, 1, sizeof text, stdout);\n}\n",
        );
        await editor.click("#run");
        await editor.evaluate(
            () =>
                new Promise((resolve) => {
                    const rows = document.querySelector(".xterm-rows");
                    const watch = () => {
                        if (rows?.textContent?.trim()) {
                            /** @type {HTMLElement | null} */ (
                                document.querySelector("[data-program=word_table]")
                            )?.click();
                            resolve(undefined);
                        } else {
                            requestAnimationFrame(watch);
                        }
                    };
                    watch();
                }),
        );
        same(await status(editor), 0, "word_table's exit status");
        same(await editor.locator("#title").innerText(), "word_table", "the title");
        await waitFor("word_table's output", async () => (await screen(editor)).includes('s[0] = "Turbo"'));
        await openEditor("chain_assign", "&mode=off");
        await status(editor);
        await editor.click("#reset");
    });

    // Two programs chosen while the run before still stops: the second one runs.
    await check("two programs chosen one after the other while a run stops: the second runs", async () => {
        await editor.route("**/programs/word_table.trace.wasm", async (route) => {
            await new Promise((resolve) => setTimeout(resolve, 1500));
            // The page gives up the fetch as the next program is chosen; Firefox then
            // counts the route handled, and says so.
            await route.continue().catch(() => {});
        });
        await openEditor("word_table", "");
        await editor.click("[data-program=chain_assign]");
        await editor.click("[data-program=string_forms]");
        same(await status(editor), 0, "the exit status");
        same(await editor.locator("#title").innerText(), "string_forms", "the title");
        await waitFor("string_forms' output", async () =>
            (await screen(editor)).some((row) => row.startsWith("str = ")),
        );
        await editor.unroute("**/programs/word_table.trace.wasm");
    });

    await check("edit: a call the page does not offer, and memory without end, each stop with a message", async () => {
        await openEditor("chain_assign", "&mode=off");
        await status(editor);
        await replaceSource('#include <cstdio>\n\nint main()\n{\n    return std::fopen("x", "r") != nullptr;\n}\n');
        same((await runEdited()).end, "failed", "a program that opens a file");
        const message = await editor.locator("#status").innerText();
        if (
            !/^chain_assign failed: the program calls .*wasi_snapshot_preview1\.path_open.*, which the page does not offer$/.test(
                message,
            )
        )
            throw new Error(`the message: ${message}`);
        await replaceSource(
            "char* volatile last;\n\nint main()\n{\n    for (;;) {\n" +
                "        last = new char[1 << 20];\n        last[0] = 1;\n    }\n}\n",
        );
        same((await runEdited()).end, "failed", "a program that grows without end");
        same(
            await editor.locator("#status").innerText(),
            "chain_assign failed: it used all the memory it may have, 256 MiB, and was stopped",
            "the message",
        );
        await editor.click("#reset");
    });

    await check("edit: a reading program answered, waiting through JSPI and through asyncify", async () => {
        // TypeScript's lib has not the promise integration yet.
        same(
            await editor.evaluate(() => typeof Reflect.get(WebAssembly, "Suspending")),
            "function",
            "the browser's promise integration",
        );
        for (const extra of ["&mode=off", "&mode=off&wait=asyncify"]) {
            await openEditor("string_to_int", extra);
            await compiled(); // the edit of the round before is kept: it is built first
            await answer(editor, ASK, "1\r");
            await status(editor);
            asked.delete(editor);
            await replaceSource(shipped("strings/string_to_int.cpp").replace("정수로 변환하면", "정수로 바꾸면"));
            await editor.click("#run");
            await compiled();
            await answer(editor, ASK, "42\r");
            same(await status(editor), 0, `exit status (${extra})`);
            await shows(editor, [ASK + "42", "정수로 바꾸면 42입니다."]);
        }
    });

    await check("edit: Share gives a link that opens the edit, which runs after Run", async () => {
        const edited = await editor.locator(".cm-content").innerText();
        await editor.click("#share");
        const link = await waitFor("the link", () => editor.locator("#share-link").inputValue());
        if (!/#edit=[A-Za-z0-9_-]+$/.test(link)) throw new Error(`not a link to an edit: ${link}`);
        await editor.click("#reset");
        asked.delete(editor);
        await editor.goto(link);
        await waitFor(
            "the shared edit",
            async () => (await editor.locator("#status").getAttribute("data-state")) === "shared",
        );
        same(await screen(editor), [], "the terminal before Run");
        await editor.click("#file-0");
        await editor.click("#edit");
        // The editor's element comes before the file's text is put in it.
        await waitFor(
            "the editor",
            async () =>
                (await editor.locator(".cm-content").count()) === 1 &&
                (await editor.locator(".cm-content").innerText()).trim() !== "",
        );
        same(await editor.locator(".cm-content").innerText(), edited, "the shared source");
        await editor.click("#run");
        await compiled();
        await answer(editor, ASK, "7\r");
        same(await status(editor), 0, "exit status");
        await shows(editor, [ASK + "7", "정수로 바꾸면 7입니다."]);
        await editor.click("#reset");
    });

    await check("edit: word_copy with an 8-byte word shows the cut in the memory view", async () => {
        await openEditor("word_copy", "&mode=off");
        await answer(editor, "복사할 문자열 : ", "x\r");
        await status(editor);
        await editor.selectOption("#mode", "live");
        await replaceSource(shipped("strings/word_copy.cpp").replace("char word[128];", "char word[8];"));
        await editor.click("#run");
        await compiled();
        await answer(editor, "복사할 문자열 : ", "ABCDEFGHIJ\r");
        same(await status(editor), 0, "exit status");
        const cells = await editor.evaluate(() => {
            const term = [...document.querySelectorAll('#frames section[aria-label="main\'s frame"] dt')].find((dt) =>
                dt.textContent.endsWith(" word"),
            );
            return [...(term?.nextElementSibling?.querySelectorAll(".cell") ?? [])].map((cell) => cell.textContent);
        });
        same(cells, ["A", "B", "C", "D", "E", "F", "G", "\\0"], "word's eight bytes");
        await editor.screenshot({ path: path.join(options.out, "edit_word_copy.png") });
    });

    await check("edit: offline on the second use, the page and the compiler come from the cache", async () => {
        // word_copy is still edited; the page opens offline, compiles it and runs it.
        await editing.setOffline(true);
        try {
            const opened = Date.now();
            await openEditor("word_copy", "&mode=off");
            await compiled();
            await answer(editor, "복사할 문자열 : ", "hi\r");
            timings.offlineRun = Date.now() - opened;
            same(await status(editor), 0, "exit status offline");
            await shows(editor, ['str = "ABC"', "복사할 문자열 : hi", "복사했습니다.", 'str = "hi"']);
            const pressed = Date.now();
            await editor.click("#file-0");
            await editor.click("#edit");
            await waitFor(
                "the compiler, cached",
                async () =>
                    (await editor.locator("#loading").isHidden()) &&
                    (await editor.locator(".cm-content").count()) === 1,
                COMPILE_GUARD,
            );
            timings.cachedLoad = Date.now() - pressed;
            await replaceSource(shipped("strings/word_copy.cpp").replace("char word[128];", "char word[64];"));
            const clicked = Date.now();
            asked.delete(editor);
            await editor.click("#run");
            await compiled();
            await waitFor("the first output", async () => (await screen(editor))[0] === 'str = "ABC"', COMPILE_GUARD);
            timings.runToOutput = Date.now() - clicked;
            await answer(editor, "복사할 문자열 : ", "ok\r");
            same(await status(editor), 0, "exit status of a new edit offline");
            await editor.click("#reset");
        } finally {
            await editing.setOffline(false);
        }
        console.log(
            `     compiler ready ${timings.firstLoad} ms after Edit, ${timings.cachedLoad} ms from the cache; ` +
                `first compile and run ${timings.firstCompile} ms, then ${timings.compile} ms; ` +
                `Run to first output of a new edit ${timings.runToOutput} ms`,
        );
    });
    // The page keeps its edit panel while it is open; dispose() is for a caller that takes
    // one away. One made beside the page's own, on controls of its own, hears their
    // clicks until it is disposed of, and none after.
    await check("edit: a panel disposed of no longer hears its Edit, Reset and Share", async () => {
        await openEditor("chain_assign", "&mode=off");
        const heard = await editor.evaluate(async () => {
            const { EditPanel } = await import(new URL("ui/edit_panel.js", location.href).href);
            /** @type {(tag: string) => HTMLElement} */
            const make = (tag) => document.body.appendChild(document.createElement(tag));
            const parts = {
                edit: make("button"),
                reset: make("button"),
                share: make("button"),
                remove: make("button"),
                shareLink: make("input"),
                edited: make("span"),
                diagnostics: make("div"),
                loading: make("div"),
                loadingBar: make("progress"),
                loadingText: make("span"),
                args: make("input"),
                language: make("span"),
                note: make("p"),
            };
            const heard = { edit: 0, reset: 0, share: 0 };
            // A source view that counts what the panel asks of it, and never edits, so
            // that no compiler is fetched.
            const sourceView = {
                editing: false,
                edits: { "x/x.cpp": "int main() {}" },
                setEditing: async () => void heard.edit++,
                redraw: async () => void heard.reset++,
            };
            const program = { name: "x", folder: "x", shows: "" };
            const panel = new EditPanel(
                parts,
                sourceView,
                () => program,
                () => {},
            );
            // Clicks each control; `polls` of 50 ms at most give the link, which is made in a
            // stream, its time.
            const clickAll = async (/** @type {number} */ polls) => {
                for (const name of /** @type {const} */ (["edit", "share", "reset"])) parts[name].click(); // Reset disables Share
                for (let i = 0; i < polls && !(/** @type {HTMLInputElement} */ (parts.shareLink).value); i++)
                    await new Promise((resolve) => setTimeout(resolve, 50));
                heard.share = Number(/** @type {HTMLInputElement} */ (parts.shareLink).value !== "");
                return { ...heard };
            };
            const before = await clickAll(200); // a guard against a hang, on a busy machine
            panel.dispose();
            /** @type {HTMLInputElement} */ (parts.shareLink).value = "";
            /** @type {HTMLButtonElement} */ (parts.share).disabled = false;
            heard.edit = heard.reset = 0;
            const after = await clickAll(10);
            for (const part of Object.values(parts)) part.remove();
            return { before, after };
        });
        same(
            heard,
            { before: { edit: 1, reset: 1, share: 1 }, after: { edit: 0, reset: 0, share: 0 } },
            "clicks heard",
        );
    });
    await editing.close();

    await check("the page raised no errors", async () => same(errors, [], "page errors"));
} finally {
    await finish();
}
