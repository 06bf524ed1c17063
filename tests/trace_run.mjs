// Runs a program's trace module (NAME.trace.wasm, with NAME.map.json beside it) under
// Node through the page's WASI and recorder, with this process's standard streams, and
// ends with the program's exit status: the trace build must write what the plain one
// writes, and find no memory error in it (each is said on standard error, and the run
// then ends with status 125, which no program of the suite ends with).
// Usage: node trace_run.mjs PROGRAM.trace.wasm
import { readFileSync, readSync, writeSync } from "node:fs";
import { runModule } from "./web/harness.mjs";

const ERRNO_IO = 29;
const ERRNO_NOSPC = 51;
const ERRNO_PIPE = 64;

const file = process.argv[2];
const map = JSON.parse(readFileSync(file.replace(/\.trace\.wasm$/, ".map.json"), "utf8"));
const faults = [];

// Standard input, read as the program asks for it; a pipe that has nothing yet waits.
function readInput(limit) {
    const buffer = new Uint8Array(Math.max(1, limit));
    for (;;) {
        try {
            return buffer.subarray(0, readSync(0, buffer, 0, buffer.length, null));
        } catch (error) {
            if (error.code === "EOF")
                return new Uint8Array(0);
            if (error.code !== "EAGAIN")
                throw error;
            Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, 5);
        }
    }
}

function write(bytes) {
    try {
        for (let done = 0; done < bytes.length;)
            done += writeSync(1, bytes, done);
    } catch (error) {
        return { EPIPE: ERRNO_PIPE, ENOSPC: ERRNO_NOSPC }[error.code] ?? ERRNO_IO;
    }
    return undefined;
}

const result = await runModule(readFileSync(file), {
    map, recorder: { checks: (fault) => { faults.push(fault); return false; } },
    io: { read: async (limit) => readInput(limit), readNow: (limit) => readInput(limit), write },
});
if (result.error)
    throw result.error;
for (const fault of faults)
    process.stderr.write(`memory error: ${fault.sentence}\n`);
process.exitCode = faults.length ? 125 : result.status;
