// The trace format as written down against the site's own maps and steps, under Node:
// every key of every shipped program's map, and of the steps that the recorder makes
// of a run of one, is named in web/trace/FORMAT.md and typed in web/trace/types.js, so
// that a field the code adds cannot go unwritten.
//
// Usage: node trace_format_test.mjs [--site DIR]  (the built site: build/wasm/web, or
// ../web from the tests' build folder, where CTest runs it)
import assert from "node:assert/strict";
import { existsSync, readFileSync, readdirSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { runModule } from "../harness.mjs";
import { check, finish } from "./check.mjs";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../../..");
const named = process.argv.indexOf("--site");
const site = [
    named > 0 ? process.argv[named + 1] : null,
    path.resolve("../web"),
    path.join(root, "build/wasm/web"),
].find((folder) => folder && existsSync(path.join(folder, "programs")));
if (!site) throw new Error("no built site: pass --site DIR");
const programs = path.join(site, "programs");

// The names that FORMAT.md writes as code, and those that types.js types.
const format = readFileSync(path.join(root, "web/trace/FORMAT.md"), "utf8");
const inFormat = new Set(
    [...format.matchAll(/`([^`]+)`|```[^]*?```/g)].flatMap(([span]) => span.match(/[A-Za-z_]\w*/g) ?? []),
);
const types = readFileSync(path.join(root, "web/trace/types.js"), "utf8");
const inTypes = new Set([...types.matchAll(/@property \{[^}]*\} \[?(\w+)|[{,] (\w+)\??:/g)].map((m) => m[1] ?? m[2]));

// Every key of `value` at any depth, each with the path of the first place it was met.
/**
 * @param {unknown} value
 * @param {string} where
 * @param {Map<string, string>} [found]
 */
function keys(value, where, found = new Map()) {
    if (ArrayBuffer.isView(value)) return found;
    if (Array.isArray(value)) {
        for (const item of value) keys(item, `${where}[]`, found);
    } else if (value && typeof value === "object") {
        for (const [key, item] of Object.entries(value)) {
            if (!found.has(key)) found.set(key, `${where}.${key}`);
            keys(item, `${where}.${key}`, found);
        }
    }
    return found;
}

// The keys that FORMAT.md or types.js leaves out, as "path" strings.
/** @param {Map<string, string>} found */
function unwritten(found) {
    return [...found]
        .filter(([key]) => !inFormat.has(key) || !inTypes.has(key))
        .map(
            ([key, where]) =>
                `${where}${inFormat.has(key) ? "" : " (FORMAT.md)"}${inTypes.has(key) ? "" : " (types.js)"}`,
        );
}

const maps = readdirSync(programs)
    .filter((file) => file.endsWith(".map.json"))
    .sort();

check("every key of the shipped programs' maps is written down", () => {
    assert.ok(maps.length > 0, `no maps in ${programs}`);
    const found = new Map();
    for (const file of maps)
        keys(JSON.parse(readFileSync(path.join(programs, file), "utf8")), file.replace(".map.json", ""), found);
    assert.deepEqual(unwritten(found), []);
});

await check("every key of a traced run's steps is written down", async () => {
    // height_sort: records in an array, a call that swaps two of them; its input ends at once.
    const file = path.join(programs, "height_sort.trace.wasm");
    const map = JSON.parse(readFileSync(file.replace(".trace.wasm", ".map.json"), "utf8"));
    const found = new Map();
    const { recorder } = await runModule(readFileSync(file), {
        input: "3\nKim 170\nLee 160\nPark 180\n",
        map,
        onStep: (step, _, recorder) => {
            keys(step, "step", found);
            return recorder.total > 20000;
        },
    });
    const total = recorder?.total ?? 0;
    assert.ok(found.has("frames") && total > 10, `${total} steps`);
    assert.deepEqual(unwritten(found), []);
});

finish();
