// Marks the programs' Korean in a text shown on the page, so that a screen reader reads
// it as Korean whatever the page's language.

// A run of Korean in a line: from a Hangul letter to the last one before a quote or
// the line's end, the spaces and signs between included.
const KOREAN = /[\u1100-\u11ff\u3130-\u318f\uac00-\ud7a3](?:[^"\n]*[\u1100-\u11ff\u3130-\u318f\uac00-\ud7a3])?/gu;

// `text` with each run of Korean in a span of lang="ko".
/**
 * @param {string} text
 * @returns {(string | HTMLElement)[]}
 */
export function withKorean(text) {
    /** @type {(string | HTMLElement)[]} */
    const parts = [];
    let at = 0;
    for (const found of text.matchAll(KOREAN)) {
        const span = document.createElement("span");
        span.lang = "ko";
        span.textContent = found[0];
        parts.push(text.slice(at, found.index), span);
        at = (found.index ?? at) + found[0].length;
    }
    parts.push(text.slice(at));
    return parts.filter((part) => part !== "");
}
