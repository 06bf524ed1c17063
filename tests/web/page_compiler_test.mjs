// The page's compiler builds the suite as the wasm preset does: every program is
// compiled under Node with the page's own compiler worker module (build() of
// compiler_worker.js in the built site, with the same flags), and the case table runs
// against the modules it made, under Node's WASI.
// Usage: node page_compiler_test.mjs --site SITE --out DIR --python PYTHON
import { spawnSync } from "node:child_process";
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { parseArgs } from "node:util";

const { values: options } = parseArgs({ options: {
    site: { type: "string" }, out: { type: "string" }, python: { type: "string" },
} });
const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, "../..");
const { build } = await import(pathToFileURL(path.join(options.site, "compiler_worker.js")).href);
const catalogue = JSON.parse(readFileSync(path.join(options.site, "programs.json"), "utf8"));
const hookSource = readFileSync(path.join(options.site, "trace_hook.cpp"), "utf8");
mkdirSync(options.out, { recursive: true });

let failed = 0;
for (const program of catalogue.subsystems.flatMap((subsystem) => subsystem.programs)) {
    const files = {};
    for (const file of [`${program.folder}/${program.name}.cpp`, "common/console_io.hpp", ...(program.headers ?? [])])
        files[file] = readFileSync(path.join(root, file), "utf8");
    const started = performance.now();
    const result = await build({ id: program.name, name: program.name, folder: program.folder, files, hookSource,
                                 asyncify: false });
    const took = ((performance.now() - started) / 1000).toFixed(2);
    if (!result.ok || result.diagnostics.trim()) {
        failed++;
        console.log(`FAIL ${program.name} does not build cleanly (${took} s)\n${result.diagnostics}`);
        continue;
    }
    writeFileSync(path.join(options.out, `${program.name}.wasm`), result.plain);
    console.log(`ok   ${program.name} built in ${took} s, plain ${result.plain.length} and trace ${result.trace.length} bytes`);
}

const cases = spawnSync(options.python, [path.join(root, "tests/run_cases.py"), "--bin-dir", options.out,
                                         "--exe-suffix", ".wasm", "--charset", "UTF-8", "--newline", "LF",
                                         `--launcher=${process.execPath} --no-warnings ${path.join(root, "tests/wasi_run.mjs")}`],
                        { stdio: "inherit" });
process.exitCode = failed || cases.status !== 0 ? 1 : 0;
