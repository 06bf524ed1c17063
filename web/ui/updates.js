// The site kept for offline use: the service worker (sw.js) is registered as the page
// opens, so that it controls the page and its workers before anything large is fetched.
export function watchUpdates(line) {
    navigator.serviceWorker?.register("sw.js").catch(() => {});
    line.hidden = true;
}
