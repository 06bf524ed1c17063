// The page's compiler, in a worker: Clang and LLD built for WebAssembly
// (@yowasp/clang), with the flags of the suite's WebAssembly build, for programs that
// a person has edited. Each program is built twice: the plain module, and the trace
// build for the memory view (-O0 -g, hooks from its DWARF by trace.js, then binaryen's
// passes of trace_passes.js), as the site's own build makes them.
//
// Under Node, the tests import build() from this module in the built site.
//
// The messages in and out are run/protocol.js's toCompiler and fromCompiler.
import { traceModule } from "./trace.js";
import { fromCompiler, receiver, toCompiler } from "../run/protocol.js";
import { asyncifyPasses, traceModulePasses } from "./trace_passes.js";
import { Text, TextError } from "../i18n/text.js";
// The suite's own flags, as the build writes them from CMake's (flags.js): an edited
// program is built as the one that ships; MEMORY_LIMIT is what it may grow to.
import { LANGUAGE, MEMORY_LIMIT, TRACE_LINK, WARNINGS } from "./flags.js";

/** @typedef {import("../vendor/clang/bundle.js").Tree} Tree */
/** @typedef {import("./trace_passes.js").Binaryen} Binaryen */
/** @typedef {import("../run/protocol.js").BuildRequest} BuildRequest */
/** @typedef {import("../run/protocol.js").BuildResult} BuildResult */
/** @typedef {import("../trace/types.js").TraceMap} TraceMap */
/** @typedef {{ flags: string[], driver: string }} Language  how a source's language is compiled */
/**
 * What clang made: the files it wrote and its messages, or only its messages.
 * @typedef {{ failed?: false, files: Tree, output: string } | { failed: true, output: string }} Ran
 */

const FLAGS = [...LANGUAGE, ...WARNINGS, "-Icommon"];
// A learner's .c file is C, as gcc takes it: clang's C front end, C17, and the C library
// alone, so that `malloc` needs no cast, `new` is a name and sizeof('a') is an int's.
const C_FLAGS = [
    ...LANGUAGE.filter((flag) => !/^-std=|^-f(?:no-)?exceptions$/.test(flag)),
    "-std=c17",
    ...WARNINGS,
    "-Icommon",
];
// What a program has at home: a stack of 8 MiB as Linux gives, clock() (wasi-libc keeps
// it behind a macro and a library of its own), and <bits/stdc++.h> from PAGE_HEADERS.
const HOME = ["-D_WASI_EMULATED_PROCESS_CLOCKS", "-isystem", "page-include"];
// The stack pointer is exported so that a run can tell a stack that ran out from a
// pointer that went astray (wasi.js).
const HOME_LINK = ["-Wl,-z,stack-size=8388608", "-Wl,--export=__stack_pointer", "-lwasi-emulated-process-clocks"];
const LINK = [`-Wl,--max-memory=${MEMORY_LIMIT}`];
// Asserts stay: a learner's assert is part of what the program does, in every mode.
const PLAIN = ["-O3", "-Wl,--strip-all", ...LINK];
// Linked at -O0 too: clang would otherwise optimize the module after linking and
// empty its line table.
const TRACE = ["-O0", "-gdwarf-4", ...LINK, ...TRACE_LINK];

const COMPILER_FILES = [
    "llvm.core.wasm",
    "llvm.core2.wasm",
    "llvm.core3.wasm",
    "llvm.core4.wasm",
    "llvm-resources.tar",
];

