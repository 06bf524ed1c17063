// The hooks spliced into the small module of trace_fixture.mjs, run: the module still
// validates, computes what it did, and calls trace.line at each site as the statements
// run (inside a loop at each pass), with the frame's base and a held record's address
// where the map says; the debug sections are gone and the names kept.
//
// Usage: node hook_splice_test.mjs
import assert from "node:assert/strict";
import { spliceHooks } from "../../../web/compile/hook_splice.js";
import { sections } from "../../../web/compile/wasm_bytes.js";
import { check, finish } from "./check.mjs";
import { fixture } from "./trace_fixture.mjs";

const { bytes, at } = fixture();
const list = sections(bytes);
const HOOK = 1; // after env.other
const STACK_TOP = 65536;

/** @typedef {import("../../../web/trace/types.js").Site} Site */
/** @typedef {import("../../../web/trace/types.js").TraceMap} TraceMap */

// sum's statements, lines 2 to 5 of the fixture's program.
/** @type {[string, number][]} */
const LINES = [
    ["P1", 2],
    ["P2", 3],
    ["P4", 4],
    ["P5", 5],
];
/** @type {Site[]} */
const SITES = LINES.map(([mark, line]) => ({ fn: 0, file: 0, line, address: at[mark] }));

/**
 * Instantiates `module`; its sum(n) and twice(n), and the hook's calls as [first, site].
 * @param {Uint8Array} module
 */
function run(module) {
    /** @type {[number, number][]} */
    const calls = [];
    const imports = {
        env: { memory: new WebAssembly.Memory({ initial: 1 }), other() {} },
        trace: { line: (/** @type {number} */ value, /** @type {number} */ site) => calls.push([value, site]) },
    };
    const instance = new WebAssembly.Instance(new WebAssembly.Module(module), imports);
    const exports = /** @type {{ sum(n: number): number, twice(n: number): number }} */ (
        /** @type {unknown} */ (instance.exports)
    );
    return { calls, exports };
}

/**
 * A map of what spliceHooks reads: the sites, and the functions' bases and variables.
 * @param {Site[]} sites
 * @param {{ base: object | null, vars: object[] }[]} functions
 * @returns {TraceMap}
 */
function mapOf(sites, functions) {
    return /** @type {TraceMap} */ (/** @type {unknown} */ ({ sites, functions }));
}

// The calls that sum(n) makes of the hook: a call begins, with the stack's top before
// its frame is made, then each statement, the loop's test once a pass, each with `held`
// before it if there is one.
/**
 * @param {number} n
 * @param {Site[]} sites
 * @param {number} base
 * @param {number} [held]
 */
function expected(n, sites, base, held) {
    const site = (/** @type {number} */ line) => [
        ...(held === undefined ? [] : [[held, -1]]),
        [base, sites.findIndex((s) => s.line === line)],
    ];
    const lines = [2, ...Array.from({ length: n }, () => [3, 4]).flat(), 3, 5];
    return [[STACK_TOP, -2], ...lines.flatMap(site)];
}

check("each site's hook, with the frame's base and a held record's address", () => {
    const reversed = [...SITES].reverse();
    /** @type {[string, Site[], object | null, object[], number, number | undefined][]} */
    const cases = [
        ["base in a local", SITES, { local: 1 }, [], STACK_TOP - 16, undefined],
        ["base in a global", SITES, { global: 0 }, [], STACK_TOP, undefined],
        ["no base", SITES, null, [], 0, undefined],
        [
            "a record held in a local",
            SITES,
            { local: 1 },
            [
                { name: "n", frame: 12 },
                { name: "r", local: 0 },
            ],
            STACK_TOP - 16,
            3,
        ],
        ["sites not in the order of their code", reversed, { local: 1 }, [], STACK_TOP - 16, undefined],
    ];
    for (const [name, sites, base, vars, value, held] of cases) {
        const { calls, exports } = run(spliceHooks(bytes, list, mapOf(sites, [{ base, vars }]), HOOK));
        assert.equal(exports.sum(3), 3, name);
        assert.deepEqual(calls, expected(3, sites, value, held), name);
        calls.length = 0;
        assert.equal(exports.twice(4), 8, `${name}: a function after the spliced one`);
        assert.deepEqual(calls, [], `${name}: a function without sites is left as it was`);
    }
});

check("the debug sections dropped, the names kept", () => {
    const module = spliceHooks(bytes, list, mapOf(SITES, [{ base: { local: 1 }, vars: [] }]), HOOK);
    assert.deepEqual(
        sections(module)
            .filter((s) => s.id === 0)
            .map((s) => s.name),
        ["name"],
    );
    assert.deepEqual(
        sections(module).map((s) => s.id),
        list.map((s) => s.id).filter((id, k) => id || list[k].name === "name"),
    );
});

check("a module without sites runs as it did", () => {
    const { calls, exports } = run(spliceHooks(bytes, list, mapOf([], []), HOOK));
    assert.deepEqual([exports.sum(5), exports.twice(2), calls], [5, 4, []]);
});

check("a site before its function's code is refused", () => {
    const sites = [{ fn: 0, file: 0, line: 1, address: at.sum }];
    assert.throws(
        () => spliceHooks(bytes, list, mapOf(sites, [{ base: null, vars: [] }]), HOOK),
        /site 0 \(line 1\) lies before its function's code/,
    );
});

finish();
