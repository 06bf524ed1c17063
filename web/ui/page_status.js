// The page's lines of state: its problem, the terminal's alerts, the run's status and the memory view's note.
import { say, sayMessage } from "../i18n/language.js";
import { element } from "./page_element.js";

/** @typedef {import("../i18n/text.js").Message} Message */

export const statusLine = element("status", HTMLElement);
const alertsLine = element("alerts", HTMLElement);
const problemLine = element("problem", HTMLElement);

// What went wrong, in one sentence a person can act on: a Text, or an engine's own words.
/** @param {Message | null} message */
export function problem(message) {
    sayMessage(problemLine, message);
    problemLine.hidden = !message;
}

/** @param {number} count */
export function showAlerts(count) {
    say(alertsLine, count ? "console.alerts" : null, { count });
    alertsLine.dataset.count = String(count);
}

// The status line: its text (a catalogue key with its parameters), and its state for
// tests and styles.
/**
 * @param {string} state
 * @param {string} key
 * @param {import("../i18n/text.js").Params} params
 */
export function setStatus(state, key, params) {
    say(statusLine, key, params);
    statusLine.dataset.state = state;
    delete statusLine.dataset.status;
}

// The note under the memory view's controls: a Text, or none.
/** @param {import("../i18n/text.js").TextLike | string | null} text */
export function memoryNote(text) {
    say(element("memory-note", HTMLElement), text);
}
