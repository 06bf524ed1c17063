// Memory errors in edited programs, each caught where it happens: a table of edits,
// each built by the page's compiler, run traced with the checks on, and stopped by the
// error it makes, which must be the one expected, said at its line; and edits that
// make none. (The shipped programs run under the same checks in trace_cases.)
// Usage: node memory_errors_test.mjs --site SITE
import { readFileSync } from "node:fs";
import path from "node:path";
import { parseArgs } from "node:util";
import { MemoryError } from "../../web/trace/checks.js";
import { pageCompiler, runModule } from "./harness.mjs";

const { values: options } = parseArgs({ options: { site: { type: "string" } } });
if (!options.site) throw new Error("usage: node memory_errors_test.mjs --site SITE");
const { build } = await pageCompiler(options.site);
const header = readFileSync(path.join(options.site, "sources/common/console_io.hpp"), "utf8");
const wordCopy = readFileSync(path.join(options.site, "sources/strings/word_copy.cpp"), "utf8");

// A program of `body`'s lines inside main, after the headers and `before`; its lines
// are numbered from 1 at the first header.
/**
 * @param {string[]} body
 * @param {string[]} [before]
 */
const program = (body, before = []) =>
    [
        "#include <cstdio>",
        "#include <cstdlib>",
        "",
        ...before,
        "int main()",
        "{",
        ...body.map((line) => `    ${line}`),
        "    return 0;",
        "}",
        "",
    ].join("\n");
const STUDENT = [
    "struct Student {",
    "    char name[64];",
    "    int height;",
    "    int weight;",
    "    long amount;",
    "};",
    "",
];

