// Runs a WASI program (a .wasm file) under Node's own WASI, with this process's
// standard streams and the current folder, and ends with the program's exit status.
// Usage: node --no-warnings wasi_run.mjs PROGRAM.wasm [ARGS...]
//
// The global `process` is used, not an import of node:process: importing it turns
// standard input non-blocking, and reads would then fail with EAGAIN.
import { readFile } from "node:fs/promises";
import { WASI } from "node:wasi";

const [file, ...args] = process.argv.slice(2);
const wasi = new WASI({
    version: "preview1",
    args: [file, ...args],
    env: {},
    preopens: { ".": "." },  // unit tests write their captures here; programs open nothing
    returnOnExit: true,
});
const module = await WebAssembly.compile(await readFile(file));
const instance = await WebAssembly.instantiate(module, wasi.getImportObject());
process.exitCode = wasi.start(instance);
