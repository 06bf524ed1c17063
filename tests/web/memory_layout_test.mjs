// How fixed-size data lies in memory, as the memory view shows it to a learner who
// steps through a run: each variable's size and address, each field's offset, the
// padding between fields, a variable as its bytes, and a float's fields.
//
// Usage: node memory_layout_test.mjs --site DIR --npm DIR --python PYTHON --out DIR [--only PREFIX]
import path from "node:path";
import {
    check,
    compiled,
    finish,
    must,
    open,
    options,
    replaceSource,
    same,
    session,
    status,
    stepper,
    waitFor,
    watchedPage,
} from "./browser.mjs";

const { base, browser } = await session();
const { page, errors } = await watchedPage(browser);

/** @typedef {import("playwright-core").Locator} Locator */

const { stepShown, next } = stepper(page);
const frame = (/** @type {string} */ fn) => page.locator(`#frames section[aria-label="${fn}'s frame"]`);
const term = (/** @type {string} */ fn, /** @type {string} */ name) =>
    frame(fn)
        .locator("dt")
        .filter({ hasText: new RegExp(` ${name}$`) });
// The cells of the variable `name` in the frame of `fn`, as a locator.
const variable = (/** @type {string} */ fn, /** @type {string} */ name) =>
    term(fn, name).locator("xpath=following-sibling::dd[1]");
// Steps with Alt+N until `test()` holds, at most `limit` steps.
/**
 * @param {string} what
 * @param {() => Promise<boolean>} test
 * @param {number} [limit]
 */
const stepUntil = async (what, test, limit = 200) => {
    for (let i = 0; i < limit && !(await test()); i++) await next();
    if (!(await test())) throw new Error(`no step within ${limit} showed ${what}`);
};
// The texts of a record table's column headings, the row index's left out.
const headings = (/** @type {Locator} */ cells) =>
    cells
        .locator("table.records tr")
        .first()
        .locator("th")
        .evaluateAll((ths) => ths.map((th) => th.textContent).filter((text) => text !== "index"));
// Presses the bytes switch of `name` by keyboard, and waits for it to be `pressed`.
/**
 * @param {string} fn
 * @param {string} name
 * @param {boolean} pressed
 */
const switchBytes = async (fn, name, pressed) => {
    const button = frame(fn).getByRole("button", { name: `${name} as bytes`, exact: true });
    await button.focus();
    await page.keyboard.press("Space");
    await waitFor(
        `${name}'s bytes switch`,
        async () =>
            (await frame(fn)
                .getByRole("button", { name: `${name} as bytes`, exact: true })
                .getAttribute("aria-pressed")) === String(pressed),
    );
};
// A strip of bytes as the person reads it: its row marks, and each scalar's bytes.
const strip = (/** @type {Locator} */ cells) =>
    cells.locator(".byte-strip").evaluateAll((strips) =>
        strips.map((s) => ({
            rows: [...s.querySelectorAll(".row-start")].map((row) => row.textContent),
            leaves: [...s.querySelectorAll(".leaf")].map((leaf) => ({
                name: leaf.getAttribute("aria-label"),
                padding: leaf.classList.contains("padding"),
                bytes: [...leaf.querySelectorAll(".cell")].map((cell) => cell.textContent).join(" "),
            })),
        })),
    );

await check("layout: height_sort's Student is 76 bytes, table 380 at its real address, height at +64", async () => {
    await open(page, base, "height_sort", "line");
    await stepUntil("swap_Student", async () => (await frame("swap_Student").count()) === 1, 400);
    const place = async (/** @type {string} */ fn, /** @type {string} */ name) =>
        variable(fn, name).locator(".place .extent").innerText();
    const table = /^· 380 bytes at 0x([0-9a-f]+)/.exec(await place("main", "table"));
    if (!table) throw new Error(`table's place: ${await place("main", "table")}`);
    same(await term("main", "table").innerText(), "Student[5] table", "table's type and name");
    same((await place("swap_Student", "temp")).replace(/ at .*/, ""), "· 76 bytes", "temp's size");
    same((await place("swap_Student", "x")).replace(/ at .*/, ""), "· 4 bytes", "a pointer's size in wasm");
    // x points into table: its value is table's address plus 76 bytes a record before it.
    const link = variable("swap_Student", "x").locator("a.pointer");
    const row = Number(must(/table\[(\d)\]/.exec(await link.innerText()), "row in x's link")[1]);
    same(await link.getAttribute("title"), `0x${(parseInt(table[1], 16) + 76 * row).toString(16)}`, "x's address");
    same(
        await headings(variable("main", "table")),
        ["name +0", "height +64", "weight +68", "amount +72"],
        "the fields",
    );
    same(await variable("main", "table").locator(".cell.padding").count(), 0, "padding in Student");
    await page.click("#stop");
    await status(page);
});

