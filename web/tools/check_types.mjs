// Checks the page's JavaScript by its JSDoc types: runs tsc on each config given and
// fails on any error, except in the files listed below, whose errors are counted and
// printed without failing. tsc checks every file that a checked file imports, so a
// tsconfig "exclude" cannot leave a module out; this list can.
// Usage: node check_types.mjs NPM_DIR CONFIG...
// NPM_DIR is the build's npm folder, whose node_modules has tsc and the packages' types.
import { spawnSync } from "node:child_process";
import path from "node:path";

// Modules that are being reworked and are still to be given their types. The list is
// to go: a file leaves it once tsc passes it.
/** @type {Set<string>} */
const pending = new Set();

const [npm, ...configs] = process.argv.slice(2);
if (!npm || !configs.length) {
    console.error("usage: node check_types.mjs NPM_DIR CONFIG...");
    process.exit(2);
}
const root = path.resolve(import.meta.dirname, "../..");
const tsc = path.join(npm, "node_modules/.bin/tsc");
let failed = 0;
/** @type {Map<string, number>} */
const waiting = new Map();
for (const config of configs) {
    const run = spawnSync(tsc, ["-p", config, "--pretty", "false",
                                "--typeRoots", path.join(npm, "node_modules/@types")],
                          { cwd: root, encoding: "utf8" });
    if (run.error)
        throw run.error;
    // An error is a line "file(line,col): error TSn: ..." with the lines that go on
    // with its message indented below it.
    let shown = false;
    for (const line of run.stdout.split("\n")) {
        const error = /^(.+?)\(\d+,\d+\): error TS\d+/.exec(line);
        if (error) {
            const file = path.relative(root, path.resolve(root, error[1])).split(path.sep).join("/");
            shown = !pending.has(file);
            if (shown)
                failed++;
            else
                waiting.set(file, (waiting.get(file) ?? 0) + 1);
        } else if (!line.startsWith(" ")) {
            shown = line !== "";
        }
        if (shown)
            console.log(line);
    }
    if (run.status !== 0 && !/error TS/.test(run.stdout)) {
        console.log(run.stdout, run.stderr);
        failed++;
    }
}
for (const file of pending)
    console.log(waiting.has(file) ? `still to be typed: ${file}, ${waiting.get(file)} errors`
                                  : `${file} has no type errors: take it off the list`);
console.log(failed ? `${failed} type errors` : "no type errors outside the list");
process.exit(failed ? 1 : 0);
