// The site's service worker, registered as the page opens (ui/updates.js) as
// sw.js?build=HASH, HASH being the build's hash from files.json. It keeps one build of
// the site in a cache named by that hash: at install every file that files.json lists
// but the compiler, so that the page opens offline on any program; the compiler's
// files (Clang, binaryen.js, CodeMirror) once the page first fetches them, on its first
// Edit. Within one build nothing changes, so what is kept is served first; a new build
// is a new worker, which waits until the page lets it take over, and a new cache. What
// the browser will not let it keep (a small quota for the site) is said to the pages,
// which say it to the person: the site then needs the network for that part.
const PREFIX = "fixed-data-console-";
const BUILD = new URL(location.href).searchParams.get("build");
const CACHE = `${PREFIX}${BUILD}`;
const LASTING = /^vendor\/(?:clang|binaryen|modules)\//;
const SCOPE = new URL("./", location.href);
// The worker's global scope, as the service worker it is (TypeScript's lib types `self`
// as any worker's).
const scope = /** @type {ServiceWorkerGlobalScope} */ (/** @type {unknown} */ (self));

/** @typedef {{ build: string, files: string[] }} Listing  files.json */
/**
 * What the worker tells the pages of a part of the site that it could not keep:
 * "page" (the page and its programs) or "compiler"; `full` if the browser's storage
 * for the site is full, else the browser's `reason`.
 * @typedef {{ type: "unkept", part: "page" | "compiler", full: boolean, reason: string }} Unkept
 */

// A newer build served while this one installs: nothing to say, the next visit has it.
class NewerBuild extends Error {}

// Tells every page of the site, controlled or not yet, that `part` could not be kept
// because of `error`.
/**
 * @param {Unkept["part"]} part
 * @param {unknown} error
 */
async function unkept(part, error) {
    const full = error instanceof DOMException && error.name === "QuotaExceededError";
    /** @type {Unkept} */
    const message = { type: "unkept", part, full, reason: full ? "" : String(error) };
    for (const client of await scope.clients.matchAll({ type: "window", includeUncontrolled: true }))
        client.postMessage(message);
}

// The path from the site's folder under which `url` is kept: the page's own for the
// folder and any query, so that `/`, `index.html` and `?program=...` share one entry.
/**
 * @param {string} url
 * @returns {string}
 */
function keyOf(url) {
    const path = decodeURIComponent(new URL(url).pathname).slice(decodeURIComponent(SCOPE.pathname).length);
    return path === "" || path.endsWith("/") ? `${path}index.html` : path;
}

// The site's own URL of `key`, as the cache holds it.
const urlOf = (/** @type {string} */ key) => new URL(key, SCOPE).href;

// files.json of the build that this worker serves: the kept one, else the network's.
/**
 * @param {Cache} cache
 * @returns {Promise<Listing>}
 */
async function listing(cache) {
    const kept = await cache.match(urlOf("files.json"));
    return (kept ?? (await fetch(urlOf("files.json"), { cache: "no-cache" }))).json();
}

// Keeps every listed file but the compiler's, fetched past the browser's HTTP cache so
// that no file of an older build is kept under this one's name.
async function precache() {
    if (!BUILD) throw new Error("sw.js is registered as sw.js?build=HASH, the hash of files.json");
    const response = await fetch(urlOf("files.json"), { cache: "no-cache" });
    /** @type {Listing} */
    const { build, files } = await response.clone().json();
    if (build !== BUILD)
        // a newer build came out meanwhile: the next visit registers it
        throw new NewerBuild(`files.json is of the build ${build}, not ${BUILD}`);
    const cache = await caches.open(CACHE);
    await cache.addAll(
        files.filter((file) => !LASTING.test(file)).map((file) => new Request(urlOf(file), { cache: "no-cache" })),
    );
    await cache.put(urlOf("files.json"), response);
}

