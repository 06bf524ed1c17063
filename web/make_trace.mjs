// Makes the trace build of a program when building the site: its module with hooks
// and its map (trace.js).
// Usage: node make_trace.mjs MODULE.wasm SOURCE_ROOT HOOKED.wasm MAP.json
import { readFile, writeFile } from "node:fs/promises";
import { traceModule } from "./trace.js";

const [input, root, output, mapFile] = process.argv.slice(2);
const prefix = root.endsWith("/") ? root : `${root}/`;
const { module, map } = traceModule(await readFile(input),
                                    (path) => (path.startsWith(prefix) ? path.slice(prefix.length) : null));
await writeFile(output, module);
await writeFile(mapFile, JSON.stringify(map));
