// The keys that step a traced run wherever the focus is, and run it to the editor's line.
import { element } from "./page_element.js";

// Alt+N, Alt+B, Alt+C, Alt+O and Alt+U step wherever the focus is, the terminal included;
// Alt+L in the editor runs to the line of its cursor.
/**
 * @param {import("./source_view.js").SourceView} sourceView
 * @param {() => import("../run/session.js").RunSession | null} session  the traced run shown, if any
 */
export function stepKeys(sourceView, session) {
    addEventListener(
        "keydown",
        (event) => {
            if (!event.altKey || event.ctrlKey || event.metaKey || event.shiftKey) return;
            const cursor = event.key.toLowerCase() === "l" ? sourceView.cursor() : null;
            if (cursor) {
                event.preventDefault();
                event.stopPropagation();
                if (session()?.can?.line) session()?.runToLine(cursor.path, cursor.line);
                return;
            }
            const button = { n: "next", b: "back", c: "continue", o: "over", u: "out" }[event.key.toLowerCase()];
            if (!button) return;
            event.preventDefault();
            event.stopPropagation();
            const control = element(button, HTMLButtonElement);
            if (!control.disabled) control.click();
        },
        true,
    );
}
