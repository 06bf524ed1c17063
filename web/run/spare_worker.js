// Run workers for the page, one kept started ahead of each run that will want it.

// A run worker, started before it is wanted: a worker's start and the loading of its
// modules take tens of milliseconds that the first prompt would otherwise wait for.
/** @type {Worker | null} */
let spareWorker = null;
export function runWorker() {
    const worker = spareWorker ?? new Worker("run/run_worker.js", { type: "module" });
    spareWorker = null;
    setTimeout(() => {
        spareWorker ??= new Worker("run/run_worker.js", { type: "module" });
    }, 1000);
    return worker;
}

// Starts the first spare worker, once the page is ready for a run.
export function startSpare() {
    spareWorker = new Worker("run/run_worker.js", { type: "module" });
}
