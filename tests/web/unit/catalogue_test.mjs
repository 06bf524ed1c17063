// The page's catalogues under Node: Korean and English hold the same keys with the same
// placeholders; every key that the page's code, index.html and programs.json name is
// in them, and every key of them is named somewhere; index.html has no text of its
// own outside them (its one inline script, for a page opened as a file, holds their
// page.file sentences, under the hash its policy allows); and a Text is formatted with
// its parameters, a Text among them too.
//
// Usage: node catalogue_test.mjs
import assert from "node:assert/strict";
import { createHash } from "node:crypto";
import { readdirSync, readFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { CATALOGUES, Text, format, placeholders } from "../../../web/i18n/text.js";
import { check, finish } from "./check.mjs";

const web = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../../../web");
const { en, ko } = CATALOGUES;

// The page's own modules (not the vendored ones, nor the build's tools), by path.
function pageSources() {
    const sources = new Map();
    const walk = (/** @type {string} */ folder) => {
        for (const entry of readdirSync(path.join(web, folder), { withFileTypes: true })) {
            const file = path.join(folder, entry.name);
            if (entry.isDirectory() && !["tools", "licenses", "i18n", "node_modules"].includes(entry.name)) walk(file);
            else if (entry.isFile() && file.endsWith(".js"))
                sources.set(file, readFileSync(path.join(web, file), "utf8"));
        }
    };
    walk(".");
    return sources;
}

const html = readFileSync(path.join(web, "index.html"), "utf8");
// The page's inline script, for a page opened as a file.
const inlineScript = /<script>([\s\S]*?)<\/script>/.exec(html)?.[1] ?? "";
const programs = JSON.parse(readFileSync(path.join(web, "programs.json"), "utf8"));
const namespaces = [...new Set(Object.keys(en).map((key) => key.split(".")[0]))];
// A string literal in the page's code that names a key of the catalogues' namespaces.
const KEY = new RegExp(`"((?:${namespaces.join("|")})\\.[\\w.]+)"`, "g");

// The keys that the code names, with the files that name them.
function namedKeys() {
    const named = new Map();
    const add = (/** @type {string} */ key, /** @type {string} */ where) =>
        named.set(key, [...(named.get(key) ?? []), where]);
    for (const [file, text] of pageSources()) for (const found of text.matchAll(KEY)) add(found[1], file);
    for (const found of html.matchAll(/data-i18n(?:-[\w-]+)?="([^"]+)"/g))
        if (!found[0].startsWith("data-i18n-param")) add(found[1], "index.html");
    // The inline script names the key whose sentences it holds in its comment.
    for (const found of inlineScript.matchAll(/\bpage\.\w+/g)) add(found[0], "index.html");
    for (const subsystem of programs.subsystems) {
        add(subsystem.title, "programs.json");
        for (const program of subsystem.programs)
            for (const key of [program.shows, program.traceNote].filter(Boolean)) add(key, "programs.json");
    }
    return named;
}

check("Korean and English hold the same keys, each with the same placeholders", () => {
    for (const [one, other, name] of /** @type {[Record<string, string>, Record<string, string>, string][]} */ ([
        [en, ko, "ko.js"],
        [ko, en, "en.js"],
    ]))
        for (const key of Object.keys(one)) assert.ok(key in other, `${name} lacks ${key}`);
    for (const key of Object.keys(en))
        assert.deepEqual(placeholders(ko[key]).sort(), placeholders(en[key]).sort(), `the placeholders of ${key}`);
});

check("every key named by the page's code, index.html and programs.json is in the catalogues", () => {
    const missing = [...namedKeys()]
        .filter(([key]) => !(key in en))
        .map(([key, files]) => `${key} (${files.join(", ")})`);
    assert.deepEqual(missing, []);
});

check("every key of the catalogues is named where the page uses it", () => {
    const named = namedKeys();
    assert.deepEqual(
        Object.keys(en).filter((key) => !named.has(key)),
        [],
    );
});

check("a catalogue's texts are not empty, and Korean is not English left untranslated", () => {
    // Names that read the same in both: the languages' own names, and texts of signs alone.
    const same = Object.keys(en).filter(
        (key) =>
            en[key] === ko[key] && !key.startsWith("language.") && /[A-Za-z]{3}/.test(en[key].replace(/\{\w+\}/g, "")),
    );
    assert.deepEqual(same, []);
    assert.deepEqual(
        Object.keys(en).filter((key) => !en[key].trim() || !ko[key].trim()),
        [],
    );
});

check("index.html has no text outside the catalogues", () => {
    const body = html
        .slice(html.indexOf("<body>"))
        .replace(/<script>[\s\S]*?<\/script>/g, "")
        .replace(/<code data-i18n-param="\w+">[^<]*<\/code>/g, "") // a C literal: \0
        .replace(/<[^>]*>/g, "");
    assert.equal(body.trim(), "");
    assert.match(html, /<title data-i18n="page.title"><\/title>/);
});

check("the inline script for a page opened as a file says page.file of each catalogue, and its hash is allowed", () => {
    const script = inlineScript;
    assert.ok(script, "index.html has an inline script");
    for (const catalogue of [en, ko])
        assert.ok(
            script.includes(JSON.stringify(catalogue["page.file"])),
            `the script holds ${catalogue["page.file"]}`,
        );
    const hash = createHash("sha256").update(script).digest("base64");
    assert.ok(html.includes(`'sha256-${hash}'`), `the policy allows the script's hash ${hash}`);
});

check("a Text is formatted with its parameters, a Text among them too, in each catalogue", () => {
    const failed = new Text("status.failed", {
        name: "word_copy",
        reason: new Text("fault.abort", {
            at: new Text("fault.at", { line: 7, file: "strings/word_copy.cpp" }),
        }),
    });
    assert.equal(
        String(failed),
        "word_copy failed: it called abort() (line 7 of strings/word_copy.cpp), which ends a program at once",
    );
    assert.equal(
        format(ko, failed),
        "word_copy 실패: abort()를 호출했습니다 (strings/word_copy.cpp 7번째 줄). " +
            "abort()는 프로그램을 즉시 끝냅니다",
    );
    // A Text that crossed to another thread is a plain object, and formats the same.
    assert.equal(format(ko, structuredClone(failed)), format(ko, failed));
    assert.equal(format(en, "memory.step", { number: 3, total: 12 }), "step 3 of 12");
    assert.equal(format(ko, "memory.step", { number: 3, total: 12 }), "단계 3 / 12");
});

finish();
