// A learner's own program, C or C++, runs in the page as it runs at home: each case is
// built by the page's compiler as the page builds an edit, run under Node through the
// page's WASI plain and traced (with the recorder, as live mode runs it), and must write
// what gcc's or g++'s build writes, or end with the sentence that faults.js gives.
// With --part K/N, only every Nth case from the Kth, so that the parts can run side by
// side: two of the C++ cases take most of the whole's time.
// Usage: node own_program_test.mjs --site SITE [--part K/N]
import path from "node:path";
import { parseArgs } from "node:util";
import { faultSentence } from "../../web/run/faults.js";
import { isText } from "../../web/i18n/text.js";
import { pageCompiler, runModule } from "./harness.mjs";

const { values: options } = parseArgs({ options: { site: { type: "string" }, part: { type: "string" } } });
if (!options.site) throw new Error("usage: node own_program_test.mjs --site SITE [--part K/N]");
const [part, parts] = (options.part ?? "1/1").split("/").map(Number);
if (!(parts >= 1 && part >= 1 && part <= parts)) throw new Error(`--part ${options.part}: not K/N with 1 <= K <= N`);
// Whether the case numbered `index` among all of this test's cases is in this part.
const mine = (/** @type {number} */ index) => index % parts === part - 1 && ++ran > 0;
let ran = 0; // the cases of this part, which must be some
const { build } = await pageCompiler(options.site);

/**
 * A case: its name, the learner's file and its text, what the run is given, and what
 * it must write (all of it) or the sentence it must end with.
 * @typedef {{ name: string, file: string, source: string, input?: string, args?: string[],
 *             output?: string, sentence?: RegExp }} Case
 */
/** @type {Case[]} */
const CASES = [
    {
        name: "C is compiled as C",
        file: "mine/sizes.c",
        output: "4 1 0\n",
        source: `#include <stdio.h>
#include <stdlib.h>
int twice();
int main(void) {
    int *new = malloc(sizeof *new);
    *new = 1;
    printf("%zu %d %d\\n", sizeof('a'), *new, twice(0));
    free(new);
    return 0;
}
int twice(int x) { return 2 * x; }
`,
    },
    {
        name: "command-line arguments, argv[0] the program's name",
        file: "mine/args.c",
        args: ["args", "one", "two words"],
        output: "3 args|one|two words|\n",
        source: `#include <stdio.h>
int main(int argc, char *argv[]) {
    printf("%d ", argc);
    for (int i = 0; i < argc; i++)
        printf("%s|", argv[i]);
    printf("\\n");
}
`,
    },
    {
        name: "time() and clock()",
        file: "mine/clock.c",
        output: "now ticks\n",
        source: `#include <stdio.h>
#include <time.h>
int main(void) {
    time_t now = time(NULL);
    clock_t ticks = clock();
    printf("%s %s\\n", now > 1700000000 ? "now" : "never", ticks >= 0 ? "ticks" : "none");
}
`,
    },
    {
        name: "getenv in C",
        file: "mine/env.c",
        output: "/home/learner (none)\n",
        source: `#include <stdio.h>
#include <stdlib.h>
int main(void) {
    const char *missing = getenv("NO_SUCH_NAME");
    printf("%s %s\\n", getenv("HOME"), missing ? missing : "(none)");
}
`,
    },
    {
        name: "std::cin and std::cout",
        file: "mine/doubled.cpp",
        input: "21\n",
        output: "number? 42\n",
        source: `#include <iostream>
int main() {
    int n = 0;
    std::cout << "number? ";
    std::cin >> n;
    std::cout << n * 2 << std::endl;
}
`,
    },
    {
        name: "<bits/stdc++.h>",
        file: "mine/sorted.cpp",
        output: "1 2 3 ok\n",
        source: `#include <bits/stdc++.h>
using namespace std;
int main() {
    vector<int> v{3, 1, 2};
    sort(v.begin(), v.end());
    map<string, int> m{{"ok", 1}};
    for (int x : v) cout << x << ' ';
    cout << m.begin()->first << '\\n';
}
`,
    },
    {
        name: "a failed assert said with its expression and line",
        file: "mine/assert.c",
        sentence: /^assertion `x > 0` failed at line 6$/,
        source: `#include <assert.h>
#include <stdio.h>
int main(void) {
    int x = 0;
    printf("before\\n");
    assert(x > 0);
    printf("after\\n");
}
`,
    },
    {
        name: "an assert's side effect kept",
        file: "mine/effect.cpp",
        output: "1\n",
        source: `#include <cassert>
#include <cstdio>
int main() {
    int n = 0;
    assert(++n == 1);
    std::printf("%d\\n", n);
}
`,
    },
    {
        name: "a 4 MB local array",
        file: "mine/big.c",
        output: "7\n",
        source: `#include <stdio.h>
#include <string.h>
int main(void) {
    char big[4000000];
    memset(big, 7, sizeof big);
    printf("%d\\n", big[sizeof big - 1]);
}
`,
    },
    {
        name: "a local array past the 8 MiB stack",
        file: "mine/bigger.c",
        sentence: /^its stack ran out.*8 MiB/,
        source: `#include <stdio.h>
#include <string.h>
int main(void) {
    char big[16000000];
    volatile int i = 5;
    memset(big, 7, sizeof big);
    printf("%d\\n", big[i]);
}
`,
    },
];

