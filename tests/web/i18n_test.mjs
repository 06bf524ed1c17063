// The page in Korean and in English, as a person whose browser asks for one or the other
// sees it: every text of the page's own comes from that language's catalogue and none
// from the other's, in each state the page is put in (running, waiting for input,
// stepped through records, floats and strings, edited and failing to compile, shared,
// stopped, ended); the texts that no state here shows are those of faults and failures
// that other tests bring about, named below. The programs' Korean texts are marked as
// Korean in either language. The switch in the header changes every text at once while
// a program waits for input, and the answer still reaches it; the choice outlives a
// reload, and a link's lang= chooses too. axe-core finds nothing in either language.
//
// Usage: node i18n_test.mjs --site SITE --npm NPM --python PYTHON --out DIR [--only PREFIX]
import {
    COMPILE_GUARD,
    ASK,
    HAND,
    answer,
    asked,
    check,
    finish,
    open,
    replaceSource,
    same,
    screen,
    session,
    shipped,
    status,
    waitFor,
    violations,
} from "./browser.mjs";
import { CATALOGUES } from "../../web/i18n/text.js";

/** @typedef {import("./browser.mjs").Page} Page */

const { base, browser } = await session();
/** @type {Record<string, string>} */
const LOCALES = { ko: "ko-KR", en: "en-US" };
const HANGUL = /[\u1100-\u11ff\u3130-\u318f\uac00-\ud7a3]/u;

// Texts that no state below shows, each for its reason; tests/web/unit/catalogue_test.mjs
// checks that each is named where the page uses it.
/** @type {Record<string, string>} */
const ELSEWHERE = {
    "page.file": "a page opened as a file (browser_test.mjs)",
    "problem.storage": "an edit larger than the browser's storage",
    "problem.storageFull": "a small edit with the browser's storage full (unit/edits_test.mjs)",
    "edit.shareTooLarge": "Share of an edit too large for a link (unit/edits_test.mjs)",
    "status.sharedCopy": "a shared link over the learner's own edit (kept_test.mjs)",
    "status.shared": "a shared link to a program the learner has not edited (kept_test.mjs)",
    "problem.editedElsewhere": "a program's edit saved in another tab (kept_test.mjs)",
    "compiler.outOfStack": "a compiler that overflows its stack, which no test source brings about",
    "console.full": "a line typed past its limit (terminal_test.mjs)",
    "memory.stepOldest": "a run of more steps than the page keeps",
    "memory.starts": "a run before its first step, for a moment",
    "memory.extentOne": "a variable of one byte",
    "float.allOnes": "an infinite float",
    "float.subnormal": "a subnormal float",

    "memory.nowhere": "a pointer to where nothing lies (memory_view_test.mjs)",
    "memory.freedBlockAt": "a pointer to a freed block (memory_view_test.mjs)",
    "memory.freedHere": "the step that frees a block (memory_view_test.mjs)",
    "memory.showGlobal": "a global larger than the view draws at each step",
    "memory.tooLarge": "a global too large to copy at each step",
    "memory.leakOne": "a block of one byte never freed",
    "memory.rawStrip": "a block that no pointer types (memory_view_test.mjs)",
    "memory.faultWarning": "a memory error that the run goes on past (memory_errors_view_test.mjs)",
    "memory.leakFromOne": "a block of one byte never freed",
    "memory.leak": "a block never freed that no line made",
    "editor.currentMatch": "what CodeMirror says to a screen reader as it finds and replaces",
    "editor.onLine": "what CodeMirror says to a screen reader as it finds and replaces",
    "editor.replacedOn": "what CodeMirror says to a screen reader as it finds and replaces",
    "editor.replacedCount": "what CodeMirror says to a screen reader as it finds and replaces",
    "editor.goToLine": "the editor's panel for going to a line",
    "editor.go": "the editor's panel for going to a line",
    "editor.foldedCode": "a fold in the editor",
    "editor.unfoldCode": "a fold in the editor",
    "editor.foldedLines": "what CodeMirror says to a screen reader of a fold",
    "editor.unfoldedLines": "what CodeMirror says to a screen reader of a fold",
    "editor.completions": "the editor's completions",
    "editor.selectionDeleted": "what CodeMirror says to a screen reader of a deletion",
    "editor.controlCharacter": "a control character in the editor",
    "update.ready": "a new build of the site (offline_test.mjs)",
    "update.load": "a new build of the site (offline_test.mjs)",
    "update.loading": "a new build of the site (offline_test.mjs)",
    "compiler.notLoaded": "a compiler that failed to load (source_view_test.mjs)",
    "compiler.workerFailed": "a compiler's worker that failed",
    "compiler.notStarted": "a compiler's worker that could not start",
    "compiler.hookFailed": "a trace hook that does not compile",
    "compiler.noMain": "an editor without main (own_program_view_test.mjs)",
    "compiler.noExceptions": "an edit that throws (own_program_view_test.mjs)",
    "fault.worker": "a run worker that failed",
    "fault.noPause": "a browser without promise integration running a program without asyncify",
    "fault.memoryFull": "a program that uses all its memory",
    "site.noAnswer": "a server that is gone",
    "site.notWasm": "a program's module that is not WebAssembly",
    "site.status": "a file the server lacks (browser_test.mjs)",
    "link.notOurs": "a link's edit of another page",
    "link.notProgram": "a link's edit of another program",
    "link.noFiles": "a link's edit without files",
    "link.notFile": "a link's edit of another file",
    "link.notText": "a link's edit that is not text",
    "link.fileTooLarge": "a link's edit too large (links_test.mjs)",
    "link.tooLarge": "a link's edit too large (links_test.mjs)",
    "link.cutShort": "a link's edit cut short (links_test.mjs)",
    "status.own": "an own program chosen (own_program_view_test.mjs)",
    "offline.pageUnkept": "a page that the browser's storage will not take",
    "offline.compilerUnkept": "a compiler that the browser's storage will not take (offline_test.mjs)",
    "offline.full": "a compiler that the browser's storage will not take (offline_test.mjs)",
};
// A new program's form and an own program's list entry and Delete are own_program_view_test.mjs's.
for (const key of Object.keys(CATALOGUES.en))
    if (key.startsWith("own."))
        ELSEWHERE[key] ??= "a new program named, listed and deleted (own_program_view_test.mjs)";
