// The site's service worker, registered once a person edits a program: it keeps what
// the page fetches, so that the page and its compiler work offline after their first
// load. The compiler's files never change within one site, so they come from the
// cache first; the rest comes from the network first, the cache when it cannot.
const CACHE = "fixed-data-console-v1";
const LASTING = /\/vendor\/(?:clang|binaryen|modules)\//;

// The page's own files and every program's sources and modules, kept at once, so that
// the page opens offline on any program.
const PAGE = ["./", "index.html", "style.css", "app.js", "programs.json",
              "ui/terminal.js", "ui/memory_view.js", "ui/source_view.js", "ui/code_editor.js",
              "ui/edits.js",
              "run/wasi.js", "run/run_worker.js", "run/faults.js", "trace/steps.js",
              "build/trace.js", "build/trace_passes.js", "build/trace_hook.cpp", "build/compiler_worker.js",
              "build/compiler_client.js",
              "fonts/console-mono.woff2", "vendor/xterm.js", "vendor/xterm.css", "vendor/addon-fit.js"];

async function precache() {
    const catalogue = await (await fetch("programs.json")).json();
    const files = [...PAGE, "sources/common/console_io.hpp"];
    for (const program of catalogue.subsystems.flatMap((subsystem) => subsystem.programs)) {
        files.push(`sources/${program.folder}/${program.name}.cpp`, ...(program.headers ?? []).map((h) => `sources/${h}`));
        for (const suffix of [".wasm", ".trace.wasm", ".map.json"])
            files.push(`programs/${program.name}${suffix}`);
    }
    await (await caches.open(CACHE)).addAll([...new Set(files)]);
}

self.addEventListener("install", (event) => event.waitUntil(precache().then(() => self.skipWaiting())));
self.addEventListener("activate", (event) => event.waitUntil(self.clients.claim()));

async function keep(request, response) {
    if (response.ok)
        await (await caches.open(CACHE)).put(request, response.clone());
    return response;
}

self.addEventListener("fetch", (event) => {
    const { request } = event;
    if (request.method !== "GET" || new URL(request.url).origin !== location.origin)
        return;
    if (LASTING.test(new URL(request.url).pathname)) {
        event.respondWith(caches.match(request).then((hit) => hit ?? fetch(request).then((r) => keep(request, r))));
        return;
    }
    event.respondWith(fetch(request).then((response) => keep(request, response), async () => {
        const hit = await caches.match(request, { ignoreSearch: request.mode === "navigate" });
        if (hit)
            return hit;
        throw new Error(`offline, and ${request.url} is not kept`);
    }));
});
