// A learner's kept edits and Share under Node: what is said when the browser's storage
// refuses an edit, and which edits Share refuses before making a link the page would
// not open.
//
// Usage: node edits_test.mjs
import assert from "node:assert/strict";
import { SHARE_FILE_BYTES, loadEdits, saveEdits, shareProblem } from "../../../web/ui/edits.js";
import { check, finish } from "./check.mjs";

// A localStorage that holds at most `room` characters, as a browser's quota does.
/** @param {number} room */
function storage(room) {
    const items = new Map();
    const used = () => [...items].reduce((sum, [key, value]) => sum + key.length + value.length, 0);
    return {
        /** @param {string} key */
        getItem: (key) => items.get(key) ?? null,
        /** @param {string} key @param {string} value */
        setItem(key, value) {
            const before = items.get(key);
            items.set(key, value);
            if (used() > room) {
                if (before === undefined) items.delete(key);
                else items.set(key, before);
                throw new DOMException("full", "QuotaExceededError");
            }
        },
        /** @param {string} key */
        removeItem: (key) => {
            items.delete(key);
        },
    };
}

const small = { "records/point.cpp": "int main() {\n}\n" };
const large = { "records/point.cpp": "x".repeat(600 * 1024) };

for (const [name, room, files, said] of /** @type {const} */ ([
    ["a small edit with room kept", 1 << 20, small, null],
    ["a small edit with the storage full", 1 << 20, small, "problem.storageFull"],
    ["a large edit past the quota", 400 * 1024, large, "problem.storage"],
])) {
    check(name, () => {
        const store = storage(room);
        Object.defineProperty(globalThis, "localStorage", { value: store, configurable: true });
        if (said === "problem.storageFull") store.setItem("another site's part", "y".repeat(room - 30));
        assert.equal(saveEdits("point", files)?.key ?? null, said);
        assert.deepEqual(loadEdits("point"), said ? null : files);
    });
}

for (const [name, files, said] of /** @type {const} */ ([
    ["a small edit shared", small, null],
    ["a file of the limit shared", { "a.cpp": "x".repeat(SHARE_FILE_BYTES) }, null],
    ["a file past the limit refused", { "a.cpp": "x".repeat(300 * 1024) }, "edit.shareTooLarge"],
    ["a file past the limit in UTF-8 refused", { "a.cpp": "가".repeat(SHARE_FILE_BYTES / 2) }, "edit.shareTooLarge"],
    ["more files than a link holds refused", { a: "", b: "", c: "", d: "", e: "" }, "link.tooLarge"],
])) {
    check(name, () => assert.equal(shareProblem(files)?.key ?? null, said));
}

finish();