// The other memory errors that a traced run catches: the shipped programs make none.
for (const key of Object.keys(CATALOGUES.en))
    if (key.startsWith("check.")) ELSEWHERE[key] ??= "a memory error caught in a traced run";
// An exercise's list, task and Check are exercises_view_test.mjs's.
for (const key of Object.keys(CATALOGUES.en))
    if (key.startsWith("exercise.")) ELSEWHERE[key] ??= "an exercise's list, task and Check (exercises_view_test.mjs)";
// A fault's sentence follows "NAME failed: " (compiler_test.mjs and faults_test.mjs);
// one is brought about below, the others are named here.
for (const key of Object.keys(CATALOGUES.en))
    if (key.startsWith("fault.") && !["fault.abort", "fault.at", "fault.other"].includes(key))
        ELSEWHERE[key] ??= "a fault of an edited program (faults_test.mjs, compiler_test.mjs)";

// The literal parts of a catalogue text: what lies between its placeholders, trimmed,
// each with a letter in it.
/** @param {string} template */
function fragments(template) {
    return template
        .split(/\{\w+\}/)
        .map((part) => part.trim())
        .filter((part) => /\p{L}/u.test(part));
}

// The page's own texts as they stand: its text nodes (without the programs' own: the
// terminal, the log, the source, the editor's text and numbers, clang's messages, the memory view's
// names and values), the attributes that name things for a screen reader, its title;
// and whatever of them lies in an element of another language set apart.
/** @param {Page} page */
function pageTexts(page) {
    return page.evaluate(() => {
        const language = document.documentElement.lang;
        const OWN = "#terminal, #log, #code, #editor .cm-content, #editor .cm-gutters, #diagnostics pre";
        const VALUES = "dt code, h3, .cell:not(.pointer), th, .row-start, .index, .offset, .hex";
        const foreign = (/** @type {Element} */ element) =>
            element.closest(`[lang]:not(html):not([lang="${language}"])`);
        /** @type {string[]} */
        const nodes = [];
        const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
        for (let node = walker.nextNode(); node; node = walker.nextNode()) {
            const parent = node.parentElement;
            const text = node.textContent ?? "";
            if (
                !text.trim() ||
                !parent ||
                parent.closest(OWN) ||
                parent.matches(VALUES) ||
                foreign(parent) ||
                parent.closest("script")
            )
                continue;
            nodes.push(text.trim());
        }
        /** @type {string[]} */
        const attributes = [];
        for (const element of document.body.querySelectorAll("[aria-label], [title]"))
            if (!foreign(element))
                for (const name of ["aria-label", "title"])
                    if (element.hasAttribute(name)) attributes.push((element.getAttribute(name) ?? "").trim());
        return { language, nodes, attributes, title: document.title };
    });
}

