// The site's files that a run needs, fetched once and kept: the catalogue, each
// program's modules, maps and sources. A failure says which file and what to do. No
// DOM: a page and its workers may use it alike.
import { Text, TextError } from "../i18n/text.js";

const modules = new Map();  // compiled programs, by path
const maps = new Map();     // trace maps, by program
const sources = new Map();  // source texts as they ship, by path

// A file of the site.
export async function fetchFile(path) {
    let response;
    try {
        response = await fetch(path);
    } catch {
        throw new TextError(new Text("site.noAnswer", { path }));
    }
    if (!response.ok)
        throw new TextError(new Text("site.status", { path, status: response.status }));
    return response;
}

// The program's module: programs/NAME.wasm, or its trace build NAME.trace.wasm.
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
    return modules.get(path);
}

// The map of the program's trace build (trace/FORMAT.md).
export async function programMap(name) {
    if (!maps.has(name))
        maps.set(name, await (await fetchFile(`programs/${name}.map.json`)).json());
    return maps.get(name);
}

// The text of a program's file as it ships.
export async function shippedText(path) {
    if (!sources.has(path))
        sources.set(path, await (await fetchFile(`sources/${path}`)).text());
    return sources.get(path);
}
