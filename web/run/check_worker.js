// One case of an exercise's Check, in a worker of its own: a learner's code may loop
// forever, and the page then ends this worker at the case's time limit (check.js). The
// program reads the case's input as if typed all at once, with no terminal to wait
// for, and writes into a buffer. Traced, every memory error is heard and the run goes
// on past it, so that a case with the right output can still fail naming the line; the
// heap's blocks still held at the end are its leaks.
import { runProgram } from "./wasi.js";
import { receiver } from "./protocol.js";
import { faultSentence } from "./faults.js";
import { Recorder } from "../trace/recorder.js";
import { MemoryError } from "../trace/checks.js";
import { Text } from "../i18n/text.js";
import { OUTPUT_LIMIT, fromCheck, toCheck } from "./check.js";

const FAULTS_KEPT = 8; // a loop past an array's end says the same thing at every turn

/** @typedef {import("./check.js").CaseRun} CaseRun */
/** @typedef {import("./check.js").Problem} Problem */
/** @typedef {import("../i18n/text.js").TextLike} TextLike */

/** @param {Extract<import("./check.js").ToCheck, { type: "run" }>} data */
async function run({ module, map, input }) {
    /** @type {Problem[]} */
    const faults = [];
    /** @type {Set<string>} */
    const said = new Set();
    // Only the statement's place is needed of a fault: its sentence says the rest.
    /** @param {import("../trace/types.js").Fault} fault */
    const heard = (fault) => {
        const key = `${fault.kind}:${fault.site}`;
        if (!said.has(key) && faults.length < FAULTS_KEPT) {
            said.add(key);
            const site = map && fault.site >= 0 ? map.sites[fault.site] : null;
            faults.push({
                kind: fault.kind,
                line: site?.line ?? null,
                sentence: /** @type {TextLike} */ (fault.sentence),
            });
        }
        return false;
    };
    const recorder = map ? new Recorder(map, { keep: 1, checks: heard }) : null;
    let left = new TextEncoder().encode(input);
    /** @type {Uint8Array[]} */
    const parts = [];
    let written = 0;
    let flooded = false;
    const decoder = new TextDecoder();
    const output = () => {
        const all = new Uint8Array(written);
        let at = 0;
        for (const part of parts) {
            all.set(part, at);
            at += part.length;
        }
        return decoder.decode(all);
    };
    const take = (/** @type {number} */ limit) => {
        const part = left.subarray(0, limit);
        left = left.subarray(part.length);
        return part;
    };
    /** @type {CaseRun} */
    let result;
    try {
        const end = await runProgram(
            module,
            {
                read: async (limit) => take(limit),
                readNow: take,
                write: (bytes) => {
                    if (written + bytes.length > OUTPUT_LIMIT) {
                        flooded = true;
                        return undefined;
                    }
                    parts.push(bytes.slice());
                    written += bytes.length;
                    return undefined;
                },
                stopped: () => flooded,
            },
            recorder?.hooks(() => undefined) ?? null,
        );
        result = {
            output: output(),
            status: "status" in end ? end.status : null,
            faults,
            leaks: [],
            failure: flooded ? new Text("exercise.flooded", { size: OUTPUT_LIMIT / 2 ** 20 }) : null,
        };
        if (recorder && map)
            for (const block of recorder.blocks.values()) {
                const site = block.site >= 0 ? map.sites[block.site] : null;
                if (site)
                    result.leaks.push({
                        kind: "leak",
                        line: site.line,
                        sentence: new Text("exercise.leak", {
                            size: block.size,
                            line: site.line,
                            file: map.files[site.file],
                        }),
                    });
            }
    } catch (error) {
        const site = recorder && map && recorder.lastSite >= 0 ? map.sites[recorder.lastSite] : null;
        const where = site && map ? { file: map.files[site.file], line: site.line } : null;
        const failure =
            error instanceof MemoryError
                ? /** @type {TextLike} */ (error.fault.sentence)
                : faultSentence(error, {
                      output: output().slice(-1024),
                      where,
                      calls: recorder ? recorder.frames.map((frame) => frame.fn) : null,
                  });
        result = { output: output(), status: null, faults, leaks: [], failure };
    }
    postMessage(fromCheck.ran(result));
}

const heard = receiver(toCheck, { run });
addEventListener("message", ({ data }) => heard(data));
