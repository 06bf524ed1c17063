// The page's compiler builds the suite as the wasm preset does: every program is
// compiled under Node with the page's own compiler worker module (build() of
// compiler_worker.js in the built site, with the same flags), and the case table runs
// against the modules it made, under Node's WASI. With --program, only that program, so
// that the programs' builds can run side by side.
// Usage: node page_compiler_test.mjs --site SITE --out DIR --python PYTHON [--program NAME]
import { spawnSync } from "node:child_process";
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { availableParallelism } from "node:os";
import path from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { parseArgs } from "node:util";
import { pageCompiler, runModule } from "./harness.mjs";

const { values } = parseArgs({
    options: {
        site: { type: "string" },
        out: { type: "string" },
        python: { type: "string" },
        program: { type: "string" },
    },
});
if (!values.site || !values.out || !values.python)
    throw new Error("usage: node page_compiler_test.mjs --site SITE --out DIR --python PYTHON [--program NAME]");
const options = /** @type {typeof values & { site: string, out: string, python: string }} */ (values);
const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, "../..");
const { build } = await pageCompiler(options.site);
/** @type {import("../../web/run/site.js").Catalogue} */
const catalogue = JSON.parse(readFileSync(path.join(options.site, "programs.json"), "utf8"));
mkdirSync(options.out, { recursive: true });

let failed = 0;
const traces = new Map(); // the page's trace builds, by program
const programs = catalogue.subsystems
    .flatMap((subsystem) => subsystem.programs)
    .filter((program) => !options.program || program.name === options.program);
if (!programs.length) throw new Error(`the catalogue has no program ${options.program}`);
for (const program of programs) {
    /** @type {Record<string, string>} */
    const files = {};
    for (const file of [`${program.folder}/${program.name}.cpp`, "common/console_io.hpp", ...(program.headers ?? [])])
        files[file] = readFileSync(path.join(root, file), "utf8");
    const started = performance.now();
    const result = await build({
        id: program.name,
        name: program.name,
        folder: program.folder,
        files,
        asyncify: false,
    });
    const took = ((performance.now() - started) / 1000).toFixed(2);
    if (!result.ok || result.diagnostics.trim()) {
        failed++;
        console.log(`FAIL ${program.name} does not build cleanly (${took} s)\n${result.diagnostics}`);
        continue;
    }
    writeFileSync(path.join(options.out, `${program.name}.wasm`), result.plain);
    traces.set(program.name, result);
    console.log(
        `ok   ${program.name} built in ${took} s, plain ${result.plain.length} and trace ${result.trace.length} bytes`,
    );
}

// The page's compiler describes string literals as variables of their own, without a
// name: a pointer to one is still drawn as the string it reaches.
const { describe } = /** @type {typeof import("../../web/trace/describe.js")} */ (
    await import(pathToFileURL(path.join(options.site, "trace/describe.js")).href)
);
for (const [name, input, variable, expected] of [
    ["string_forms", "", "ptr", '"123"'],
    ["hand_choice", "0\n", "hands", '"가위" "바위" "보"'],
].filter(([name]) => programs.some((program) => program.name === name))) {
    const { trace, map } = traces.get(name) ?? {};
    if (!trace) {
        failed++;
        continue;
    }
    /** @type {string | null | undefined} */
    let shown = null;
    const run = await runModule(trace, {
        input,
        map,
        onStep: (step, memory) => {
            // a pointer's text, or an array's of pointers
            const value =
                /** @type {{ set?: boolean, text?: string, items?: { set: boolean, text: string }[] } | undefined} */ (
                    describe(map, step, memory)[0].vars.find((v) => v.name === variable)?.value
                );
            if (value?.set || value?.items?.every((item) => item.set))
                shown = value.items ? value.items.map((item) => item.text).join(" ") : value.text;
        },
    });
    if (run.error) throw run.error;
    const ok = shown === expected;
    failed += ok ? 0 : 1;
    console.log(
        `${ok ? "ok  " : "FAIL"} ${name}: ${variable} in the page's trace build shows ${JSON.stringify(shown)}` +
            (ok ? "" : `, not ${JSON.stringify(expected)}`),
    );
}

// The cases side by side, one a core (run_cases.py runs those that time the program alone).
const cases = spawnSync(
    options.python,
    [
        path.join(root, "tests/run_cases.py"),
        "--bin-dir",
        options.out,
        "--exe-suffix",
        ".wasm",
        "--charset",
        "UTF-8",
        "--newline",
        "LF",
        "--jobs",
        String(availableParallelism()),
        ...programs.flatMap((program) => ["--program", program.name]),
        `--launcher=${process.execPath} --no-warnings ${path.join(root, "tests/wasi_run.mjs")}`,
    ],
    { stdio: "inherit" },
);
process.exitCode = failed || cases.status !== 0 ? 1 : 0;