// <bits/stdc++.h>, which many learners' programs start with, as libstdc++ has it: every
// standard header that the page's C++ library offers (not <csetjmp> or <thread>, which
// WebAssembly without exceptions and threads cannot have).
const STDCXX_HEADERS = [
    "cassert",
    "cctype",
    "cerrno",
    "cfenv",
    "cfloat",
    "cinttypes",
    "climits",
    "clocale",
    "cmath",
    "cstdarg",
    "cstddef",
    "cstdint",
    "cstdio",
    "cstdlib",
    "cstring",
    "ctime",
    "cuchar",
    "cwchar",
    "cwctype",
    "algorithm",
    "any",
    "array",
    "atomic",
    "bit",
    "bitset",
    "charconv",
    "chrono",
    "codecvt",
    "compare",
    "complex",
    "concepts",
    "deque",
    "exception",
    "filesystem",
    "format",
    "forward_list",
    "fstream",
    "functional",
    "initializer_list",
    "iomanip",
    "ios",
    "iosfwd",
    "iostream",
    "istream",
    "iterator",
    "limits",
    "list",
    "locale",
    "map",
    "memory",
    "memory_resource",
    "new",
    "numbers",
    "numeric",
    "optional",
    "ostream",
    "queue",
    "random",
    "ranges",
    "ratio",
    "regex",
    "scoped_allocator",
    "set",
    "span",
    "sstream",
    "stack",
    "stdexcept",
    "streambuf",
    "string",
    "string_view",
    "system_error",
    "tuple",
    "type_traits",
    "typeindex",
    "typeinfo",
    "unordered_map",
    "unordered_set",
    "utility",
    "valarray",
    "variant",
    "vector",
    "version",
];
const STDCXX = `// The standard headers that this page's C++ library offers, as libstdc++'s header.
#pragma once
${STDCXX_HEADERS.map((header) => `#include <${header}>`).join("\n")}
`;
const PAGE_HEADERS = { "page-include": { bits: { "stdc++.h": STDCXX } } };

/** @type {typeof import("../vendor/clang/bundle.js") | null} */
let clang = null; // the module of @yowasp/clang, once loaded
/** @type {Binaryen | null} */
let binaryen = null; // binaryen.js, loaded when first needed
/** @type {Uint8Array | null} */
let hook = null; // the trace hook's object file, compiled once
/** @type {Uint8Array | null} */
let flush = null; // PROMPT_FLUSH's object file, compiled once

// A prompt without a newline ("word: ") shows before the program waits for its answer,
// as on a terminal: glibc flushes line-buffered output before it reads one, the page's
// C library (wasi-libc) does not. Every read of standard input goes through
// __stdio_read, which each edit is linked to reach through this.
const PROMPT_FLUSH = `#include <cstdio>
extern "C" size_t __real___stdio_read(FILE *file, unsigned char *buffer, size_t size);
extern "C" size_t __wrap___stdio_read(FILE *file, unsigned char *buffer, size_t size) {
    if (file == stdin) {
        std::fflush(stdout);
        std::fflush(stderr);
    }
    return __real___stdio_read(file, buffer, size);
}
`;
const FLUSH_LINK = ["prompt_flush.o", "-Wl,--wrap=__stdio_read"];

// PROMPT_FLUSH's object file, the files to link it from added to `tree`.
/**
 * @param {Tree} tree
 * @returns {Promise<Tree>}
 */
async function withFlush(tree) {
    if (!flush) {
        const made = await run([...FLAGS, "-O2", "-c", "prompt_flush.cpp", "-o", "prompt_flush.o"], {
            "prompt_flush.cpp": PROMPT_FLUSH,
        });
        if (made.failed) throw new Error(`the prompts' flush did not build:\n${made.output}`);
        flush = /** @type {Uint8Array} */ (made.files["prompt_flush.o"]);
    }
    return { ...tree, "prompt_flush.o": flush };
}

// The compiler, fetched on first use; `progress(done)` hears of the bytes fetched.
/**
 * @param {(done: number) => void} [progress]
 */
async function compiler(progress = () => {}) {
    if (!clang) {
        const module = await import("../vendor/clang/bundle.js");
        // No arguments: the compiler is fetched and made ready, and nothing run.
        await module.runClang(undefined, {}, { fetchProgress: ({ doneLength }) => progress(doneLength) });
        clang = module;
    }
    return clang.runClang;
}

// Runs clang++ (or `driver`) with `args` on the files `tree`; { files, output } with
// what it wrote, or { failed: true, output } if it failed.
/**
 * @param {string[]} args
 * @param {Tree} tree
 * @param {string} [driver]
 * @returns {Promise<Ran>}
 */
