// Writes files.json for the site: every file of it, as a path from the site's folder,
// sorted, and "build", a hash over their paths and contents, which changes whenever
// any of them does. The service worker names its cache by it and keeps what it lists.
// Usage: node list_site.mjs SITE_DIR OUTPUT [--folder FOLDER]... FILE...
// FILEs are the build's outputs (full paths or paths from SITE_DIR); each FOLDER (from
// SITE_DIR) is taken whole, for a tool that writes more files than it names.
import { createHash } from "node:crypto";
import { readdirSync, readFileSync, renameSync, statSync, writeFileSync } from "node:fs";
import path from "node:path";

const [site, output, ...rest] = process.argv.slice(2);
const files = new Set();

// Every file under `folder`, as paths from the site.
/** @param {string} folder */
function walk(folder) {
    for (const entry of readdirSync(path.join(site, folder), { withFileTypes: true })) {
        const name = `${folder}/${entry.name}`;
        if (entry.isDirectory()) walk(name);
        else files.add(name);
    }
}

for (let i = 0; i < rest.length; i++) {
    if (rest[i] === "--folder") {
        walk(rest[++i]);
        continue;
    }
    const relative = path.relative(site, path.resolve(site, rest[i])).split(path.sep).join("/");
    if (relative.startsWith("../") || !statSync(path.join(site, relative)).isFile())
        throw new Error(`${rest[i]} is not a file of the site ${site}`);
    files.add(relative);
}
files.delete(path.relative(site, output));

// The build's hash: over each file's path and the hash of its contents, in path order.
const listed = [...files].sort();
const whole = createHash("sha256");
for (const file of listed)
    whole.update(
        `${file}\n${createHash("sha256")
            .update(readFileSync(path.join(site, file)))
            .digest("hex")}\n`,
    );
const build = whole.digest("hex").slice(0, 16);

// Written whole or not at all, so that a stopped build leaves no half list behind.
writeFileSync(`${output}.part`, `${JSON.stringify({ build, files: listed }, null, 1)}\n`);
renameSync(`${output}.part`, output);
