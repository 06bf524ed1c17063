// Where a traced run stops, decided here alone: the run worker stops the program by it,
// and the page's session steps through the steps it keeps by it, so that Back, Next and
// the program itself never disagree on a mode's steps. Plain JavaScript without the DOM.

/** @typedef {import("../trace/types.js").Step} Step */
/** @typedef {import("../trace/types.js").TraceMap} TraceMap */
/**
 * Modes, as links name them: off (the plain program, no view), live (the view follows
 * the run), change (stop at each step that changes memory), line (stop at each line).
 * @typedef {"off" | "live" | "change" | "line"} Mode
 */
/**
 * A stop that the page asks for once: a step with fewer frames than `depth` if
 * `below` (Step out), else with at most as many (Step over); or a step about to run
 * `line` of `file` (a run to a line).
 * @typedef {{ depth: number, below: boolean } | { file: string, line: number }} Target
 */

/** @type {Mode[]} */
export const MODES = ["off", "live", "change", "line"];

/**
 * Whether a run stops at `step`: at `target` if one is given, else where `mode` says
 * (a live or a plain run never stops by itself).
 * @param {TraceMap | null} map  the run's map; only a target of a line reads it
 * @param {{ mode: Mode, target?: Target | null }} rule
 * @param {Step} step
 * @returns {boolean}
 */
export function stopsAt(map, { mode, target = null }, step) {
    if (target) {
        if ("depth" in target)
            return target.below ? step.frames.length < target.depth : step.frames.length <= target.depth;
        const { sites, files } = /** @type {TraceMap} */ (map);
        const site = sites[step.site];
        return site.line === target.line && files[site.file] === target.file;
    }
    return mode === "line" || (mode === "change" && step.changed);
}

/**
 * Whether Back and Next go through `step` in `mode`: the steps that change mode stops
 * at, and in the other modes every step, as line mode stops at each (a live run stops
 * at none by itself, but Back goes through all it kept).
 * @param {Mode} mode
 * @param {Step} step
 * @returns {boolean}
 */
export function shownIn(mode, step) {
    return stopsAt(null, { mode: mode === "change" ? "change" : "line" }, step);
}