// Each edit: the error it must stop at (kind, line, sentence), or null for none; what
// is typed to it, and its file, if not the defaults.
/** @type {[string, string, [string, number, RegExp] | null, string?, string?][]} */
const cases = [
    [
        "index 5 of a 5-element array, written",
        program(["int a[5] = {1, 2, 3, 4, 5};", "int i = 5;", "a[i] = 0;"]),
        ["bounds", 8, /: `a\[5\]` is past the end of `a` \(5 elements, 20 bytes\)$/],
    ],
    [
        "index 5 of a 5-element array, read",
        program(["int a[5] = {1, 2, 3, 4, 5};", "int i = 5;", 'std::printf("%d\\n", a[i]);']),
        ["bounds", 8, /: `a\[5\]` is past the end of `a` \(5 elements, 20 bytes\)$/],
    ],
    [
        "index 5 of a table of 5 records",
        program(["Student table[5] = {};", "int i = 5;", "table[i].height = 170;"], STUDENT),
        ["bounds", 15, /^edit\.cpp line 15: `table\[5\]` is past the end of `table` \(5 records, 380 bytes\)$/],
    ],
    [
        "index -1, before the start",
        program(["int a[3] = {};", "int i = -1;", "a[i] = 1;"]),
        ["bounds", 8, /`a\[-1\]` is before the start of `a`/],
    ],
    [
        "word_copy's loop without its NUL test runs past str",
        wordCopy.replace(/while \(\(d\[i\] = s\[i\]\) != '\\0'\)\n(\s*)i\+\+;/, "for (;; i++)\n$1d[i] = s[i];"),
        // It reads s[128], past word, before it writes d[128], past str.
        ["walk", 12, /reads past the end of `word` \(128 bytes\), walking it 1 byte at a time$/],
        "ABC\n",
        "strings/word_copy.cpp",
    ],
    [
        "a pointer one past the end, dereferenced",
        program(["int a[3] = {1, 2, 3};", "int* p = a + 3;", 'std::printf("%d\\n", *p);']),
        ["between", 8, /`\*p` reads just past the end of `a` \(3 elements, 12 bytes\)/],
    ],
    [
        "a read through a null pointer",
        program(["int* p = nullptr;", 'std::printf("%d\\n", *p);']),
        ["null", 7, /`\*p` reads through a null pointer$/],
    ],
    [
        "a write through a null pointer",
        program(["int* p = nullptr;", "*p = 5;"]),
        ["null", 7, /`\*p` writes through a null pointer$/],
    ],
    [
        "a block used after delete",
        program(["int* p = new int(3);", "delete p;", 'std::printf("%d\\n", *p);']),
        ["freed", 8, /reads 4 bytes of a block that line 7 freed \(4 bytes at 0x[0-9a-f]+\)$/],
    ],
    [
        "a block freed twice",
        program(["void* p = std::malloc(4);", "std::free(p);", "std::free(p);"]),
        ["free", 8, /is freed a second time: line 7 freed it$/],
    ],
    [
        "a write past a heap block's end",
        program(["int* p = new int[4];", "p[4] = 1;"]),
        ["heap", 7, /writes past the end of the block of 16 bytes from line 6$/],
    ],
    [
        "an int printed before it is set",
        program(["int x;", 'std::printf("%d\\n", x);']),
        ["unset", 7, /`x` is used before anything set it$/],
    ],
    [
        "a row's index one past in a loop over a 3-by-3 table",
        program([
            "int m[3][3] = {};",
            "int total = 0;",
            "for (int i = 0; i < 3; i++)",
            "    m[i][3] = i;",
            'std::printf("%d\\n", total);',
        ]),
        ["bounds", 9, /: `m\[0\]\[3\]` is past the end of `m\[0\]` \(3 elements, 12 bytes\)$/],
    ],
    [
        "a loop one past a table of 4 records",
        program(
            ["Cell board[4] = {};", "for (int i = 0; i <= 4; i++)", "    board[i].count = i;"],
            ["struct Cell {", "    int count;", "    char mark;", "};", ""],
        ),
        ["bounds", 13, /: `board\[4\]` is past the end of `board` \(4 records, 32 bytes\)$/],
    ],
    [
        "a write through the second of two null pointers",
        program([
            "int* p = nullptr;",
            "int* q = nullptr;",
            "int n = 1;",
            "if (n > 0)",
            "    *q = 5;",
            'std::printf("%p\\n", static_cast<void*>(p));',
        ]),
        ["null", 10, /: `\*q` writes through a null pointer$/],
    ],
    [
        "a free of a pointer moved into its block",
        program(["char* p = static_cast<char*>(std::malloc(20));", "p += 3;", "std::free(p);"]),
        ["free", 8, /: `p` is freed, but it points 3 bytes into the block of 20 bytes from line 6, not at its start$/],
    ],
    [
        "a block grown by realloc, moved, read where it was copied",
        program([
            "int* p = static_cast<int*>(std::malloc(8 * sizeof(int)));",
            "for (int i = 0; i < 8; i++)",
            "    p[i] = i;",
            "int* keep = static_cast<int*>(std::malloc(16));",
            "p = static_cast<int*>(std::realloc(p, 256));",
            "int sum = 0;",
            "for (int i = 0; i < 8; i++)",
            "    sum += p[i];",
            'std::printf("%d\\n", sum);',
            "std::free(keep);",
            "std::free(p);",
        ]),
        null,
    ],
    [
        "strlen of a full 11-byte array",
        program(['char s[11] = "abcdefghij";', 'std::printf("%zu\\n", std::strlen(s));'], ["#include <cstring>", ""]),
        null,
    ],
    [
        "a write through a pointer never set",
        program(["int* p;", "*p = 5;"]),
        ["unset", 7, /: writes at the value of `p`, which nothing set: it is no address/],
    ],
    [
        "a pointer to a returned function's local",
        program(
            ["int* p = make_value(21);", 'std::printf("%d\\n", *p);'],
            ["int* make_value(int v)", "{", "    int local = v * 2;", "    return &local;", "}", ""],
        ),
        ["dangling", 13, /: `\*p` reads where `make_value`'s frame was: `p` points into it, and it ended at line 7$/],
    ],
    [
        "strcpy of 8 characters into 8 bytes, its NUL past them",
        program(
            ["char dst[8];", 'char src[] = "abcdefgh";', "std::strcpy(dst, src);", 'std::printf("%s\\n", dst);'],
            ["#include <cstring>", ""],
        ),
        [
            "copy",
            10,
            /: `strcpy\(dst, src\)` copies 9 bytes into `dst`, the 8 characters of `src` and the NUL after them, but `dst` has room for 8 bytes: the NUL goes past its end$/,
        ],
    ],
    [
        "strcat onto a string whose array has no room for the NUL",
        program(
            ["char s[11];", 'std::strcpy(s, "hello");', 'std::strcat(s, " world");', 'std::printf("%s\\n", s);'],
            ["#include <cstring>", ""],
        ),
        [
            "copy",
            10,
            /: `strcat\(s, " world"\)` makes a string of 12 bytes in `s`, the 5 characters there, the 6 characters of `" world"` and the NUL after them, but `s` has room for 11 bytes: the NUL goes past its end$/,
        ],
    ],
    [
        "memcpy of an array onto itself, one element on",
        program(
            ["int a[6] = {1, 2, 3, 4, 5, 6};", "int n = 4;", "std::memcpy(a + 1, a, n * sizeof a[0]);"],
            ["#include <cstring>", ""],
        ),
        [
            "overlap",
            10,
            /: `memcpy` copies 16 bytes from `a` to `a \+ 1`, and the two ranges share 12 bytes: .*; `memmove` is the call for ranges that overlap$/,
        ],
    ],
    [
        "memcpy past the end of an array that another follows, not an overlap",
        program(
            ['char src[32] = "abcdefghijklmnopqrstuvwxyz";', "char dst[8];", "std::memcpy(dst, src, 16);"],
            ["#include <cstring>", ""],
        ),
        ["copy", 10, /: copies 16 bytes into `dst`, but `dst` has room for 8 bytes: the last 8 bytes go past its end$/],
    ],
    [
        "scanf given an int never set, not its address",
        program(["int n;", 'std::scanf("%d", n);', 'std::printf("%d\\n", n);']),
        [
            "argument",
            7,
            /: `scanf`'s argument 2, for `%d`, is `n`, which nothing set, so no address: `%d` needs a pointer of type `int \*`, such as `&n`$/,
        ],
        "12\n",
    ],
    [
        "scanf given an int's value, not its address",
        program(["int count = 5;", 'std::scanf("%d %d", &count, count);']),
        [
            "argument",
            7,
            /: `scanf`'s argument 3, for `%d`, is `count`, whose value 5 is no address: `%d` needs a pointer of type `int \*`, such as `&count`$/,
        ],
        "1 2\n",
    ],
    [
        "printf given a null pointer for %s",
        program(["const char* name = nullptr;", 'std::printf("%d %s\\n", 1, name);']),
        [
            "argument",
            7,
            /: `printf`'s argument 3, for `%s`, is `name`, a null pointer: `%s` needs a pointer of type `char \*`$/,
        ],
    ],
    [
        "scanf and printf given what their conversions take",
        program(
            [
                "int i = 0;",
                "double d = 0;",
                "char word[16];",
                "char c = 0;",
                "long long big = 0;",
                "short sh = 0;",
                "static unsigned count;",
                "P p = {};",
                "int* heap = static_cast<int*>(std::malloc(2 * sizeof(int)));",
                "int* q = &i;",
                'std::scanf("%d %lf %15s %c %lld %hd", &i, &d, word, &c, &big, &sh);',
                'std::scanf("%d %lf %7s %d%*d %u %d", &p.x, &p.y, p.name, &table[1], &count, q);',
                'std::scanf(" %[a-z] %d", word, &heap[1]);',
                'std::printf("%d %.2f %s %c %lld %hd %u\\n", i, d, word, c, big, sh, count);',
                'std::printf("%*d|%-4s|%zu%% %s %p %d\\n", 3, p.x, "ab", sizeof p, p.name, static_cast<void*>(q), heap[1]);',
                "std::free(heap);",
            ],
            ["struct P {", "    int x;", "    double y;", "    char name[8];", "};", "int table[4];", ""],
        ),
        null,
        "1 2.5 hello x 123456789012 7\n3 4.5 bob 10 11 12 13\nabc 14\n",
    ],
    [
        "a recursion without end, 1000 bytes a call",
        program(
            ['std::printf("%d\\n", down(0));'],
            [
                "int down(int n)",
                "{",
                "    char here[1000];",
                "    here[0] = static_cast<char>(n);",
                "    return down(here[0] + 1) + 1;",
                "}",
                "",
            ],
        ),
        ["stack", 8, /: its stack ran out: probably a function that calls itself without end \(endless recursion\)$/],
    ],
    [
        "a recursion 5000 calls deep",
        program(
            ['std::printf("%d\\n", depth(5000));'],
            [
                "int depth(int n)",
                "{",
                "    int here[2] = {n, 0};",
                "    return n == 0 ? 0 : 1 + depth(here[0] - 1);",
                "}",
                "",
            ],
        ),
        null,
    ],
    [
        "qsort calling back a comparison of the program's",
        program(
            [
                "int a[6] = {5, 3, 9, 1, 7, 2};",
                "std::qsort(a, 6, sizeof a[0], by_value);",
                'std::printf("%d %d\\n", a[0], a[5]);',
            ],
            [
                "int by_value(const void* x, const void* y)",
                "{",
                "    int left = *static_cast<const int*>(x);",
                "    int right = *static_cast<const int*>(y);",
                "    return (left > right) - (left < right);",
                "}",
                "",
            ],
        ),
        null,
    ],
    [
        "a callee writing through a pointer to its caller's local, then a pointer kept into the caller's frame",
        program(
            [
                "int total = 0;",
                "add_to(&total, 4);",
                "add_to(&total, 5);",
                "int* p = &total;",
                'std::printf("%d\\n", *p);',
            ],
            ["void add_to(int* sum, int n)", "{", "    *sum += n;", "}", ""],
        ),
        null,
    ],
    [
        "strcpy and strcat with room for the NUL, memmove over itself",
        program(
            [
                "char s[12];",
                'std::strcpy(s, "hello");',
                'std::strcat(s, " world");',
                "std::memmove(s + 1, s, 5);",
                "int n = 5;",
                "std::memmove(s + 2, s, static_cast<unsigned>(n));",
                "char t[12];",
                "std::memcpy(t, s, sizeof t);",
                'std::printf("%s %zu %s\\n", s, std::strlen(s), t);',
            ],
            ["#include <cstring>", ""],
        ),
        null,
    ],
    [
        "a list walked to its null next",
        program(
            [
                "Node c = {3, nullptr};",
                "Node b = {2, &c};",
                "Node a = {1, &b};",
                "int sum = 0;",
                "for (Node* n = &a; n != nullptr; n = n->next)",
                "    sum += n->value;",
                'std::printf("%d\\n", sum);',
            ],
            ["struct Node {", "    int value;", "    Node* next;", "};", ""],
        ),
        null,
    ],
    [
        "a record with a field not set, copied whole",
        program(
            ["P p;", "p.a = 1;", "P q = p;", 'std::printf("%d\\n", q.a);'],
            ["struct P {", "    int a;", "    int b;", "};", ""],
        ),
        null,
    ],
    [
        "a pointer walk that stops at the end",
        program([
            "int a[4] = {1, 2, 3, 4};",
            "int sum = 0;",
            "for (int* p = a; p != a + 4; p++)",
            "    sum += *p;",
            'std::printf("%d\\n", sum);',
        ]),
        null,
    ],
];

let failed = 0;
for (const [name, source, expected, input = "", file = "records/edit.cpp"] of cases) {
    try {
        const folder = file.split("/")[0];
        const result = await build({
            id: name,
            name: path.basename(file, ".cpp"),
            folder,
            asyncify: false,
            kinds: ["trace"],
            files: { [file]: source, "common/console_io.hpp": header },
        });
        if (!result.ok) throw new Error(`it did not compile:\n${result.diagnostics}`);
        /** @type {import("../../web/trace/types.js").Fault | null} */
        let fault = null;
        const run = await runModule(result.trace, {
            input,
            map: result.map,
            recorder: { checks: () => true },
            io: { readNow: () => null },
        });
        if (run.error && !(run.error instanceof MemoryError)) throw run.error;
        if (run.error instanceof MemoryError) fault = run.error.fault;
        const site = fault && fault.site >= 0 ? result.map.sites[fault.site] : null;
        const got = fault ? [fault.kind, site?.line, fault.sentence] : null;
        if (!expected && got) throw new Error(`it stopped at ${JSON.stringify(got)}`);
        if (expected && (!got || got[0] !== expected[0] || got[1] !== expected[1] || !expected[2].test(got[2])))
            throw new Error(
                `expected ${expected[0]} at line ${expected[1]} matching ${expected[2]}, got ${JSON.stringify(got)}`,
            );
        console.log(`ok   ${name}${got ? `: ${got[2]}` : ""}`);
    } catch (error) {
        failed++;
        console.log(`FAIL ${name}: ${error.message}`);
    }
}
console.log(`${cases.length - failed} passed, ${failed} failed`);
process.exitCode = failed ? 1 : 0;
