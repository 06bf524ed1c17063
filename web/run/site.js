// The site's files that a run needs, fetched once and kept: the catalogue, each
// program's modules, maps and sources. A failure says which file and what to do. No
// DOM: a page and its workers may use it alike.
import { Text, TextError } from "../i18n/text.js";

/** @typedef {import("../trace/types.js").TraceMap} TraceMap */
/**
 * A program as programs.json lists it: its name, its folder, the catalogue key of what
 * it shows, the headers it is built with, the variable whose changes its trace counts
 * (FORMAT.md) and a note for its traced runs.
 * @typedef {object} Program
 * @property {string} name
 * @property {string} folder
 * @property {string} shows
 * @property {string[]} [headers]
 * @property {string} [drift]
 * @property {string} [traceNote]
 */
/**
 * The programs by subsystem, as programs.json lists them.
 * @typedef {{ subsystems: { title: string, programs: Program[] }[] }} Catalogue
 */

/** @type {Map<string, WebAssembly.Module>} */
const modules = new Map(); // compiled programs, by path
/** @type {Map<string, TraceMap>} */
const maps = new Map(); // trace maps, by program
/** @type {Map<string, string>} */
const sources = new Map(); // source texts as they ship, by path

// A file of the site.
/**
 * @param {string} path
 * @returns {Promise<Response>}
 */
export async function fetchFile(path) {
    let response;
    try {
        response = await fetch(path);
    } catch {
        throw new TextError(new Text("site.noAnswer", { path }));
    }
    if (!response.ok) throw new TextError(new Text("site.status", { path, status: response.status }));
    return response;
}

// The program's module: programs/NAME.wasm, or its trace build NAME.trace.wasm.
/**
 * @param {string} name
 * @param {boolean} traced
 * @returns {Promise<WebAssembly.Module>}
 */
export async function programModule(name, traced) {
    const path = `programs/${name}${traced ? ".trace" : ""}.wasm`;
    if (!modules.has(path)) {
        const bytes = await (await fetchFile(path)).arrayBuffer();
        try {
            modules.set(path, await WebAssembly.compile(bytes));
        } catch {
            throw new TextError(new Text("site.notWasm", { path }));
        }
    }
    return /** @type {WebAssembly.Module} */ (modules.get(path));
}

// The map of the program's trace build (trace/FORMAT.md).
/**
 * @param {string} name
 * @returns {Promise<TraceMap>}
 */
export async function programMap(name) {
    if (!maps.has(name)) maps.set(name, await (await fetchFile(`programs/${name}.map.json`)).json());
    return /** @type {TraceMap} */ (maps.get(name));
}

// The text of a program's file as it ships.
/**
 * @param {string} path
 * @returns {Promise<string>}
 */
export async function shippedText(path) {
    if (!sources.has(path)) sources.set(path, await (await fetchFile(`sources/${path}`)).text());
    return /** @type {string} */ (sources.get(path));
}