// Checks the page as it stands in `language`: no text of the other catalogue's that
// differs from this one's, and each Hangul text of the programs in an element marked
// Korean (but for xterm.js's own rows and measures, hidden from screen readers, which
// read the log). Adds the keys whose texts it shows to `seen`.
/**
 * @param {Page} page
 * @param {string} language
 * @param {Set<string>} seen
 * @param {string} where
 */
async function look(page, language, seen, where) {
    const { language: shown, nodes, attributes, title } = await pageTexts(page);
    same(shown, language, `the document's language (${where})`);
    const mine = CATALOGUES[language];
    const other = CATALOGUES[language === "ko" ? "en" : "ko"];
    const whole = [...nodes, ...attributes, title];
    const joined = whole.join("\n");
    const wrong = [];
    for (const [key, text] of Object.entries(other)) {
        if (text === mine[key]) continue;
        for (const part of fragments(text)) {
            if (mine[key].includes(part)) continue;
            // A single word is wrong only as a whole text: a variable may hold it in its name.
            const found = /\s/.test(part) || HANGUL.test(part) ? joined.includes(part) : whole.includes(part);
            if (found) wrong.push(`${key}: ${JSON.stringify(part)}`);
        }
    }
    if (wrong.length) throw new Error(`texts of the other language (${where}):\n${wrong.join("\n")}`);
    for (const [key, text] of Object.entries(mine))
        if (fragments(text).length && fragments(text).every((part) => joined.includes(part))) seen.add(key);
    const unmarked = await page.evaluate(
        ([pattern]) => {
            const hangul = new RegExp(pattern, "u");
            /** @type {string[]} */
            const found = [];
            const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
            for (let node = walker.nextNode(); node; node = walker.nextNode()) {
                const parent = node.parentElement;
                const text = node.textContent ?? "";
                if (
                    parent &&
                    hangul.test(text) &&
                    !parent.closest("script, #terminal") &&
                    !parent.closest("[data-i18n], [data-i18n-aria-label]") &&
                    parent.closest("[lang]:not(html)")?.getAttribute("lang") !== "ko"
                )
                    found.push(text.slice(0, 40));
            }
            return found;
        },
        [HANGUL.source],
    );
    same(unmarked, [], `the programs' Korean texts not marked as Korean (${where})`);
}