await check("layout: an edited struct with padding shows 24 bytes, 3 padding cells after c and 6 after s", async () => {
    await open(page, base, "chain_assign", "off");
    await status(page);
    await replaceSource(
        page,
        [
            "struct P {",
            "    char c;",
            "    int i;",
            "    short s;",
            "    double d;",
            "};",
            "",
            "int main()",
            "{",
            "    P p;",
            "    p.c = 'a';",
            "    p.i = 1;",
            "    p.s = 2;",
            "    p.d = 0.5;",
            "    return p.c == 'a' ? 0 : 1;",
            "}",
            "",
        ].join("\n"),
    );
    await page.selectOption("#mode", "line");
    await page.click("#run");
    await compiled(page);
    await waitFor("the first step", async () => (await stepShown()) === "step 1 of 1", 10000);
    await stepUntil(
        "p.d set",
        async () => (await variable("main", "p").locator("td").last().innerText()) === "0.5",
        10,
    );
    same(
        (await variable("main", "p").locator(".place .extent").innerText()).replace(/ at .*/, ""),
        "· 24 bytes",
        "p's size",
    );
    same(
        await headings(variable("main", "p")),
        ["c +0", "3 bytes of padding at +1", "i +4", "s +8", "6 bytes of padding at +10", "d +16"],
        "the columns",
    );
    const tds = variable("main", "p").locator("tr").nth(1).locator("td");
    same(
        await tds.evaluateAll((cells) => cells.map((td) => td.querySelectorAll(".cell.padding").length)),
        [0, 3, 0, 0, 6, 0],
        "padding cells in each column",
    );
    same(await variable("main", "p").getByRole("img", { name: "3 bytes of padding" }).count(), 1, "the padding's name");
    // As bytes: the fields' bytes in order, the padding between them marked.
    await switchBytes("main", "p", true);
    const [bytes] = await strip(variable("main", "p"));
    same(
        bytes.leaves.map((leaf) => [leaf.name, leaf.padding, leaf.bytes.split(" ").length]),
        [
            ["p.c", false, 1],
            ["padding", true, 3],
            ["p.i", false, 4],
            ["p.s", false, 2],
            ["padding", true, 6],
            ["p.d", false, 8],
        ],
        "p's bytes",
    );
    same(
        [bytes.leaves[0].bytes, bytes.leaves[2].bytes, bytes.leaves[5].bytes],
        ["61", "01 00 00 00", "00 00 00 00 00 00 e0 3f"],
        "the fields' bytes, little-endian",
    );
    await page.click("#stop");
    await status(page);
});

