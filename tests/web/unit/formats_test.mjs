// A printf or scanf format as the memory checks read it, under Node: the conversions
// that take an argument, and what each argument must be.
//
// Usage: node formats_test.mjs
import assert from "node:assert/strict";
import { argumentSize, conversions, storedBy } from "../../../web/trace/formats.js";
import { check, finish } from "./check.mjs";

check("conversions: those that take an argument, in order, as scanf and printf read them", () => {
    /** @type {[string, boolean, string[] | null][]} */
    const table = [
        ["%d %s", true, ["%d d", "%s s"]],
        ["100%% %d", false, ["%d d"]],
        ["%*d%d", true, ["%*d d skip", "%d d"]],
        ["%*.*f", false, ["%*.*f *", "%*.*f *", "%*.*f f"]],
        ["%5[^,\n],%lf", true, ["%5[^,\n] [", "%lf f l"]],
        ["%zu %jd", false, ["%zu u l", "%jd d ll"]],
        ["%1$d", false, null],
        ["no conversion", true, []],
    ];
    for (const [format, scan, expected] of table) {
        const found = conversions(format, scan);
        const shown = found?.map(
            (c) => [c.text, c.letter, c.length, c.skip ? "skip" : ""].filter(Boolean).join(" ") || c.text,
        );
        assert.deepEqual(shown ?? null, expected, JSON.stringify(format));
    }
});

check("what an argument must be: printf's bytes, scanf's pointer and the bytes it stores", () => {
    const one = (/** @type {string} */ format, /** @type {boolean} */ scan) => {
        const found = conversions(format, scan);
        assert.ok(found && found.length === 1, format);
        return found[0];
    };
    assert.equal(argumentSize(one("%d", false)), 4);
    assert.equal(argumentSize(one("%lld", false)), 8);
    assert.equal(argumentSize(one("%f", false)), 8);
    assert.equal(argumentSize(one("%Lf", false)), 16);
    assert.equal(argumentSize(one("%s", false)), 4);
    assert.deepEqual(storedBy(one("%d", true)), ["int *", 4]);
    assert.deepEqual(storedBy(one("%lf", true)), ["double *", 8]);
    assert.deepEqual(storedBy(one("%f", true)), ["float *", 4]);
    assert.deepEqual(storedBy(one("%hhu", true)), ["unsigned char *", 1]);
    assert.deepEqual(storedBy(one("%x", true)), ["unsigned int *", 4]);
    assert.deepEqual(storedBy(one("%3c", true)), ["char *", 3]);
    assert.deepEqual(storedBy(one("%s", true)), ["char *", 1]);
});

finish();