// The key-by-key check of one language's page, through the states a person puts it in.
/** @param {string} language */
async function tour(language) {
    const context = await browser.newContext({ locale: LOCALES[language] });
    const page = await context.newPage();
    /** @type {Set<string>} */
    const seen = new Set();
    const shown = (/** @type {string} */ where) => {
        if (process.env.I18N_TRACE) console.log(`  ${language}: ${where}`);
        return look(page, language, seen, where);
    };
    const key = (/** @type {string} */ k) => CATALOGUES[language][k];
    try {
        await page.goto(`${base}/index.html`);
        await waitFor("the program list", () => page.locator("#programs a").count());
        await shown("the page opened");
        // The switch names each language in that language, and says so.
        for (const other of ["ko", "en"]) {
            const button = page.locator(`#language [data-language="${other}"]`);
            same(
                [await button.innerText(), await button.getAttribute("lang")],
                [key(`language.${other}`), other],
                "the switch's button",
            );
            seen.add(`language.${other}`);
        }

        // A prompt in line mode: stepped on to it, the program waits there; its bytes.
        await open(page, base, "hand_choice", "line");
        await page.locator("#continue:enabled").click();
        await waitFor("the wait for input", async () =>
            (await page.locator("#where").innerText()).startsWith(key("memory.waiting").split("{")[0]),
        );
        await page.locator("#frames button[data-bytes]").first().click();
        await shown("hand_choice waiting in line mode, as bytes");
        same(await violations(page), [], "axe-core's violations, a program waiting in line mode");
        await page.click("#terminal");
        await answer(page, HAND, "1\r");
        same(await status(page), 0, "hand_choice's exit status");
        await shown("hand_choice ended");

        // Records with padding and names whose bytes after the NUL fold; their bytes.
        await open(page, base, "height_sort", "line");
        await page.locator("#continue:enabled").click();
        same(await status(page), 0, "height_sort's exit status");
        await page.keyboard.press("Alt+B");
        await waitFor("a record shown", () => page.locator("#frames table.records").count());
        await page.locator("#frames button.more").first().click();
        await shown("height_sort's records, a name's bytes after the NUL open");
        await page.locator("#frames button[data-bytes]").first().click();
        await shown("height_sort's records as bytes");

        // A float, its parts and its drift, stepped line by line; the mode off next time.
        await open(page, base, "float_step", "line");
        for (let k = 0; k < 8; k++) await page.keyboard.press("Alt+N");
        await waitFor("a float's parts", () => page.locator("#frames dl.float").count());
        await shown("float_step's float");
        await page.locator("#mode").selectOption("off");
        await waitFor("the note of the next run", () => page.locator("#memory-note").innerText());
        await shown("the mode off while a traced run goes on");
        await page.click("#stop");
        same(await status(page), "stopped", "float_step stopped");
        await shown("float_step stopped");
        await page.click("#run");
        await page.locator('#frames [data-i18n="memory.off"]').waitFor();
        await shown("float_step running in mode off");
        await page.locator("#mode").selectOption("live");
        await waitFor("the note of the next run", () => page.locator("#memory-note").innerText());
        await shown("a traced mode while the plain run goes on");
        await page.click("#stop");

        // A string through a pointer, its bytes opened; a count of alerts.
        await open(page, base, "string_forms", "line");
        await page.locator("#continue:enabled").click();
        await status(page);
        await page.keyboard.press("Alt+B");
        await waitFor("a string's pointer", () => page.locator("#frames .string-pointer button.disclose").count());
        await page.locator("#frames .string-pointer button.disclose").first().click();
        await shown("string_forms's string opened");
        await open(page, base, "alert_repeat", "off");
        await answer(page, "경보를 출력하는 횟수 : ", "2\r");
        same(await status(page), 0, "alert_repeat's exit status");
        await shown("alert_repeat's alerts counted");

        // An edit: the editor, the compiler's download, an edit that does not compile, one
        // that does and runs, a link to it; a program that is not there; a link cut short.
        await open(page, base, "word_copy", "live");
        await page.click("#stop");
        await status(page);
        await page.click("#edit");
        await waitFor(
            "the compiler's download",
            async () => !(await page.locator("#loading").isHidden()) || (await page.locator(".cm-content").count()) > 0,
        );
        await shown("the editor open, the compiler coming");
        await page.locator(".cm-content").click();
        await page.keyboard.press("Control+f");
        await page.locator(".cm-search").waitFor();
        await shown("the editor's search");
        await page.keyboard.press("Escape");
        const source = shipped("strings/word_copy.cpp");
        await replaceSource(page, `${source}\nint broken(\n`);
        await page.click("#run");
        same(await status(page, 180000), "failed", "the broken edit's run");
        await waitFor("clang's messages", async () => !(await page.locator("#diagnostics").isHidden()));
        await shown("an edit that does not compile");
        // A record with padding, a buffer with no NUL, a double on its own, a global, a
        // block never freed, and a function without variables that the program fails in.
        await replaceSource(
            page,
            source.replace(
                "int main()\n{\n",
                `static int calls = 0;

static void fail()
{
    __builtin_trap();
}

int main()
{
    struct Padded { char c; double d; } padded = { 'a', 0.5 };
    char letters[3] = { 'a', 'b', 'c' };
    double half = 0.5;
    char* kept = new char[4]{ 'z' };
    calls++;
    std::printf("%c%g%c%g%c%d\\n", padded.c, padded.d, letters[2], half, kept[0], calls);
    if (std::getchar() == 'x')
        fail();
`,
            ),
        );
        await page.click("#run");
        await waitFor(
            "the compile",
            async () => (await page.locator("#status").getAttribute("data-state")) === "compiling",
        );
        await shown("an edit being compiled");
        await waitFor(
            "the edited run",
            async () => (await page.locator("#status").getAttribute("data-state")) !== "compiling",
            COMPILE_GUARD,
        );
        await shown("an edit running");
        await page.keyboard.type("x\r");
        same(await status(page, 30000), "failed", "the edit that aborts");
        await shown("an edit that called abort()");
        await page.click("#share");
        const link = await waitFor("the link", () => page.locator("#share-link").inputValue());
        await shown("an edit shared");
        await page.goto(`${base}/index.html`);
        await page.goto(link);
        await waitFor(
            "the shared edit",
            async () => (await page.locator("#status").getAttribute("data-state")) === "shared",
        );
        await shown("a shared edit waiting for Run");
        await page.click("#reset");
        // A memory error that the traced run catches: an index past the end of an array.
        await replaceSource(
            page,
            "#include <cstdio>\n\nint main()\n{\n    int counts[3] = { 1, 2, 3 };\n" +
                '    int i = 3;\n    std::printf("%d\\n", counts[i]);\n}\n',
        );
        await page.click("#run");
        same(await status(page, COMPILE_GUARD), "failed", "the run past an array's end");
        await waitFor("the memory error in the view", () => page.locator("#frames p.fault").count());
        await shown("a memory error caught");
        await page.click("#reset");
        await page.goto(`${base}/index.html?program=no_such_program`);
        await waitFor("the problem", async () => (await page.locator("#problem").innerText()) !== "");
        await shown("a program that is not there");
        await page.goto(`${base}/index.html?program=hand_choice#edit=@@`);
        await waitFor("the problem", async () => (await page.locator("#problem").innerText()) !== "");
        await shown("a link's edit that is not base64url");
    } finally {
        await context.close();
    }
    const unseen = Object.keys(CATALOGUES[language]).filter(
        (k) => !seen.has(k) && !(k in ELSEWHERE) && fragments(CATALOGUES[language][k]).length,
    );
    same(unseen, [], "the catalogue's texts that no state showed and no other test brings about");
}