await check("layout: matrix_totals' first matrix as bytes is one strip, 4 bytes an int, its rows marked", async () => {
    await open(page, base, "matrix_totals", "line");
    await waitFor("the first step", async () => (await stepShown()) === "step 1 of 1");
    const name = await frame("main").locator("dt").first().innerText();
    const [, rowsText, columnsText, matrix] = must(/\[(\d+)\]\[(\d+)\] (\w+)$/.exec(name), "matrix in main's frame");
    const [rows, columns] = [Number(rowsText), Number(columnsText)];
    await stepUntil(
        `${matrix} set`,
        async () => (await variable("main", matrix).locator(".cell.unset").count()) === 0,
        20,
    );
    await switchBytes("main", matrix, true);
    const shown = await strip(variable("main", matrix));
    same(shown.length, 1, "the strips");
    same(
        shown[0].rows,
        Array.from({ length: rows }, (_, i) => `[${i}]`),
        "the row marks",
    );
    same(shown[0].leaves.length, rows * columns, "the ints");
    same(
        shown[0].leaves.filter((leaf) => leaf.bytes.split(" ").length !== 4),
        [],
        "ints not of 4 bytes",
    );
    same(shown[0].leaves[1].name, `${matrix}[0][1]`, "the second int");
    // Little-endian: a small int's low byte comes first, then zeros.
    same(
        shown[0].leaves.filter((leaf) => !/^[0-9a-f]{2} 00 00 00$/.test(leaf.bytes)),
        [],
        "small ints' bytes",
    );
    // Each row begins with its mark: columns ints after each.
    same(
        await variable("main", matrix)
            .locator(".byte-strip > *")
            .evaluateAll((nodes) => nodes.flatMap((node, i) => (node.classList.contains("row-start") ? [i] : []))),
        Array.from({ length: rows }, (_, i) => i * (columns + 1)),
        "where the rows begin",
    );
    // The switches are one stop for Tab, ↓ and ↑ move between them.
    same(
        await page
            .locator("#frames button[data-bytes]")
            .evaluateAll((buttons) =>
                buttons.filter((button) => button.tabIndex === 0).map((button) => button.getAttribute("aria-label")),
            ),
        [`${matrix} as bytes`],
        "the switch that Tab reaches",
    );
    const second = (await frame("main").locator("dt").nth(1).innerText()).split(" ").pop();
    await page.keyboard.press("ArrowDown");
    same(await page.evaluate(() => document.activeElement?.getAttribute("aria-label")), `${second} as bytes`, "↓");
    await page.keyboard.press("ArrowUp");
    same(await page.evaluate(() => document.activeElement?.getAttribute("aria-label")), `${matrix} as bytes`, "↑");
    // The switch holds across steps, as the person left it.
    await next();
    same(await variable("main", matrix).locator(".byte-strip").count(), 1, "the strip a step later");
    await switchBytes("main", matrix, false);
    same(await variable("main", matrix).locator("table.matrix").count(), 1, "the matrix again");
    await page.click("#stop");
    await status(page);
});

await check(
    "layout: float_step's x of 0.01 names its sign, exponent 2⁻⁷, significand and gap; its bytes are four",
    async () => {
        await open(page, base, "float_step", "change");
        const x = variable("main", "x");
        await stepUntil("x = 0.01", async () => (await x.locator(".cell").first().innerText()) === "0.01", 300);
        const fields = await x
            .locator("dl.float")
            .evaluate((dl) =>
                Object.fromEntries(
                    [...dl.querySelectorAll("dt")].map((dt) => [dt.textContent, dt.nextElementSibling?.textContent]),
                ),
            );
        same(
            [fields.sign, fields.exponent, fields.significand],
            ["0 (+)", "01111000 = 2⁻⁷", "1.01000111101011100001010 in binary"],
            "x's fields",
        );
        if (
            !/^the next float is 2⁻³⁰ \(9\.31e-10\) away: adding 0\.01 changes this value only while 0\.01 exceeds half/.test(
                fields.gap ?? "",
            )
        )
            throw new Error(`the gap: ${fields.gap}`);
        await switchBytes("main", "x", true);
        same(
            (await strip(x))[0].leaves.map((leaf) => leaf.bytes),
            ["0a d7 23 3c"],
            "x's bytes, little-endian",
        );
        await page.click("#stop");
        await status(page);
    },
);

await check(
    "arrows: swap_Student's x and y each point by an arrow at the record it reaches in main's table",
    async () => {
        await open(page, base, "height_sort", "line");
        await stepUntil("swap_Student", async () => (await frame("swap_Student").count()) === 1, 400);
        // Each arrow ends on the left edge of the cells that its pointer's link outlines.
        const arrows = await page.evaluate(() => {
            const frames = /** @type {HTMLElement} */ (document.getElementById("frames"));
            const box = frames.getBoundingClientRect();
            return [
                .../** @type {NodeListOf<SVGPathElement>} */ (frames.querySelectorAll("svg.arrows path[marker-end]")),
            ].map((path) => {
                const length = path.getTotalLength();
                const end = path.getPointAtLength(length);
                const link = /** @type {HTMLAnchorElement} */ (
                    document.querySelector(`#${CSS.escape(path.dataset.from ?? "")} a.pointer[data-to]`)
                );
                const cells = /** @type {HTMLElement} */ (document.getElementById(link.hash.slice(1)));
                const target = /** @type {HTMLElement} */ (
                    [
                        .../** @type {NodeListOf<HTMLElement>} */ (
                            cells.querySelectorAll(`[data-address="${link.dataset.to}"]`)
                        ),
                    ].find((node) => Number(node.dataset.size) >= Number(link.dataset.toSize))
                );
                const rect = target.getBoundingClientRect();
                const x = end.x + box.left - frames.scrollLeft;
                const y = end.y + box.top - frames.scrollTop;
                return {
                    from: path.dataset.from,
                    hits: x >= rect.left - 2 && x <= rect.right && y >= rect.top && y <= rect.bottom,
                    hidden: path.closest("svg")?.getAttribute("aria-hidden"),
                };
            });
        });
        const from = arrows.map((arrow) => (arrow.from ?? "").replace(/^cells-\d+-/, ""));
        for (const name of ["x", "y"])
            if (!from.some((f) => f.endsWith(name))) throw new Error(`no arrow from ${name}: ${JSON.stringify(from)}`);
        if (!arrows.every((arrow) => arrow.hits))
            throw new Error(`an arrow ends away from its target: ${JSON.stringify(arrows)}`);
        same(arrows[0].hidden, "true", "the arrows' layer hidden from a screen reader, which follows the links");
        await page.click("#stop");
    },
);