// A failed install leaves the page served by the network alone, which the page says.
scope.addEventListener("install", (event) =>
    event.waitUntil(
        precache().catch(async (error) => {
            if (!(error instanceof NewerBuild)) await unkept("page", error);
            throw error;
        }),
    ),
);

// The worker of a new build takes over when the page asks (its update line's button).
scope.addEventListener("message", (event) => {
    if (event.data?.type === "skipWaiting") scope.skipWaiting();
});

// Older builds' caches go, and the open pages and their workers are served from now on,
// so that the compiler that the first Edit fetches comes through this worker and is kept.
scope.addEventListener("activate", (event) =>
    event.waitUntil(
        (async () => {
            for (const name of await caches.keys())
                if (name.startsWith(PREFIX) && name !== CACHE) await caches.delete(name);
            await scope.clients.claim();
        })(),
    ),
);

let fetching = 0; // the compiler's files being fetched for the page now
let lastFetched = 0; // when the last of them came
/** @type {Promise<void> | null} */
let keepingCompiler = null; // the keeping of the compiler's other files, once begun

// Fetches `key` and keeps it once it has come whole: { response, kept }, the response
// at once, for the page to read as it comes, and `kept` settling once it is in `cache`.
/**
 * @param {Cache} cache
 * @param {Request} request
 * @param {string} key
 * @returns {Promise<{ response: Response, kept: Promise<void> }>}
 */
async function fetchToKeep(cache, request, key) {
    fetching += 1;
    const done = () => {
        fetching -= 1;
        lastFetched = Date.now();
    };
    let response;
    try {
        response = await fetch(request);
    } catch (error) {
        done();
        throw error;
    }
    const whole = response.status === 200 ? cache.put(urlOf(key), response.clone()) : Promise.resolve();
    // The page has its response either way; what is not kept is fetched again next
    // time, and offline not at all, which the page says.
    return { response, kept: whole.catch((error) => unkept("compiler", error)).finally(done) };
}

// Once the page has fetched what its Edit needed at once (no compiler file for a
// second), fetches the compiler's files that it left for later (binaryen.js comes at the
// first build), so that an Edit offline has the whole compiler.
/** @param {Cache} cache */
async function keepCompiler(cache) {
    do await new Promise((resolve) => setTimeout(resolve, 1000));
    while (fetching || Date.now() - lastFetched < 1000);
    const { files } = await listing(cache);
    for (const file of files.filter((name) => LASTING.test(name)))
        if (!(await cache.match(urlOf(file))))
            await (
                await fetchToKeep(cache, new Request(urlOf(file), { cache: "no-cache" }), file)
            ).kept;
}

// A file of this build: the kept one, else the network's, kept if it is the compiler's;
// files.json from the network first, which is how the page learns of a newer build. A
// HEAD request is answered with a kept file's headers.
/**
 * @param {FetchEvent} event
 * @returns {Promise<Response>}
 */
async function respond(event) {
    const { request } = event;
    const key = keyOf(request.url);
    const cache = await caches.open(CACHE);
    if (key === "files.json")
        return fetch(request).catch(async (error) => (await cache.match(urlOf(key))) ?? Promise.reject(error));
    const hit = await cache.match(urlOf(key));
    if (hit && request.method === "HEAD")
        // the compiler's worker asks the sizes so
        return new Response(null, { status: hit.status, headers: hit.headers });
    if (hit) return hit;
    if (request.method === "HEAD") return fetch(request);
    if (!LASTING.test(key)) return fetch(request);
    keepingCompiler ??= keepCompiler(cache).catch(() => {
        keepingCompiler = null;
    });
    event.waitUntil(keepingCompiler);
    const fetched = await fetchToKeep(cache, request, key);
    event.waitUntil(fetched.kept);
    return fetched.response;
}

scope.addEventListener("fetch", (event) => {
    const { request } = event;
    if (!["GET", "HEAD"].includes(request.method) || !request.url.startsWith(SCOPE.href) || !BUILD) return;
    event.respondWith(respond(event));
});
