// The header's line of what the service worker could not keep for offline use, and why.
import { say } from "../i18n/language.js";
import { Text } from "../i18n/text.js";

// Shows in `line` what the service worker tells the page it could not keep (sw.js's
// Unkept): the page works on, and says that it then needs the network.
/** @param {HTMLElement} line */
export function tellUnkept(line) {
    navigator.serviceWorker?.addEventListener("message", (event) => {
        /** @type {{ type: "unkept", part: "page" | "compiler", full: boolean, reason: string } | undefined} */
        const told = event.data;
        if (told?.type !== "unkept") return;
        say(line, told.part === "page" ? "offline.pageUnkept" : "offline.compilerUnkept", {
            reason: told.full ? new Text("offline.full") : told.reason,
        });
        line.hidden = false;
    });
    navigator.serviceWorker?.startMessages();
}
