// What the page leaves behind as a person goes from program to program: each run's
// worker ends with its run, and nothing else it started stays (a listener on the
// window or the document, an interval, a timeout that never fires). An init script
// counts the page's workers, listeners and timers as the page makes and ends them.
//
// Usage: node lifetimes_test.mjs --site DIR --npm DIR --python PYTHON --out DIR [--only PREFIX]
import { check, finish, same, session, waitFor, watchedPage } from "./browser.mjs";

const SWITCHES = 50;
// Programs of each kind: one waits for a line at once, one runs on through many steps,
// one writes and ends.
const PROGRAMS = ["hand_choice", "float_step", "height_sort", "array_copy", "string_forms"];

/**
 * What counting() keeps in the page.
 * @typedef {{ workers: Record<string, number>, started: Set<number>, listeners: number,
 *             intervals: Set<number>, timeouts: Set<number> }} Counts
 */
/** @typedef {typeof window & { lifetimes: Counts }} Counted */
/** @typedef {(handler: TimerHandler, timeout?: number, ...rest: unknown[]) => number} Timer  the DOM's own */

// Counts, in the page, the workers made and ended (by script), which run workers were
// given a program, listeners added and removed on the window and the document, and
// the intervals and timeouts pending.
function counting() {
    /** @type {Counts} */
    const counts = { workers: {}, started: new Set(), listeners: 0, intervals: new Set(), timeouts: new Set() };
    /** @type {Counted} */ (window).lifetimes = counts;
    const Original = window.Worker;
    let made = 0;
    window.Worker = class extends Original {
        /**
         * @param {string | URL} url
         * @param {WorkerOptions} [settings]
         */
        constructor(url, settings) {
            super(url, settings);
            this.script = String(url).replace(/^.*\//, "");
            this.id = ++made;
            counts.workers[this.script] = (counts.workers[this.script] ?? 0) + 1;
        }
        /**
         * @param {any} message  whatever the page posts; a run's start is { type: "start" }
         * @param {any} [transfer]  the transferables, or the options that hold them
         */
        postMessage(message, transfer) {
            if (message?.type === "start") counts.started.add(this.id);
            return super.postMessage(message, transfer);
        }
        terminate() {
            if (!this.ended) {
                this.ended = true;
                counts.workers[this.script]--;
                counts.started.delete(this.id);
            }
            return super.terminate();
        }
    };
    // Listeners as the DOM keeps them: the same listener added twice is one.
    const held = new Map(); // target -> Set of "type capture" keys with their listener
    /**
     * @param {string} type
     * @param {boolean | EventListenerOptions} [options]
     */
    const key = (type, options) => `${type} ${typeof options === "boolean" ? options : Boolean(options?.capture)}`;
    for (const target of [window, document]) {
        const add = target.addEventListener.bind(target),
            remove = target.removeEventListener.bind(target);
        /** @type {Map<EventListenerOrEventListenerObject, Set<string>>} */
        const listeners = new Map();
        held.set(target, listeners);
        /**
         * @param {string} type
         * @param {EventListenerOrEventListenerObject} listener
         * @param {boolean | AddEventListenerOptions} [options]
         */
        target.addEventListener = (type, listener, options) => {
            const kinds = listeners.get(listener) ?? new Set();
            /** @type {AddEventListenerOptions} */
            const settings = typeof options === "object" && options !== null ? options : {};
            const signal = settings.signal;
            if (!kinds.has(key(type, options)) && !settings.once && !signal?.aborted) {
                kinds.add(key(type, options));
                counts.listeners++;
                // A listener added with a signal goes when the signal aborts, unremoved.
                signal?.addEventListener("abort", () => {
                    if (kinds.delete(key(type, options))) counts.listeners--;
                });
            }
            listeners.set(listener, kinds);
            return add(type, listener, options);
        };
        /**
         * @param {string} type
         * @param {EventListenerOrEventListenerObject} listener
         * @param {boolean | EventListenerOptions} [options]
         */
        target.removeEventListener = (type, listener, options) => {
            if (listeners.get(listener)?.delete(key(type, options))) counts.listeners--;
            return remove(type, listener, options);
        };
    }
    const { setInterval, clearInterval, setTimeout, clearTimeout } = window;
    window.setInterval = /** @type {typeof window.setInterval} */ (
        /** @type {Timer} */ (
            (handler, timeout, ...rest) => {
                const id = setInterval(handler, timeout, ...rest);
                counts.intervals.add(id);
                return id;
            }
        )
    );
    window.clearInterval = (id) => {
        counts.intervals.delete(/** @type {number} */ (id));
        return clearInterval(id);
    };
    window.setTimeout = /** @type {typeof window.setTimeout} */ (
        /** @type {Timer} */ (
            (handler, timeout, ...rest) => {
                const id = setTimeout(
                    (/** @type {unknown[]} */ ...args) => {
                        counts.timeouts.delete(id);
                        return typeof handler === "function" ? handler(...args) : undefined;
                    },
                    timeout,
                    ...rest,
                );
                counts.timeouts.add(id);
                return id;
            }
        )
    );
    window.clearTimeout = (id) => {
        counts.timeouts.delete(/** @type {number} */ (id));
        return clearTimeout(id);
    };
}

// What the page holds now: { runWorkers, running, otherWorkers, listeners, intervals, timeouts }.
/** @param {import("./browser.mjs").Page} page */
function holding(page) {
    return page.evaluate(() => {
        const counts = /** @type {Counted} */ (window).lifetimes;
        const { "run_worker.js": runWorkers = 0, ...others } = counts.workers;
        return {
            runWorkers,
            running: counts.started.size,
            otherWorkers: Object.values(others).reduce((a, b) => a + b, 0),
            listeners: counts.listeners,
            intervals: counts.intervals.size,
            timeouts: counts.timeouts.size,
        };
    });
}

const { base, browser } = await session();
const { page, errors } = await watchedPage(browser);
await page.addInitScript(counting);

// Chooses `name` from the list of programs and waits until its run has begun.
/** @param {string} name */
async function choose(name) {
    await page.click(`#programs a[data-program="${name}"]`);
    await waitFor(
        `${name} to start`,
        async () =>
            (await page.locator("#title").innerText()) === name &&
            ["running", "exited"].includes((await page.locator("#status").getAttribute("data-state")) ?? ""),
    );
}

// Waits until the page is quiet: no run worker but the running one and the spare, and
// the timers of what just happened fired.
async function quiet() {
    await waitFor("the workers of ended runs to end", async () => {
        const now = await holding(page);
        return now.runWorkers <= 2 && now.running <= 1;
    });
    await page.waitForTimeout(1500); // the spare worker's start and the page's short timers
    return holding(page);
}

await check(
    `lifetimes: ${SWITCHES} switches of program keep one run going, and no listener or timer of the runs before`,
    async () => {
        await page.goto(`${base}/index.html?program=${PROGRAMS[0]}`);
        await waitFor(
            "the first program to start",
            async () => (await page.locator("#status").getAttribute("data-state")) === "running",
        );
        // Once round the programs first: what each part makes once, for good, is made.
        for (const name of PROGRAMS.slice(1)) await choose(name);
        await choose(PROGRAMS[0]);
        const before = await quiet();
        for (let i = 1; i <= SWITCHES; i++) await choose(PROGRAMS[i % PROGRAMS.length]);
        // What ends by itself is given time to end, however busy the machine.
        let after = await quiet();
        try {
            await waitFor("what the runs before started to end", async () => {
                after = await holding(page);
                return after.timeouts <= before.timeouts && after.listeners <= before.listeners;
            });
        } catch {
            // the checks below say what stayed
        }
        same(after.running, 1, "run workers with a program that have not ended");
        if (after.runWorkers > 2)
            throw new Error(`${after.runWorkers} run workers alive: one runs the program, one is spare`);
        same(after.otherWorkers, before.otherWorkers, "other workers alive");
        same(after.listeners, before.listeners, "listeners on the window and the document");
        same(after.intervals, before.intervals, "intervals set");
        if (after.timeouts > before.timeouts)
            throw new Error(`timeouts pending: ${before.timeouts} before the switches, ${after.timeouts} after`);
        same(errors, [], "errors on the page");
    },
);

// The page never takes its terminal, its memory view or its watch for updates away;
// dispose() is for a caller that will. One of each, made beside the page's own, is left
// with a timer pending (a flash, the log's batch, a text held back for a screen reader)
// or a listener on the document (the watch's, where the browser has service workers),
// and disposed of.
await check("lifetimes: a terminal, a memory view and an update watch disposed of leave nothing behind", async () => {
    await quiet();
    const left = await page.evaluate(async () => {
        const counts = /** @type {Counted} */ (window).lifetimes;
        const before = { listeners: counts.listeners, timeouts: new Set(counts.timeouts) };
        const { Terminal } = await import(new URL("ui/terminal.js", location.href).href);
        const { MemoryView } = await import(new URL("ui/memory_view.js", location.href).href);
        const { watchUpdates } = await import(new URL("ui/updates.js", location.href).href);
        /** @type {(tag: string) => HTMLElement} */
        const make = (tag) => document.body.appendChild(document.createElement(tag));
        const terminal = new Terminal(make("div"), make("div"), "monospace", { interrupt: () => {} });
        await terminal.write(new TextEncoder().encode("one\x07\ntwo"));
        await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
        const view = new MemoryView(
            {
                frames: make("div"),
                step: make("p"),
                where: make("p"),
                said: make("p"),
                back: make("button"),
                next: make("button"),
                continue: make("button"),
                over: make("button"),
                out: make("button"),
            },
            { mark: () => {}, steerable: () => {} },
        );
        view.say("one", true);
        view.say("two", false);
        const updates = watchUpdates(make("p"));
        const started = [...counts.timeouts].filter((id) => !before.timeouts.has(id)).length;
        const listening = counts.listeners - before.listeners;
        terminal.dispose();
        view.dispose();
        updates.dispose();
        await updates.checked;
        return {
            started,
            listening: listening > 0 || !navigator.serviceWorker,
            timeouts: [...counts.timeouts].filter((id) => !before.timeouts.has(id)).length,
            listeners: counts.listeners - before.listeners,
        };
    });
    if (!left.started || !left.listening)
        throw new Error("no timer pending or no listener before dispose(): the check checks nothing");
    same(left.timeouts, 0, "their timeouts pending after dispose()");
    same(left.listeners, 0, "their listeners left on the window and the document");
    same(errors, [], "errors on the page");
});

await finish();
