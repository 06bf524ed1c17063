// The globals of a traced program at each step, each kept as a frame's bytes are and
// the same object while no store reaches it. Plain JavaScript without the DOM.

import { KEPT } from "./heap.js";
import { typeSize } from "./marks.js";

/** @typedef {import("./types.js").TraceMap} TraceMap */
/** @typedef {import("./types.js").Region} Region */
/** @typedef {import("./marks.js").Marks} Marks */

export class GlobalKeeper {
    /**
     * @param {TraceMap} map
     * @param {Marks} marks  the program's memory and its marks
     */
    constructor(map, marks) {
        this.map = map;
        this.marks = marks;
        /** @type {(Region | null)[]} */
        this.globals = map.globals.map(() => null);
    }

    /**
     * The globals at this step, each a region of its bytes (null for one larger than
     * KEPT), the same objects while unchanged; whether a store reached any.
     * @returns {[(Region | null)[], boolean]}
     */
    step() {
        let changed = false;
        const { map, globals, marks } = this;
        for (let i = 0; i < globals.length; i++) {
            const global = map.globals[i];
            const before = globals[i];
            // Only a global that a store reached since the last step may have changed.
            if (
                before &&
                !before.diff &&
                !before.wrote &&
                (global.address >= marks.high || global.address + before.bytes.length <= marks.low)
            )
                continue;
            const size = typeSize(map, global.type);
            if (size > KEPT || !size) continue;
            const region = marks.region(global.address, size, before);
            if (region !== before) {
                if (!changed) this.globals = this.globals.slice();
                this.globals[i] = region;
                changed ||= region.wrote !== null;
            }
        }
        return [this.globals, changed];
    }
}
