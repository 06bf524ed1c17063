// A prompt without a newline shows before the program waits for its answer, as on a
// terminal: an edit built by the page's compiler (under Node, from the built site) has
// written "word: " and "number: " by the time it reads each answer, plain and traced.
// Usage: node prompts_test.mjs --site SITE
import { parseArgs } from "node:util";
import { pageCompiler, runModule } from "./harness.mjs";

const { values } = parseArgs({ options: { site: { type: "string" } } });
if (!values.site) throw new Error("usage: node prompts_test.mjs --site SITE");
const { build } = await pageCompiler(values.site);

const SOURCE = `#include <cstdio>
int main()
{
    char word[32];
    std::printf("word: ");
    if (std::scanf("%31s", word) != 1)
        return 1;
    int number = 0;
    std::fputs("number: ", stdout);
    if (std::scanf("%d", &number) != 1)
        return 1;
    std::printf("%s %d\\n", word, number * 2);
}
`;
const result = await build({
    id: "prompts",
    name: "prompts",
    folder: "edits",
    files: { "edits/prompts.cpp": SOURCE },
    asyncify: true,
});
if (!result.ok) throw new Error(`the page's compiler did not build it:\n${result.diagnostics}`);

let failed = 0;
for (const [mode, module, map] of [
    ["plain", result.plain, null],
    ["traced", result.trace, result.map],
]) {
    let output = "";
    /** @type {string[]} */
    const heard = []; // what the terminal showed at each read
    let left = new TextEncoder().encode("cat\n21\n");
    // A line at a time, as a terminal gives what is typed.
    /** @param {number} limit */
    const take = (limit) => {
        heard.push(output);
        const part = left.subarray(0, Math.min(limit, left.indexOf(10) + 1 || left.length));
        left = left.subarray(part.length);
        return part;
    };
    const run = await runModule(module, {
        map,
        io: {
            read: async (limit) => take(limit),
            readNow: take,
            write: (bytes) => {
                output += new TextDecoder().decode(bytes);
                return undefined;
            },
        },
    });
    const ok =
        run.status === 0 &&
        heard[0] === "word: " &&
        heard[1] === "word: number: " &&
        output === "word: number: cat 42\n";
    failed += ok ? 0 : 1;
    console.log(
        `${ok ? "ok  " : "FAIL"} ${mode}: the terminal showed ${JSON.stringify(heard)} at the reads` +
            `${ok ? "" : ` and ${JSON.stringify(output)} in all (status ${run.status}, ${run.error ?? "no error"})`}`,
    );
}
process.exitCode = failed ? 1 : 0;
