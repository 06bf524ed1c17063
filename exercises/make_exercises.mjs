// Writes the site's exercises.json: every exercise of exercises/, each case with what
// its reference wrote, run under Node's WASI with the case's input, and the status it
// ended with where that is not 0. A reference that runs past a case's limit, writes more
// than a page shows or writes what is not UTF-8 fails the build: its exercise could not
// be checked.
// Usage: node make_exercises.mjs MODULES OUT.json, where MODULES/<program>/<NN-name>.wasm
// is each exercise's reference, built as the site's programs are.
import { mkdirSync, writeFileSync } from "node:fs";
import { availableParallelism } from "node:os";
import path from "node:path";
import process from "node:process";
import { OUTPUT_LIMIT, readExercises, runCase, sideBySide } from "./cases.mjs";

const [modules, out] = process.argv.slice(2);
if (!modules || !out)
    throw new Error("usage: node make_exercises.mjs MODULES OUT.json");

const exercises = readExercises();
const faults = [];
const decoder = new TextDecoder("utf-8", { fatal: true });
// A reference's run ends here at the latest: ten times its case's limit, a guard against
// a hang on a busy machine, where the page's Check holds a learner to the limit itself.
const GUARD = 10;
const jobs = exercises.flatMap((exercise) => exercise.cases.map((c, i) => async () => {
    const module = path.join(modules, `${exercise.id}.wasm`);
    const ran = await runCase(module, c.input, c.limit * GUARD);
    const which = `${exercise.id}, case ${i} (input ${JSON.stringify(c.input)})`;
    if (ran.timedOut)
        faults.push(`${which}: the reference did not end within ${c.limit * GUARD} s`);
    else if (ran.tooLong)
        faults.push(`${which}: the reference wrote more than ${OUTPUT_LIMIT} bytes`);
    else if (ran.status === null)
        faults.push(`${which}: the reference was ended by a signal`);
    else
        try {
            c.expected = decoder.decode(ran.stdout);
            if (ran.status !== 0)
                c.status = ran.status;
        } catch {
            faults.push(`${which}: the reference wrote bytes that are not UTF-8`);
        }
}));
await sideBySide(jobs, availableParallelism());
if (faults.length) {
    console.error(faults.join("\n"));
    process.exit(1);
}

const site = exercises.map((exercise) => ({
    id: exercise.id, program: exercise.program, file: exercise.file, title: exercise.title, task: exercise.task,
    level: exercise.level, origin: "site", cases: exercise.cases,
}));
// The site's folder may not be there yet: a parallel build of another generator makes
// it when it first copies a file into it, which need not come before this.
mkdirSync(path.dirname(out), { recursive: true });
writeFileSync(out, JSON.stringify({ exercises: site }, null, 1) + "\n");
