// Makes the trace build of a program when building the site: its module with hooks and
// its map (trace.js), then binaryen's passes (trace_passes.js), as the page's compiler
// makes them for an edited program.
// Usage: node make_trace.mjs MODULE.wasm SOURCE_ROOT BINARYEN.js TRACE.wasm MAP.json
import { readFile, writeFile } from "node:fs/promises";
import { pathToFileURL } from "node:url";
import { traceModule } from "../compile/trace.js";
import { traceModulePasses } from "../compile/trace_passes.js";

const [input, root, binaryenFile, output, mapFile] = process.argv.slice(2);
const prefix = root.endsWith("/") ? root : `${root}/`;
const { module, map } = traceModule(await readFile(input), (path) =>
    path.startsWith(prefix) ? path.slice(prefix.length) : null,
);
const binaryen = (await import(pathToFileURL(binaryenFile).href)).default;
await writeFile(output, traceModulePasses(binaryen, module, map));
await writeFile(mapFile, JSON.stringify(map));