let failed = 0;

// Runs `module` (traced if `map`) on `input` with `args`: what it wrote, and the
// sentence of its fault if it failed.
/**
 * @param {Uint8Array<ArrayBuffer>} module
 * @param {import("../../web/trace/types.js").TraceMap | null} map
 * @param {string} input
 * @param {string[] | undefined} args
 * @returns {Promise<{ output: string, sentence: string | null }>}
 */
async function run(module, map, input, args) {
    const { status, error, output, recorder } = await runModule(module, { input, args, map });
    if (error) {
        const calls = recorder ? recorder.frames.map((frame) => frame.fn) : null;
        return { output, sentence: String(faultSentence(error, { output, calls })) };
    }
    return { output, sentence: status ? `exit status ${status}` : null };
}

for (const { name, file, source, input = "", args, output, sentence } of CASES.filter((_, i) => mine(i))) {
    const problems = [];
    const built = await build({
        id: name,
        name: path.basename(file).replace(/\.\w+$/, ""),
        folder: path.dirname(file),
        source: file,
        files: { [file]: source },
        asyncify: true,
    });
    if (!built.ok) {
        failed++;
        console.log(`FAIL ${name}: does not build\n${built.diagnostics}`);
        continue;
    }
    if (built.language !== (file.endsWith(".c") ? "C" : "C++")) problems.push(`compiled as ${built.language}`);
    for (const [kind, module, map] of /** @type {const} */ ([
        ["plain", built.plain, null],
        ["traced", built.trace, built.map],
    ])) {
        const got = await run(module, map, input, args);
        if (output !== undefined && (got.output !== output || got.sentence))
            problems.push(
                `${kind}: wrote ${JSON.stringify(got.output)}${got.sentence ? `, then "${got.sentence}"` : ""}`,
            );
        if (sentence && !sentence.test(got.sentence ?? "")) problems.push(`${kind}: "${got.sentence}"`);
    }
    failed += problems.length ? 1 : 0;
    console.log(problems.length ? `FAIL ${name}: ${problems.join("; ")}` : `ok   ${name}`);
}

// What fails to build is said in the learner's terms: an editor with no main before
// anything is compiled, try and throw as what this page's C++ cannot do yet.
/** @type {[string, string, string][]} */
const REFUSED = [
    ["an empty editor", "", "compiler.noMain"],
    ["a main in a comment only", "// int main() { }\n", "compiler.noMain"],
    ["exceptions", "int main() {\n    try { throw 1; } catch (int) { return 1; }\n}\n", "compiler.noExceptions"],
];
for (const [name, source, key] of REFUSED.filter((_, i) => mine(CASES.length + i))) {
    let told;
    try {
        const built = await build({
            id: name,
            name: "mine",
            folder: "mine",
            source: "mine/mine.cpp",
            files: { "mine/mine.cpp": source },
            asyncify: true,
            kinds: ["plain"],
        });
        told = built.ok ? "built" : (built.note?.key ?? `no note: ${built.diagnostics}`);
    } catch (error) {
        told = isText(error?.text) ? error.text.key : String(error);
    }
    failed += told === key ? 0 : 1;
    console.log(told === key ? `ok   ${name}: ${key}` : `FAIL ${name}: ${told}, not ${key}`);
}
if (!ran) {
    failed++;
    console.log(`FAIL part ${part} of ${parts} holds no case`);
}
process.exitCode = failed ? 1 : 0;
