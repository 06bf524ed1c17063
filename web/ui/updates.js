// The site kept for offline use: the service worker (sw.js) is registered as the page
// opens, so that it controls the page and its workers before anything large is
// fetched. It is registered as sw.js?build=HASH, the hash of the build that the server
// has now (files.json), so that any new build is a new worker, even one whose sw.js is
// unchanged. A new worker waits while the page is open; the update line says so, and
// its button lets it take over and reloads the page with the new build.
import { say } from "../i18n/language.js";

// Registers the worker of the server's build and shows in `line` when a newer one
// waits; `checked` never rejects (offline, the worker that serves the page stays).
// dispose() ends what it listens to, on the page and on the workers, and hides the
// line: a caller that takes the line off the page for good calls it once.
/**
 * @param {HTMLElement} line
 * @returns {{ checked: Promise<void>, dispose: () => void }}
 */
export function watchUpdates(line) {
    line.hidden = true;
    const ending = new AbortController();
    const signal = ending.signal;
    const dispose = () => {
        ending.abort();
        line.hidden = true;
    };
    const container = navigator.serviceWorker;
    if (!container) return { checked: Promise.resolve(), dispose };
    /** @type {ServiceWorkerRegistration | undefined} */
    let registration;
    /** @type {WeakSet<object>} */
    const watched = new WeakSet();
    let reloading = false;

    // Offers `worker` once it has installed, if a worker of an older build serves the page.
    const follow = (/** @type {ServiceWorker | null} */ worker) => {
        if (!worker || watched.has(worker)) return;
        watched.add(worker);
        const ready = () => {
            if (worker.state === "installed" && container.controller) offer();
        };
        worker.addEventListener("statechange", ready, { signal });
        ready();
    };

    // The update line with its button, which hands the page to the waiting worker.
    const offer = () => {
        const button = document.createElement("button");
        button.type = "button";
        button.id = "update-now";
        say(button, "update.load");
        button.addEventListener(
            "click",
            () => {
                const waiting = registration?.waiting;
                if (!waiting) return;
                reloading = true;
                button.disabled = true;
                say(button, "update.loading");
                waiting.postMessage({ type: "skipWaiting" });
            },
            { signal },
        );
        say(line, "update.ready", { button });
        line.hidden = false;
    };

    // Registers the worker of the build that the server has now.
    const check = async () => {
        try {
            const { build } = await (await fetch("files.json", { cache: "no-store" })).json();
            registration = await container.register(`sw.js?build=${encodeURIComponent(build)}`);
        } catch {
            return;
        }
        const registered = registration;
        // A browser that keeps no service workers here, or a watch disposed of meanwhile.
        if (!registered || signal.aborted) return;
        if (!watched.has(registered)) {
            watched.add(registered);
            registered.addEventListener("updatefound", () => follow(registered.installing), { signal });
        }
        follow(registered.installing);
        follow(registered.waiting);
    };

    container.addEventListener(
        "controllerchange",
        () => {
            if (reloading) location.reload();
        },
        { signal },
    );
    // A page left open for long hears of a new build when a person comes back to it.
    document.addEventListener(
        "visibilitychange",
        () => {
            if (document.visibilityState === "visible") check();
        },
        { signal },
    );
    return { checked: check(), dispose };
}
