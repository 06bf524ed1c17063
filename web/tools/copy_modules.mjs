// Copies ES module packages from node_modules into the site, with the packages they
// import, one file a package, so that the page loads them without a bundler: each
// bare import ("@codemirror/state") becomes a relative one ("./codemirror__state.js").
// Each package's licence goes beside it.
// Usage: node copy_modules.mjs NODE_MODULES OUTPUT_DIR PACKAGE...
import { copyFileSync, existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import path from "node:path";

const [modules, output, ...roots] = process.argv.slice(2);
mkdirSync(output, { recursive: true });
const fileName = (/** @type {string} */ name) => `${name.replace(/^@/, "").replace(/\//g, "__")}.js`;

const done = new Set();
const waiting = [...roots];
while (waiting.length) {
    const name = /** @type {string} */ (waiting.pop()); // the list is not empty
    if (done.has(name)) continue;
    done.add(name);
    const folder = path.join(modules, name);
    const manifest = JSON.parse(readFileSync(path.join(folder, "package.json"), "utf8"));
    const exported = manifest.exports?.["."] ?? manifest.exports;
    const entry =
        (typeof exported === "string" ? exported : (exported?.import?.default ?? exported?.import)) ??
        manifest.module ??
        manifest.main;
    const text = readFileSync(path.join(folder, entry), "utf8").replace(
        /^(\s*(?:import|export)\b[^;'"]*?\bfrom\s*|\s*import\s*)(["'])([^"'./][^"']*)\2/gm,
        (whole, before, quote, bare) => {
            waiting.push(bare);
            return `${before}${quote}./${fileName(bare)}${quote}`;
        },
    );
    writeFileSync(path.join(output, fileName(name)), text);
    const licence = ["LICENSE", "LICENSE.md", "LICENSE.txt"].map((f) => path.join(folder, f)).find(existsSync);
    if (!licence) throw new Error(`${name} has no licence file`);
    copyFileSync(licence, path.join(output, fileName(name).replace(/\.js$/, "-LICENSE.txt")));
}