async function run(args, tree, driver = "clang++") {
    const runClang = await compiler();
    let output = "";
    const decoder = new TextDecoder();
    const stream = (/** @type {Uint8Array | null} */ bytes) => {
        if (bytes) output += decoder.decode(bytes, { stream: true });
    };
    try {
        // Given files, clang answers with the tree that it leaves.
        const files = /** @type {Tree} */ (await runClang([driver, ...args], tree, { stdout: stream, stderr: stream }));
        return { files, output };
    } catch (error) {
        if (error?.code !== undefined && error?.files)
            // clang's exit status, not a crash
            return { failed: true, output: output || error.message };
        throw error;
    }
}

// The nested folders that runClang takes, from paths such as "common/console_io.hpp".
/**
 * @param {Record<string, string>} files
 * @returns {Tree}
 */
function treeOf(files) {
    /** @type {Tree} */
    const tree = {};
    for (const [path, text] of Object.entries(files)) {
        const parts = path.split("/");
        let folder = tree;
        for (const part of parts.slice(0, -1)) folder = /** @type {Tree} */ (folder[part] ??= {});
        folder[parts[parts.length - 1]] = text;
    }
    return tree;
}

// binaryen.js, loaded when first needed.
/** @returns {Promise<Binaryen>} */
async function optimizer() {
    binaryen ??= (await import("../vendor/binaryen/index.js")).default;
    return binaryen;
}

// Builds programs/NAME from `files` (path -> text), the trace hook from `hookSource`:
// the builds named in `kinds`, "plain" and "trace". With `asyncify`, the plain module
// is made able to wait without the browser's promise integration.
// A learner's own program is `source`, a path among `files` ending in .c or .cpp; the
// answer's `language` says which it was compiled as.
/**
 * @param {{ id: string } & BuildRequest} request
 * @returns {Promise<BuildResult>}
 */
export async function build({ id, name, folder, files, hookSource, asyncify, kinds = ["plain", "trace"], source }) {
    /** @type {Record<string, number>} */
    const times = {};
    source ??= `${folder}/${name}.cpp`;
    const c = source.endsWith(".c");
    if (!hasMain(files[source] ?? "")) throw new TextError(new Text("compiler.noMain", { file: source }));
    const tree = { ...treeOf(files), ...PAGE_HEADERS };
    /** @type {Language} */
    const lang = { flags: c ? C_FLAGS : FLAGS, driver: c ? "clang" : "clang++" };
    const result = fromCompiler.compiled({ id, ok: true, diagnostics: "", times, memoryLimit: MEMORY_LIMIT });
    result.language = c ? "C" : "C++";
    if (kinds.includes("plain")) {
        const started = performance.now();
        const plain = await run(
            [...lang.flags, ...HOME, ...PLAIN, source, ...FLUSH_LINK, ...HOME_LINK, "-o", "plain.wasm"],
            await withFlush(tree),
            lang.driver,
        );
        times.plain = performance.now() - started;
        result.diagnostics = plain.output;
        if (plain.failed) return { ...result, ok: false, note: noteOf(plain.output) };
        const module = /** @type {Uint8Array} */ (plain.files["plain.wasm"]);
        result.plain = asyncify ? asyncifyPasses(await optimizer(), module) : module;
    }
    if (kinds.includes("trace")) {
        const traced = await traceBuild(source, tree, files, hookSource, times, lang);
        if (!result.plain) result.diagnostics = traced.diagnostics;
        if (!traced.ok)
            return { ...result, ok: false, diagnostics: traced.diagnostics, note: noteOf(traced.diagnostics) };
        Object.assign(result, { trace: traced.trace, map: traced.map });
    }
    return result;
}

// Whether `text` defines a `main`, comments and strings aside: an empty editor is told
// so before a build whose linker would say it in its own words.
/**
 * @param {string} text
 * @returns {boolean}
 */
