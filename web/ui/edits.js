// A person's edits of a program's files: kept per program in the browser's
// localStorage, and carried by a link: the files, deflated and in base64url, in the
// URL's fragment.
import { Text, TextError } from "../i18n/text.js";

export const STORE = "fixed-data-console:edits:"; // + program name -> { path: text }
const SHARE = "#edit=";
// A link's edit holds at most this much: a small link inflates to any size, and the
// page must not freeze on one. A program has at most four files (its source, the
// shared header, one header of its own), each of at most 256 KiB of text.
export const SHARE_FILES = 4;
export const SHARE_FILE_BYTES = 256 * 1024;
export const SHARE_BYTES = SHARE_FILES * SHARE_FILE_BYTES * 2; // the JSON, escapes included

/** @typedef {Record<string, string>} Edits  a program's edited files' texts, by path */
/** @typedef {{ program: string, files: Edits }} SharedEdit  what a link's fragment holds */

// What went wrong with a link's edit, in a sentence the page shows as it is: a Text.
export class LinkError extends TextError {
    /**
     * @param {string} key
     * @param {import("../i18n/text.js").Params} [params]
     */
    constructor(key, params) {
        super(new Text(key, params));
    }
}

// The files of `name` that differ from what ships, { path: text }, or null.
/**
 * @param {string} name
 * @returns {Edits | null}
 */
export function loadEdits(name) {
    try {
        const saved = JSON.parse(localStorage.getItem(STORE + name) ?? "null");
        return saved && Object.keys(saved).length ? saved : null;
    } catch {
        return null;
    }
}

// A browser gives a site megabytes; an edit far below that did not fill it.
const SMALL_EDIT = 256 * 1024;

// Keeps `files` as the edits of `name`; none (or an empty object) forgets them. Returns
// null, or what keeps them from being kept: the storage full of other things when this
// edit is small, the edit too large otherwise.
/**
 * @param {string} name
 * @param {Edits | null} files
 * @returns {Text | null}
 */
export function saveEdits(name, files) {
    const json = files && Object.keys(files).length ? JSON.stringify(files) : null;
    try {
        if (json) localStorage.setItem(STORE + name, json);
        else localStorage.removeItem(STORE + name);
        return null;
    } catch {
        localStorage.removeItem(STORE + name); // an older, smaller edit would come back on reload
        return new Text((json?.length ?? 0) < SMALL_EDIT ? "problem.storageFull" : "problem.storage");
    }
}

// Why `files` cannot be shared: a link that the page would refuse to open, or null.
/**
 * @param {Edits} files
 * @returns {Text | null}
 */
export function shareProblem(files) {
    const paths = Object.keys(files);
    if (paths.length > SHARE_FILES)
        return new Text("link.tooLarge", { files: SHARE_FILES, size: SHARE_FILE_BYTES / 1024 });
    for (const path of paths)
        if (new TextEncoder().encode(files[path]).length > SHARE_FILE_BYTES)
            return new Text("edit.shareTooLarge", { path, size: SHARE_FILE_BYTES / 1024 });
    return null;
}

/** @param {Uint8Array} bytes */
function toBase64Url(bytes) {
    let text = "";
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    return btoa(text).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
}

/** @param {string} text */
export function fromBase64Url(text) {
    let binary;
    try {
        binary = atob(text.replace(/-/g, "+").replace(/_/g, "/"));
    } catch {
        throw new LinkError("link.notBase64");
    }
    return Uint8Array.from(binary, (c) => c.charCodeAt(0));
}

// `bytes` inflated, at most `limit` bytes of it: a fragment that inflates past it, or
// that is not deflated data, throws a LinkError.
/**
 * @param {Uint8Array<ArrayBuffer>} bytes
 * @param {number} limit
 * @returns {Promise<Uint8Array<ArrayBuffer>>}
 */
export async function inflate(bytes, limit) {
    const reader = new Blob([bytes]).stream().pipeThrough(new DecompressionStream("deflate")).getReader();
    const parts = [];
    let length = 0;
    try {
        for (;;) {
            const { done, value } = await reader.read();
            if (done) break;
            length += value.length;
            if (length > limit) {
                reader.cancel().catch(() => {});
                throw new LinkError("link.tooLarge", { files: SHARE_FILES, size: SHARE_FILE_BYTES / 1024 });
            }
            parts.push(value);
        }
    } catch (error) {
        if (error instanceof LinkError) throw error;
        throw new LinkError("link.cutShort");
    }
    const out = new Uint8Array(length);
    let at = 0;
    for (const part of parts) {
        out.set(part, at);
        at += part.length;
    }
    return out;
}

/**
 * @param {CompressionStream} stream
 * @param {Uint8Array<ArrayBuffer>} bytes
 */
async function through(stream, bytes) {
    const piped = new Blob([bytes]).stream().pipeThrough(stream);
    return new Uint8Array(await new Response(piped).arrayBuffer());
}

// The fragment of a link that holds the edits `files` of program `name`.
/**
 * @param {string} name
 * @param {Edits} files
 * @returns {Promise<string>}
 */
export async function shareFragment(name, files) {
    const json = new TextEncoder().encode(JSON.stringify({ program: name, files }));
    return SHARE + toBase64Url(await through(new CompressionStream("deflate"), json));
}

// The { program, files } that a link's fragment holds, or null if it holds none. A
// fragment that cannot be read, is too large, or is not an edit of one of `programs`
// (name -> its file paths) throws a LinkError that says which.
/**
 * @param {string} hash
 * @param {Map<string, string[]>} programs
 * @returns {Promise<SharedEdit | null>}
 */
export async function readFragment(hash, programs) {
    if (!hash.startsWith(SHARE)) return null;
    const json = await inflate(fromBase64Url(hash.slice(SHARE.length)), SHARE_BYTES);
    let shared;
    try {
        shared = JSON.parse(new TextDecoder("utf-8", { fatal: true }).decode(json));
    } catch {
        throw new LinkError("link.notOurs");
    }
    const paths = typeof shared?.program === "string" ? programs.get(shared.program) : undefined;
    if (!paths) throw new LinkError("link.notProgram");
    if (typeof shared.files !== "object" || shared.files === null || Array.isArray(shared.files))
        throw new LinkError("link.noFiles");
    for (const [path, text] of Object.entries(shared.files)) {
        if (!paths.includes(path))
            throw new LinkError("link.notFile", { path: JSON.stringify(path.slice(0, 80)), program: shared.program });
        if (typeof text !== "string") throw new LinkError("link.notText", { path });
        if (new TextEncoder().encode(text).length > SHARE_FILE_BYTES)
            throw new LinkError("link.fileTooLarge", { path, size: SHARE_FILE_BYTES / 1024 });
    }
    return { program: shared.program, files: shared.files };
}
