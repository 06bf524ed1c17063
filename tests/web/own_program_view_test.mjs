// A learner's own program in a real browser, as they see it: the arguments typed in the
// field reach main's argv, argv[0] the program's name, std::cin and std::cout go through
// the terminal in mode off and live, the page says what it compiles the edit as, try
// and throw are said as what this page's C++ cannot do, and an empty editor is told
// that it has no main. A new program of one's own, named by its file, starts with a
// main in its file's language, runs, stays through a reload, travels by a link and is
// deleted. The shared ways of driving the page are in browser.mjs.
//
// Usage: node own_program_view_test.mjs --site DIR --npm DIR --python PYTHON --out DIR [--only PREFIX]
import {
    COMPILE_GUARD,
    answer,
    check,
    compiled,
    finish,
    open,
    replaceSource,
    same,
    session,
    shows,
    status,
    violations,
    waitFor,
    watchedPage,
} from "./browser.mjs";

const { base, browser } = await session();
try {
    const { page, errors } = await watchedPage(browser);
    const ARGS = `#include <iostream>
#include <string>

int main(int argc, char* argv[])
{
    std::cout << argc;
    for (int i = 0; i < argc; i++)
        std::cout << ' ' << argv[i];
    std::string word;
    std::cout << "\\nword: ";
    std::cin >> word;
    std::cout << word.size() << std::endl;
}
`;

    for (const mode of ["off", "live"]) {
        await check(
            `own program, mode ${mode}: argv from the field, std::cin and std::cout through the terminal`,
            async () => {
                await open(page, base, "float_step", mode);
                await page.click("#stop");
                await status(page);
                await replaceSource(page, ARGS);
                await page.fill("#args", 'one "two words"');
                await page.click("#run");
                await compiled(page);
                await answer(page, "word: ", "hello\n");
                same(await status(page, COMPILE_GUARD), 0, "exit status");
                await shows(page, ["3 float_step one two words", "word: hello", "5"]);
                same(
                    await page.locator("#compiled-as").innerText(),
                    "compiles as C++: a .c file is C, a .cpp file C++",
                    "what the page says it compiled",
                );
                await page.fill("#args", "");
            },
        );
    }

    await check(
        "own program: try and throw said in the learner's terms, an empty editor told it has no main",
        async () => {
            await replaceSource(page, "int main()\n{\n    try {\n        throw 1;\n    } catch (int) {\n    }\n}\n");
            await page.click("#run");
            same(await status(page, COMPILE_GUARD), "failed", "the end of a program that throws");
            same(
                await page.locator("#build-note").innerText(),
                "this page's C++ cannot throw exceptions yet: try, throw and catch do not compile here",
                "the note",
            );
            await replaceSource(page, "");
            await page.click("#run");
            same(await status(page, COMPILE_GUARD), "failed", "the end of an empty editor's run");
            await waitFor("the status", async () =>
                /there is no `main` function/.test(await page.locator("#status").innerText()),
            );
        },
    );

    // What the page shows of the own program chosen: its title, status, first file, the
    // language it compiles as, and the own programs in the list.
    const ownShown = async (on = page) => ({
        title: await on.locator("#title").innerText(),
        status: await on.locator("#status").innerText(),
        files: await on.locator("#files [role=tab]").allInnerTexts(),
        language: await on.locator("#compiled-as").innerText(),
        list: await on.locator("#own-list a").evaluateAll((links) => links.map((link) => link.dataset.program)),
    });
    const SIZES = "#include <stdio.h>\n\nint main(void)\n{\n    printf(\"%zu\\n\", sizeof('a'));\n}\n";
    // The editor's text, line by line, once it holds a file.
    const editorText = (on = page) =>
        waitFor("the editor's text", async () => {
            // an empty line holds a <br>, which innerText gives as a line feed
            const lines = await on.locator(".cm-content .cm-line").allInnerTexts();
            const text = lines.map((line) => line.replace(/\n$/, "")).join("\n");
            return text.trim() ? text.replace(/\n+$/, "") : null;
        });

    await check(
        "new program: named without a language it is C, starts with main, runs, stays through a reload, is shared and deleted",
        async () => {
            await page.goto(`${base}/index.html`);
            await page.click("#new-program");
            await page.fill("#new-name", "sizes");
            await page.keyboard.press("Enter");
            await waitFor("the new program", async () => (await page.locator("#title").innerText()) === "sizes.c");
            same(
                await ownShown(),
                {
                    title: "sizes.c",
                    status: "sizes.c, your own program: press Run to compile and run it",
                    files: ["sizes.c"],
                    language: "compiles as C: a .c file is C, a .cpp file C++",
                    list: ["sizes.c"],
                },
                "the new program",
            );
            same(await editorText(), "#include <stdio.h>\n\nint main(void)\n{\n}", "the editor's first text");
            same(new URL(page.url()).searchParams.get("program"), "sizes.c", "the address");
            await waitFor("the cursor in main", () =>
                page.evaluate(() => document.activeElement?.classList.contains("cm-content")),
            );
            same(await page.locator(".cm-activeLine").innerText(), "{", "the line of the cursor");
            // sizeof('a') is an int's in C, a char's in C++.
            await replaceSource(page, SIZES);
            await page.click("#run");
            same(await status(page, COMPILE_GUARD), 0, "the exit status");
            await shows(page, ["4"]);

            await page.reload();
            await waitFor("the program kept", async () => (await page.locator("#title").innerText()) === "sizes.c");
            same((await ownShown()).list, ["sizes.c"], "the own programs after a reload");
            same(await page.locator("#status").getAttribute("data-state"), "own", "the state: waiting for Run");
            same(await editorText(), SIZES.trimEnd(), "the text after a reload");

            await page.click("#share");
            const link = await waitFor("the link", () => page.locator("#share-link").inputValue());
            const other = await browser.newPage();
            try {
                await other.goto(link);
                await waitFor(
                    "the shared program",
                    async () => (await other.locator("#status").getAttribute("data-state")) === "shared",
                );
                same((await ownShown(other)).list, ["sizes.c"], "the own programs of the link's opener");
                await other.click("#file-0");
                await other.click("#edit");
                same(await editorText(other), SIZES.trimEnd(), "the text that the link holds");
                await other.goto(`${base}/index.html?program=sizes.c`);
                await waitFor(
                    "the program kept",
                    async () => (await other.locator("#title").innerText()) === "sizes.c",
                );
                same(await editorText(other), SIZES.trimEnd(), "the link's program, kept by its opener");
            } finally {
                await other.close();
            }

            page.once("dialog", (dialog) => dialog.accept());
            await page.click("#delete");
            await waitFor(
                "the deletion",
                async () => (await page.locator("#status").getAttribute("data-state")) === "deleted",
            );
            same(
                await ownShown(),
                { title: "Console", status: "sizes.c was deleted", files: [], language: "", list: [] },
                "the page after Delete",
            );
            await page.reload();
            await waitFor("the list", async () => (await page.locator("#programs a").count()) === 15);
            same((await ownShown()).list, [], "the own programs after a reload");
            same(
                await page.evaluate(() => Object.keys(localStorage).filter((key) => key.includes("sizes"))),
                [],
                "what the browser keeps of it",
            );
        },
    );

    await check("new program: a .cpp file is C++; a name refused, or taken, is said so in the form", async () => {
        await page.click("#new-program");
        await page.fill("#new-name", "two words.c");
        await page.click("#new-form button[type=submit]");
        same(
            await page.locator("#new-refused").innerText(),
            "two words.c cannot be a file name here: use letters, digits, _ and -, at most 40 of them, then .c or .cpp.",
            "a name refused",
        );
        await page.fill("#new-name", "two.cpp");
        await page.keyboard.press("Enter");
        await waitFor("the new program", async () => (await page.locator("#title").innerText()) === "two.cpp");
        same(await editorText(), "#include <iostream>\n\nint main()\n{\n}", "the editor's first text");
        same((await ownShown()).language, "compiles as C++: a .c file is C, a .cpp file C++", "the language");
        await page.click("#new-program");
        await page.fill("#new-name", "two.cpp");
        await page.keyboard.press("Enter");
        same(
            await page.locator("#new-refused").innerText(),
            "You have a program named two.cpp already: choose it in the list, or give this one another name.",
            "a name taken",
        );
        same(await violations(page), [], "axe-core's violations with the form open and an own program chosen");
        await page.keyboard.press("Escape");
        same(await page.locator("#new-form").isHidden(), true, "the form after Escape");
        page.once("dialog", (dialog) => dialog.accept());
        await page.click("#delete");
        await waitFor("the deletion", async () => (await ownShown()).list.length === 0);
    });

    await check("the page raised no errors", async () => same(errors, [], "page errors"));
} finally {
    await finish();
}