function hasMain(text) {
    const code = text.replace(/\/\*[\s\S]*?\*\/|\/\/[^\n]*|"(?:\\.|[^"\\\n])*"|'(?:\\.|[^'\\\n])*'/g, " ");
    return /\bmain\s*\(/.test(code);
}

// What a failed build's messages mean in a learner's terms, if clang's own words need
// it: a Text, or undefined.
/**
 * @param {string} output
 * @returns {Text | undefined}
 */
function noteOf(output) {
    // The page's C++ library is built without exceptions, so try and throw cannot work.
    if (/with exceptions disabled/.test(output)) return new Text("compiler.noExceptions");
    return undefined;
}

// The trace build of `source` in `lang` ({ flags, driver }): { ok, diagnostics, trace, map }.
/**
 * @param {string} source
 * @param {Tree} tree
 * @param {Record<string, string>} files
 * @param {string | undefined} hookSource  needed by the first trace build alone
 * @param {Record<string, number>} times
 * @param {Language} lang
 * @returns {Promise<{ ok: false, diagnostics: string } | { ok: true, diagnostics: string, trace: Uint8Array, map: TraceMap }>}
 */
async function traceBuild(source, tree, files, hookSource, times, lang) {
    let started = performance.now(); // times: clang, then trace with the hooks, binaryen
    if (!hook) {
        // Optimized, as the site's build compiles it (web/CMakeLists.txt).
        const made = await run([...FLAGS, "-O2", "-c", "trace_hook.cpp", "-o", "trace_hook.o"], {
            "trace_hook.cpp": /** @type {string} */ (hookSource),
        });
        if (made.failed) throw new TextError(new Text("compiler.hookFailed", { output: made.output }));
        hook = /** @type {Uint8Array} */ (made.files["trace_hook.o"]);
    }
    const traced = await run(
        [...lang.flags, ...HOME, ...TRACE, source, "trace_hook.o", ...FLUSH_LINK, ...HOME_LINK, "-o", "trace.wasm"],
        { ...(await withFlush(tree)), "trace_hook.o": hook },
        lang.driver,
    );
    times.clang = performance.now() - started;
    if (traced.failed) return { ok: false, diagnostics: traced.output };
    const own = (/** @type {string} */ path) => path.replace(/^\//, "");
    const { module, map } = traceModule(/** @type {Uint8Array} */ (traced.files["trace.wasm"]), (path) =>
        own(path) in files ? own(path) : null,
    );
    times.trace = performance.now() - started;

    started = performance.now();
    const trace = traceModulePasses(await optimizer(), module, map);
    times.binaryen = performance.now() - started;
    return { ok: true, diagnostics: traced.output, trace, map };
}

// What the page asks, by protocol.js's toCompiler; a request that fails is answered
// with its error.
const heard = receiver(toCompiler, {
    load: async () => {
        // The compiler's own total counts its sysroot before it was trimmed: the
        // server tells the sizes of the files as the site has them.
        const sizes = await Promise.all(
            COMPILER_FILES.map((file) =>
                fetch(new URL(`../vendor/clang/${file}`, import.meta.url), { method: "HEAD" }).then(
                    (response) => Number(response.headers.get("content-length")) || 0,
                    () => 0,
                ),
            ),
        );
        const total = sizes.reduce((sum, size) => sum + size, 0);
        await compiler((done) => postMessage(fromCompiler.progress(done, Math.max(total, done))));
        postMessage(fromCompiler.loaded());
    },
    compile: async (data) => {
        const result = await build(data);
        // The modules' own buffers, which clang and binaryen made for them alone.
        const transfer = /** @type {ArrayBuffer[]} */ ([result.plain?.buffer, result.trace?.buffer].filter(Boolean));
        postMessage(result, transfer);
    },
});

if (typeof WorkerGlobalScope !== "undefined")
    addEventListener("message", async ({ data }) => {
        try {
            await heard(data);
        } catch (error) {
            postMessage(fromCompiler.failed(data.id, error?.text ?? String(error?.message ?? error)));
        }
    });
