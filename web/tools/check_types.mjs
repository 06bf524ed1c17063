// Checks the page's JavaScript by its JSDoc types: runs tsc on each config given (the
// page and its tools, the workers, the tests; their libraries clash in one config) and
// fails on any error, each printed with the lines of its message.
// Usage: node check_types.mjs NPM_DIR CONFIG...
// NPM_DIR is the build's npm folder, whose node_modules has tsc and the packages' types.
import { spawnSync } from "node:child_process";
import path from "node:path";

const [npm, ...configs] = process.argv.slice(2);
if (!npm || !configs.length) {
    console.error("usage: node check_types.mjs NPM_DIR CONFIG...");
    process.exit(2);
}
const root = path.resolve(import.meta.dirname, "../..");
const tsc = path.join(npm, "node_modules/.bin/tsc");
let failed = 0;
for (const config of configs) {
    const run = spawnSync(
        tsc,
        ["-p", config, "--pretty", "false", "--typeRoots", path.join(npm, "node_modules/@types")],
        { cwd: root, encoding: "utf8" },
    );
    if (run.error) throw run.error;
    failed += (run.stdout.match(/^.+?\(\d+,\d+\): error TS\d+/gm) ?? []).length;
    if (run.status !== 0) {
        console.log(run.stdout, run.stderr);
        failed ||= 1;
    }
}
console.log(failed ? `${failed} type errors` : "no type errors");
process.exit(failed ? 1 : 0);