await check(
    "heap: an edited list of three nodes made with new shows three blocks, two arrows between them and one from main; none after the deletes; the block kept named never freed only at the end",
    async () => {
        await open(page, base, "chain_assign", "off");
        await status(page);
        await replaceSource(
            page,
            [
                "struct Node {",
                "    int value;",
                "    Node* next;",
                "};",
                "",
                "int main()",
                "{",
                "    Node* head = nullptr;",
                "    for (int i = 1; i <= 3; i++)",
                "        head = new Node{i, head};",
                "    while (head) {",
                "        Node* next = head->next;",
                "        delete head;",
                "        head = next;",
                "    }",
                "    int* left = new int[4];",
                "    left[0] = 1;",
                "    return 0;",
                "}",
                "",
            ].join("\n"),
        );
        await page.selectOption("#mode", "line");
        await page.click("#run");
        await compiled(page);
        await waitFor("the first step", async () => (await stepShown()) === "step 1 of 1", 10000);
        const heap = page.locator('#frames section[aria-label="the heap"]');
        const blocks = () => heap.locator("dt").filter({ hasText: /^Node$/ });
        // The arrows by where they start: a block's cells, or main's head.
        const arrows = () =>
            page
                .locator("#frames svg.arrows path[marker-end]")
                .evaluateAll((paths) =>
                    paths.map((p) =>
                        (p.getAttribute("data-from") ?? "").replace(/^cells-\d+-/, "").replace(/^block-\d+$/, "block"),
                    ),
                );
        await stepUntil("three blocks", async () => (await blocks().count()) === 3, 60);
        same((await arrows()).sort(), ["block", "block", "head"], "the arrows");
        same(
            await heap
                .locator("dd .extent")
                .first()
                .innerText()
                .then((text) => text.replace(/0x[0-9a-f]+/, "…")),
            "· 8 bytes at …, from line 10 of chain_assign.cpp",
            "a block's size and the line that made it",
        );
        // head's link leads to a block: the one that the arrow from head reaches.
        const link = variable("main", "head").locator("a.pointer");
        if (!/^→ block at 0x[0-9a-f]+$/.test(await link.innerText()))
            throw new Error(`head shows ${await link.innerText()}`);
        await stepUntil("the blocks deleted", async () => (await blocks().count()) === 0, 60);
        same(
            (await arrows()).filter((from) => from === "block"),
            [],
            "arrows from blocks",
        );
        await page.click("#continue");
        await status(page);
        await waitFor("the leak named", async () => (await heap.locator(".leaks li").count()) === 1, 10000);
        same(
            await heap.locator(".leaks li").innerText(),
            "16 bytes from line 16 of chain_assign.cpp",
            "what was never freed",
        );
        // A step before the end, gone back to, shows the block as live, not as never freed.
        const end = await stepShown();
        await page.click("#back");
        await waitFor("a step back", async () => (await stepShown()) !== end, 10000);
        same(await heap.locator(".leaks li").count(), 0, "blocks named never freed before the end");
        same(
            await heap
                .locator("dt")
                .filter({ hasText: /^int\[4\]$/ })
                .count(),
            1,
            "the block, live",
        );
    },
);

await check("layout: the page raised no errors", async () => same(errors, [], "page errors"));
await page.screenshot({ path: path.join(options.out, "memory_layout.png") });
await finish();
