// The heap's blocks of a traced program at each step: what the trace hook says of each
// block given, resized and freed, and each live block's bytes kept as a frame's are,
// the freed shown once more. Plain JavaScript without the DOM.

/** @typedef {import("./types.js").HeapBlock} HeapBlock */
/** @typedef {import("./marks.js").Marks} Marks */
/** @typedef {import("./checks.js").Checker} Checker */
/** @typedef {{ address: number, size: number, site: number, entry: HeapBlock | null }} Block */

// The most bytes of a heap block kept at each step, and the largest global kept: a
// step copies what changed of them, and a buffer of megabytes would cost a copy each.
export const KEPT = 4096;
// What the trace hook's trace.heap says (trace_hook.cpp).
const FREEING = 0,
    GIVEN = 1,
    ZEROED = 2,
    RESIZING = 3,
    RESIZED = 4,
    ALLOCATING = 5;

export class HeapKeeper {
    /**
     * @param {Marks} marks  the program's memory and its marks
     * @param {Checker | null} checker  the memory checks, if the run has them
     */
    constructor(marks, checker) {
        this.marks = marks;
        this.checker = checker;
        // The heap's live blocks by address, { address, size, site, entry } with `entry`
        // what the last step kept of it; those freed since the last step, shown once more.
        /** @type {Map<number, Block>} */
        this.blocks = new Map();
        /** @type {HeapBlock[]} */
        this.gone = [];
        /** @type {HeapBlock[]} */
        this.heap = [];
        this.heapMoved = false; // a block was given or taken back since the last step
    }

    /**
     * The heap hook (trace.heap): a block given, zeroed or resized, or about to be freed
     * or resized, while the statement at `site` runs. Returns what the hook answers: 0,
     * the allocator may go on; 1, the block is not one that may be freed (the checks
     * said so, and the run goes on).
     * @param {number} kind
     * @param {number} address
     * @param {number} size
     * @param {number} old
     * @param {number} site
     * @returns {0 | 1}
     */
    hook(kind, address, size, old, site) {
        const checker = this.checker;
        if (kind === FREEING || kind === RESIZING) {
            if (checker && !checker.freeing(address)) return 1;
            const block = this.blocks.get(address);
            if (block && kind === FREEING) this.release(block);
        } else if (kind === GIVEN || kind === ZEROED) {
            checker?.allocating(false);
            if (address) {
                this.give(address, size, kind === ZEROED ? 1 : 0, site);
                checker?.given(address, size);
            }
        } else if (kind === RESIZED) {
            checker?.allocating(false);
            const before = old ? this.blocks.get(old) : undefined;
            if (!address) {
                if (before) checker?.given(old, before.size); // refused: the old block stays
                return 0;
            }
            // The bytes copied keep whether they were set, wherever the block now lies;
            // only a grown tail is not set.
            const kept = before ? Math.min(before.size, size) : 0;
            if (before && address !== old) this.marks.marks(address + kept).copyWithin(address, old, old + kept);
            if (before) this.release(before);
            this.give(address, size, 0, site, kept);
            checker?.given(address, size);
        } else {
            checker?.allocating(kind === ALLOCATING);
        }
        return 0;
    }

    // A block of `size` bytes at `address` is the program's, from the statement at
    // `site`: its bytes set if `mark` is 1, else not, but for the first `kept` (a block
    // resized keeps what it held).
    /**
     * @param {number} address
     * @param {number} size
     * @param {0 | 1} mark
     * @param {number} site
     * @param {number} [kept]
     */
    give(address, size, mark, site, kept = 0) {
        this.marks.marks(address + size).fill(mark, address + kept, address + size);
        this.blocks.set(address, { address, size, site, entry: null });
        this.heapMoved = true;
    }

    /**
     * A block is taken back: the next step shows it freed.
     * @param {Block} block
     */
    release(block) {
        this.blocks.delete(block.address);
        if (block.entry) this.gone.push({ ...block.entry, freed: true, diff: null, wrote: null });
        this.heapMoved = true;
    }

    /**
     * The heap at this step: each live block as a region of its bytes with its size and
     * the site that allocated it, then those freed since the last step; the step
     * before's list itself while nothing in it changed. Whether any block changed.
     * @returns {[HeapBlock[], boolean]}
     */
    step() {
        // Without blocks, the step before's list holds at most those freed then: they
        // are shown once, not at every step until the next allocation.
        if (!this.heapMoved && !this.blocks.size) {
            if (this.heap.length) this.heap = [];
            return [this.heap, false];
        }
        let changed = this.heapMoved;
        /** @type {HeapBlock[]} */
        const list = [];
        for (const block of this.blocks.values()) {
            const before = block.entry;
            const region = this.marks.region(block.address, Math.min(block.size, KEPT), before);
            if (region !== before) {
                block.entry = { ...region, size: block.size, site: block.site };
                changed ||= region.wrote !== null;
            }
            list.push(/** @type {HeapBlock} */ (block.entry));
        }
        list.sort((a, b) => a.address - b.address);
        list.push(...this.gone);
        this.gone = [];
        this.heapMoved = false;
        if (changed || list.length !== this.heap.length || list.some((entry, i) => entry !== this.heap[i]))
            this.heap = list;
        return [this.heap, changed];
    }
}
