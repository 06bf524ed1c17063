// Makes the share link of one exercise, for a teacher to hand out: the exercise
// folder's exercise.json with what its reference writes for each case, deflated and in
// base64url as the page's edit links are, after "#exercise=". The page opens it as an
// exercise of its own, beside those that ship.
// Usage: node make_link.mjs FOLDER REFERENCE [PAGE]
//   FOLDER     an exercise's folder, PROGRAM/NN-words (FORMAT.md)
//   REFERENCE  its reference.cpp built: a .wasm module (run under Node's WASI), or a
//              native program of Linux or macOS
//   PAGE       the page's address, by default index.html
import { Buffer } from "node:buffer";
import { readFileSync } from "node:fs";
import path from "node:path";
import process from "node:process";
import { deflateSync } from "node:zlib";
import { SHARE_FILES, SHARE_FILE_BYTES } from "../web/ui/edits.js";
import { OUTPUT_LIMIT, catalogue, formatFaults, runCase } from "./cases.mjs";

const [folder, reference, page = "index.html"] = process.argv.slice(2);
if (!folder || !reference) {
    console.error("usage: node make_link.mjs FOLDER REFERENCE [PAGE]");
    process.exit(2);
}
// What the page inflates of a link at most, as for an edit's link.
const LINK_BYTES = SHARE_FILES * SHARE_FILE_BYTES * 2;

const where = path.resolve(folder);
const name = path.basename(where);
const program = catalogue().find((p) => p.name === path.basename(path.dirname(where)));
if (!program || !/^[0-9]{2}-[a-z0-9]+(-[a-z0-9]+)*$/.test(name)) {
    console.error(`${folder}: an exercise's folder is PROGRAM/NN-words, PROGRAM one of the page's programs`);
    process.exit(2);
}
const json = JSON.parse(readFileSync(path.join(where, "exercise.json"), "utf8"));
const faults = formatFaults(json);
if (faults.length) {
    console.error(faults.map((fault) => `${folder}/exercise.json: ${fault}`).join("\n"));
    process.exit(1);
}

const decoder = new TextDecoder("utf-8", { fatal: true });
const cases = [];
for (const [i, c] of json.cases.entries()) {
    const limit = c.limit ?? 2;
    const ran = await runCase(path.resolve(reference), c.input, limit);
    const fault = ran.timedOut ? `did not end within ${limit} s` : ran.tooLong ? `wrote more than ${OUTPUT_LIMIT} bytes`
        : ran.status === null ? "was ended by a signal" : null;
    let expected;
    try {
        expected = decoder.decode(ran.stdout);
    } catch {
        expected = null;
    }
    if (fault || expected === null) {
        console.error(`case ${i} (input ${JSON.stringify(c.input)}): the reference ${fault ?? "wrote bytes that are not UTF-8"}`);
        process.exit(1);
    }
    cases.push({ input: c.input, expected, hidden: c.hidden ?? false, limit,
                 ...(ran.status !== 0 ? { status: ran.status } : {}) });
}

const exercise = { id: `${program.name}/${name}`, program: program.name, file: `${program.folder}/${program.name}.cpp`,
                   title: json.title, task: json.task, level: json.level, cases };
const bytes = Buffer.from(JSON.stringify(exercise), "utf8");
if (bytes.length > LINK_BYTES) {
    console.error(`the exercise takes ${bytes.length} bytes, more than a link may hold (${LINK_BYTES})`);
    process.exit(1);
}
console.log(`${page}?program=${program.name}#exercise=${deflateSync(bytes).toString("base64url")}`);
