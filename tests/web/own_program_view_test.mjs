// A learner's own program in a real browser, as they see it: the arguments typed in the
// field reach main's argv, argv[0] the program's name, std::cin and std::cout go through
// the terminal in mode off and live, the page says what it compiled the edit as, try
// and throw are said as what this page's C++ cannot do, and an empty editor is told
// that it has no main. The shared ways of driving the page are in browser.mjs.
//
// Usage: node own_program_view_test.mjs --site DIR --npm DIR --python PYTHON --out DIR [--only PREFIX]
import {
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
                same(await status(page, 120000), 0, "exit status");
                await shows(page, ["3 float_step one two words", "word: hello", "5"]);
                same(
                    await page.locator("#compiled-as").innerText(),
                    "compiled as C++: a .c file is C, a .cpp file C++",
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
            same(await status(page, 120000), "failed", "the end of a program that throws");
            same(
                await page.locator("#build-note").innerText(),
                "this page's C++ cannot throw exceptions yet: try, throw and catch do not compile here",
                "the note",
            );
            await replaceSource(page, "");
            await page.click("#run");
            same(await status(page, 120000), "failed", "the end of an empty editor's run");
            await waitFor("the status", async () =>
                /there is no `main` function/.test(await page.locator("#status").innerText()),
            );
        },
    );

    await check("the page raised no errors", async () => same(errors, [], "page errors"));
} finally {
    await finish();
}
