// The messages between the page and its workers, under Node: each one that protocol.js
// makes crosses a structured clone (as postMessage copies it) and reaches the handler of
// its own name on the other side with its fields whole; a handler for a message that
// does not exist is refused.
//
// Usage: node protocol_test.mjs
import assert from "node:assert/strict";
import { fromCompiler, fromRun, receiver, toCompiler, toRun } from "../../../web/run/protocol.js";
import { check, finish } from "./check.mjs";

const bytes = new Uint8Array([1, 2, 3]);
// The smallest module there is: its magic number and version.
const module = new WebAssembly.Module(new Uint8Array([0, 0x61, 0x73, 0x6d, 1, 0, 0, 0]));
/** @type {import("../../../web/trace/types.js").TraceMap} */
const map = { files: [], functions: [], globals: [], types: [], sites: [], constants: [], layout: null };
const step = { number: 1, change: 1, changed: true, site: 0, from: -1, frames: [], heap: [], globals: [] };
const fault = {
    kind: "unset",
    sentence: { key: "check.fault", params: {} },
    address: 8,
    size: 4,
    site: 0,
    object: null,
    step: 1,
};

/** @type {[table: Record<string, Function>, message: { type: string }, arrives: { type: string } & Record<string, unknown>][]} */
const cases = [
    [
        toRun,
        toRun.start({ module, map, mode: "line", memoryLimit: 16, drift: "x", goOn: true, args: ["a", "-v"] }),
        { type: "start", module, map, mode: "line", memoryLimit: 16, drift: "x", goOn: true, args: ["a", "-v"] },
    ],
    [toRun, toRun.input(bytes), { type: "input", bytes }],
    [toRun, toRun.credit(3), { type: "credit", bytes: 3 }],
    [toRun, toRun.mode("change"), { type: "mode", mode: "change" }],
    [toRun, toRun.resume(), { type: "resume" }],
    [toRun, toRun.resume({ depth: 2, below: true }), { type: "resume", target: { depth: 2, below: true } }],
    [toRun, toRun.send(), { type: "send" }],
    [toRun, toRun.stop(), { type: "stop" }],
    [fromRun, fromRun.read(16), { type: "read", limit: 16 }],
    [fromRun, fromRun.write(bytes), { type: "write", bytes }],
    [fromRun, fromRun.memory(bytes), { type: "memory", bytes }],
    [
        fromRun,
        fromRun.steps({ steps: [step], newest: true, paused: false, total: 9, changes: 4 }),
        { type: "steps", steps: [step], newest: true, paused: false, total: 9, changes: 4 },
    ],
    [fromRun, fromRun.warning(fault), { type: "warning", fault }],
    [fromRun, fromRun.exit({ status: 3 }), { type: "exit", status: 3 }],
    [fromRun, fromRun.exit({ stopped: true }), { type: "exit", stopped: true }],
    [
        fromRun,
        fromRun.failed("it ran out of stack", { file: "a.cpp", line: 4 }),
        { type: "failed", where: { file: "a.cpp", line: 4 }, message: "it ran out of stack" },
    ],
    [
        fromRun,
        fromRun.failed(fault.sentence, null, fault),
        { type: "failed", where: null, message: fault.sentence, fault },
    ],
    [toCompiler, toCompiler.load(), { type: "load" }],
    [
        toCompiler,
        toCompiler.compile("a:1", {
            name: "a",
            folder: "f",
            files: { "f/a.cpp": "" },
            asyncify: false,
            kinds: ["trace"],
        }),
        {
            type: "compile",
            id: "a:1",
            name: "a",
            folder: "f",
            files: { "f/a.cpp": "" },
            asyncify: false,
            kinds: ["trace"],
        },
    ],
    [fromCompiler, fromCompiler.progress(5, 10), { type: "progress", done: 5, total: 10 }],
    [fromCompiler, fromCompiler.loaded(), { type: "loaded" }],
    [
        fromCompiler,
        fromCompiler.compiled({ id: "a:1", ok: false, diagnostics: "error", times: {}, memoryLimit: 1 }),
        { type: "compiled", id: "a:1", ok: false, diagnostics: "error", times: {}, memoryLimit: 1 },
    ],
    [fromCompiler, fromCompiler.failed("a:1", "no clang"), { type: "failed", id: "a:1", message: "no clang" }],
];

check("every message crosses to the handler of its name, its fields whole", () => {
    for (const [table, message, expected] of cases) {
        /** @type {[string, unknown][]} */
        const heard = [];
        const handlers = Object.fromEntries(
            Object.keys(table).map((name) => [name, (/** @type {unknown} */ data) => heard.push([name, data])]),
        );
        receiver(table, handlers)(structuredClone(message));
        assert.deepEqual(heard, [[expected.type, expected]], expected.type);
    }
});

check("every constructor's message names itself: a receiver finds each", () => {
    for (const table of [toRun, fromRun, toCompiler, fromCompiler])
        for (const name of Object.keys(table))
            assert.ok(
                cases.some(([of, message]) => of === table && message.type === name),
                `a case of ${name}`,
            );
});

check("a handler for a message that does not exist is refused; an unhandled one is let pass", () => {
    // tsc refuses these names as well; the receiver must refuse them in untyped code.
    // @ts-expect-error
    assert.throws(() => receiver(toRun, { strat: () => {} }), /strat/);
    // @ts-expect-error
    assert.throws(() => receiver(fromRun, { input: () => {} }), /input/, "a message of the other way");
    assert.equal(receiver(fromRun, { read: () => 1 })(fromRun.write(bytes)), undefined);
    assert.equal(receiver(fromRun, { read: () => 1 })(fromRun.read(1)), 1, "the handler's answer");
});

finish();
