// The trace build put together (trace.js) on the small module of trace_fixture.mjs:
// its map is the map writer's, its module reports the program's lines as they run,
// and a module that cannot be traced is refused with what to do.
//
// Usage: node trace_module_test.mjs
import assert from "node:assert/strict";
import { debugSections } from "../../../web/compile/dwarf.js";
import { traceModule } from "../../../web/compile/trace.js";
import { traceMap } from "../../../web/compile/trace_map.js";
import { sections } from "../../../web/compile/wasm_bytes.js";
import { check, finish } from "./check.mjs";
import { fixture, ownFile } from "./trace_fixture.mjs";

const { bytes } = fixture();

check("the map, and a module that reports each line as it runs", () => {
    /** @type {(Uint8Array | ArrayBuffer | number[])[]} */
    const inputs = [bytes, /** @type {ArrayBuffer} */ (bytes.buffer.slice(0)), [...bytes]];
    for (const input of inputs) {
        const { module, map } = traceModule(input, ownFile);
        const list = sections(bytes);
        assert.deepEqual(map, traceMap(bytes, list, debugSections(bytes, list), ownFile));
        /** @type {number[]} */
        const lines = [];
        const imports = {
            env: { memory: new WebAssembly.Memory({ initial: 1 }), other() {} },
            trace: {
                line: (/** @type {number} */ _, /** @type {number} */ site) =>
                    site >= 0 && lines.push(map.sites[site].line),
            },
        };
        const { exports } = new WebAssembly.Instance(new WebAssembly.Module(module), imports);
        const sum = /** @type {(n: number) => number} */ (exports.sum);
        assert.equal(sum(2), 2);
        assert.deepEqual(lines, [2, 3, 4, 3, 4, 3, 5]);
    }
    assert.deepEqual([...bytes], [...fixture().bytes], "the input is left as it was");
});

check("a module that cannot be traced, and why", () => {
    /** @type {[Uint8Array, RegExp][]} */
    const cases = [
        [fixture({ debug: false }).bytes, /no debug information: compile it with -g and link it at -O0/],
        [fixture({ hook: false }).bytes, /does not import trace.line: link the trace hook with it/],
        [Uint8Array.from([1, 2, 3, 4]), /not a WebAssembly module/],
    ];
    for (const [input, message] of cases) assert.throws(() => traceModule(input, ownFile), message);
});

finish();
