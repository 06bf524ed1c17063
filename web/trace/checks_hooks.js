// The trace build's hooks: an index past an array's bounds, and the heap's blocks as they are given and freed.
import { Text } from "../i18n/text.js";
import { elements, LIVE, FREED } from "./checks_held.js";
import { UnsetChecks } from "./checks_unset.js";

/** @typedef {import("./types.js").TraceMap} TraceMap */
/** @typedef {import("./types.js").Layout} Layout */
/** @typedef {import("./types.js").Fault} Fault */
/** @typedef {import("./checks_held.js").Held} Held */
/** @typedef {import("./checks_held.js").Variable} Variable */
/** @typedef {import("./checks_held.js").UnsetLoad} UnsetLoad */

export class HookChecks extends UnsetChecks {
    // The trace build's bounds hook: the index about to be used is past its array's
    // bounds. The accesses that follow, until the step ends, say which array: the
    // compiler may first load the index or store a neighbour, so the likeliest of them
    // is taken (boundsAt).
    bounds() {
        this.pendingBounds = true;
        this.boundsBest = null;
    }

    // An access of `size` bytes at `address` while an index past the bounds waits for
    // the access it reaches. Likeliest first: within 16 elements past an array's end,
    // outside every other array; the same, inside another array; inside a table's later
    // row (a column past its row's end); one element before an array's start. The first
    // kind is reported at once; the others wait for the step's end (settle), in case the
    // true access comes later. Whether a fault was reported.
    /**
     * @param {number} address
     * @param {number} size
     * @returns {boolean}
     */
    boundsAt(address, size) {
        const { map } = this;
        const arrays = this.variables().filter((v) => map.types[v.type].kind === "array");
        const inside = (/** @type {Variable} */ v) => address >= v.start && address < v.start + v.size;
        const within = arrays.find(inside);
        let best = this.boundsBest;
        for (const v of arrays) {
            const type = map.types[v.type];
            const element = this.sizeOf(type.of ?? null);
            const end = v.start + v.size;
            /** @type {{ rank: number, distance: number, key: string, name: string, index: number, of: number, count: number, size: number } | null} */
            let found = null;
            if (inside(v)) {
                const row = map.types[type.of ?? 0];
                const r = Math.floor((address - v.start) / row.size);
                if (row.kind !== "array" || r === 0 || !row.count) continue;
                const column = row.count + Math.floor((address - v.start - r * row.size) / this.sizeOf(row.of ?? null));
                found = {
                    rank: 2,
                    distance: 0,
                    key: "check.pastEnd",
                    name: `${v.name}[${r - 1}]`,
                    index: column,
                    of: row.of ?? 0,
                    count: row.count,
                    size: row.size,
                };
            } else if (address >= end && address - end < 16 * element) {
                found = {
                    rank: within ? 1 : 0,
                    distance: address - end,
                    key: "check.pastEnd",
                    name: v.name,
                    index: Math.floor((address - v.start) / element),
                    of: type.of ?? 0,
                    count: type.count ?? 0,
                    size: type.size,
                };
            } else if (address < v.start && v.start - address <= element) {
                found = {
                    rank: 3,
                    distance: v.start - address,
                    key: "check.beforeStart",
                    name: v.name,
                    index: Math.floor((address - v.start) / element),
                    of: type.of ?? 0,
                    count: type.count ?? 0,
                    size: type.size,
                };
            }
            if (
                found &&
                (!best || found.rank < best.rank || (found.rank === best.rank && found.distance < best.distance))
            )
                best = { ...found, address, bytes: size, object: v };
        }
        this.boundsBest = best;
        return best !== null && best.rank === 0 && this.boundsFault();
    }

    // Reports the likeliest access of an index past the bounds, or that no access
    // followed the index.
    boundsFault() {
        const best = this.boundsBest;
        this.pendingBounds = false;
        this.boundsBest = null;
        if (!best) return this.fault("bounds", new Text("check.bounds"), null, 0);
        return this.fault(
            "bounds",
            new Text(best.key, {
                name: best.name,
                index: best.index,
                elements: elements(this.map, best.of, best.count),
                size: best.size,
            }),
            best.address,
            best.bytes,
            best.object,
        );
    }

    // A step begins: an index past the bounds waiting for its access is said now, and a
    // value loaded and not stored is used.
    settle() {
        if (this.pendingBounds) this.boundsFault();
        this.used();
        this.loadCount = 0;
        this.loadNext = 0;
    }

    // The heap hook's part: the block of `size` bytes at `address` is given (its bytes
    // LIVE), and the allocator's own accesses have ended.
    /**
     * @param {number} address
     * @param {number} size
     */
    given(address, size) {
        this.inAllocator = false;
        this.state(address + size).fill(LIVE, address, address + size);
        this.freedAt.delete(address);
    }

    // Whether the block at `address` may be freed (or resized): false after a report.
    /**
     * @param {number} address
     * @returns {boolean}
     */
    freeing(address) {
        const block = this.recorder.blocks.get(address);
        if (block) {
            this.state(address + block.size).fill(FREED, address, address + block.size);
            this.freedAt.set(address, { size: block.size, site: this.recorder.lastSite });
            this.inAllocator = true;
            return true;
        }
        const freed = this.freedAt.get(address);
        const hex = `0x${address.toString(16)}`;
        if (freed) {
            this.fault(
                "free",
                new Text("check.freedTwice", { address: hex, line: this.lineOf(freed.site) }),
                address,
                1,
            );
            return false;
        }
        // A pointer moved into its block: the block, and how far in, by the pointer's name
        // if its load brought the address.
        const into = [...this.recorder.blocks.values()].find(
            (b) => address > b.address && address < b.address + b.size,
        );
        const name = this.lastPointer?.value === address ? this.lastPointer.name : null;
        const sentence = !into
            ? new Text("check.notBlock", { address: hex })
            : new Text(name ? "check.intoBlock" : "check.intoBlockAt", {
                  name: name ?? "",
                  address: hex,
                  offset: address - into.address,
                  block: new Text("check.block", { size: into.size, line: this.lineOf(into.site) }),
              });
        this.fault(
            "free",
            sentence,
            address,
            1,
            into ? { name: "", start: into.address, size: into.size, block: true } : null,
        );
        return false;
    }

    // The allocator is running (its accesses are its own) or not.
    /** @param {boolean} on */
    allocating(on) {
        this.inAllocator = on;
    }

    // The heap's states, for its bytes up to `end` at least.
    /** @param {number} end */
    state(end) {
        if (end > this.heapState.length) {
            const grown = new Uint8Array(Math.max(end, this.heapState.length * 2));
            grown.set(this.heapState);
            this.heapState = grown;
        }
        return this.heapState;
    }
}