for (const language of ["ko", "en"])
    await check(
        `${LOCALES[language]}: each text of the ${language} catalogue shown in its state, none of the other's; ` +
            "the programs' Korean marked; axe",
        () => tour(language),
    );

// Every text drawn from a catalogue, as the page marks it: its key and its text.
/** @param {Page} page */
function catalogueTexts(page) {
    return page.evaluate(() =>
        [...document.querySelectorAll("[data-i18n]")].map((node) => [node.getAttribute("data-i18n"), node.textContent]),
    );
}

// Whether `text` is what the catalogue's `template` makes of some parameters.
/**
 * @param {string} template
 * @param {string} text
 */
function made(template, text) {
    const pattern = template
        .split(/\{\w+\}/)
        .map((part) => part.replace(/[.*+?^${}()|[\]\\]/g, "\\$&"))
        .join("[^]*");
    return new RegExp(`^${pattern}$`).test(text);
}

await check(
    "the switch changes every text at once while a program waits for input, and the answer reaches it",
    async () => {
        const context = await browser.newContext({ locale: "ko-KR" });
        const page = await context.newPage();
        try {
            await open(page, base, "hand_choice");
            await answer(page, HAND, "");
            for (const [language, name] of [
                ["en", "English"],
                ["ko", "한국어"],
            ]) {
                await page.getByRole("button", { name, exact: true }).click();
                same(await page.evaluate(() => document.documentElement.lang), language, "the document's language");
                const wrong = (await catalogueTexts(page)).filter(
                    ([key, text]) =>
                        !made(CATALOGUES[language][/** @type {string} */ (key)], /** @type {string} */ (text)),
                );
                same(wrong, [], `the texts not of the ${language} catalogue after the switch`);
                same(
                    await page.getByRole("button", { name, exact: true }).getAttribute("aria-pressed"),
                    "true",
                    "the switch pressed",
                );
                same(await page.locator("#status").getAttribute("data-state"), "running", "the program still running");
                await look(page, language, new Set(), `switched to ${language}`);
            }
            // The editor's file is named again in the language switched to.
            await page.click("#edit");
            const content = page.locator(".cm-content");
            await content.waitFor();
            for (const [language, name] of [
                ["en", "English"],
                ["ko", "한국어"],
            ]) {
                await page.getByRole("button", { name, exact: true }).click();
                same(
                    await content.getAttribute("aria-label"),
                    CATALOGUES[language]["source.editor"].replace("{path}", "console/hand_choice.cpp"),
                    "the editor's name",
                );
            }
            await page.click("#edit");
            await page.click("#terminal");
            await page.keyboard.type("0\r");
            same(await status(page), 0, "the exit status after the answer");
            const rows = await screen(page);
            same(rows[rows.length - 1], "당신은 가위를 골랐습니다.", "the answer's reply");
            same(await page.locator("#status").innerText(), "종료 상태 0", "the status line in Korean");
        } finally {
            await context.close();
        }
    },
);

// A live run waiting for input is said at most once a second; a switch of language is
// said at once all the same, however soon after the last, and a switch straight back
// leaves the first language's sentence in the region.
await check("a switch and a switch straight back are said to a screen reader in the language switched to", async () => {
    const context = await browser.newContext({ locale: "ko-KR" });
    const page = await context.newPage();
    try {
        await open(page, base, "hand_choice", "live");
        await answer(page, HAND, "");
        const waiting = (/** @type {string} */ language) => {
            const [step, where] = [CATALOGUES[language]["memory.step"], CATALOGUES[language]["memory.waiting"]];
            return (/** @type {string} */ text) =>
                made(CATALOGUES[language]["memory.said"].replace("{step}", step).replace("{where}", where), text);
        };
        await waitFor("the wait said in Korean", async () =>
            waiting("ko")(await page.locator("#step-said").innerText()),
        );
        for (const [language, name] of [
            ["en", "English"],
            ["ko", "한국어"],
            ["en", "English"],
            ["ko", "한국어"],
        ]) {
            await page.getByRole("button", { name, exact: true }).click();
            const said = await page.locator("#step-said").innerText();
            if (!waiting(language)(said))
                throw new Error(
                    `after the switch to ${language} the screen reader's region reads ${JSON.stringify(said)}`,
                );
        }
    } finally {
        await context.close();
    }
});

await check("the choice outlives a reload; a link's lang= chooses, and the program list's links keep it", async () => {
    const context = await browser.newContext({ locale: "en-US" });
    const page = await context.newPage();
    try {
        await open(page, base, "array_copy");
        await page.getByRole("button", { name: "한국어", exact: true }).click();
        await page.reload();
        await waitFor("the page", () => page.locator("#programs a").count());
        same(await page.locator("#run").innerText(), "실행", "Run after a reload, in Korean");
        same(await page.evaluate(() => document.documentElement.lang), "ko", "the language after a reload");
        await page.goto(`${base}/index.html?program=hand_choice&mode=line&lang=en`);
        await page.locator("#continue:enabled").click();
        await answer(page, HAND, "");
        same(await page.locator("#stop").innerText(), "Stop", "Stop by the link's lang=en");
        same(await page.locator("#mode").inputValue(), "line", "the link's mode kept beside its language");
        same(
            await page.locator('#programs a[data-program="word_copy"]').getAttribute("href"),
            "?program=word_copy&mode=line&lang=en",
            "a program's link keeps the language",
        );
        await page.getByRole("button", { name: "한국어", exact: true }).click();
        same(new URL(page.url()).searchParams.get("lang"), "ko", "the address's lang= after the switch");
        await page.reload();
        asked.delete(page);
        await page.locator("#continue:enabled").click();
        await answer(page, HAND, "");
        same(await page.locator("#stop").innerText(), "멈춤", "Stop after the switch and a reload");
        const fresh = await browser.newPage({ locale: "ko-KR" });
        await open(fresh, base, "hand_choice", "line");
        same(await fresh.locator("#edit").innerText(), "편집", "Edit in a browser that asks for Korean");
        same(await violations(fresh), [], "axe-core's violations in Korean");
        await fresh.goto(`${base}/index.html?program=case_convert&lang=en`);
        await answer(fresh, ASK, "");
        same(await fresh.locator("#edit").innerText(), "Edit", "Edit by a link's lang=en in a Korean browser");
        same(await violations(fresh), [], "axe-core's violations in English");
        await fresh.close();
    } finally {
        await context.close();
    }
});

await finish();
