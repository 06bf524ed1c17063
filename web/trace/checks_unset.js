// Values never set: a load of bytes that nothing stored, followed until its value is copied or used.
import { Text } from "../i18n/text.js";
import { CheckedMemory, PENDING, RECENT } from "./checks_held.js";

/** @typedef {import("./types.js").TraceMap} TraceMap */
/** @typedef {import("./types.js").Layout} Layout */
/** @typedef {import("./types.js").Fault} Fault */
/** @typedef {import("./checks_held.js").Held} Held */
/** @typedef {import("./checks_held.js").Variable} Variable */
/** @typedef {import("./checks_held.js").UnsetLoad} UnsetLoad */

export class UnsetChecks extends CheckedMemory {
    // A load of `size` bytes at `address`, of which none was set: it waits for its value
    // to be stored as it is (a copy) or for the step to end (a use).
    /**
     * @param {number} address
     * @param {number} size
     * @param {Uint8Array} written
     */
    loaded(address, size, written) {
        if (
            this.inAllocator ||
            this.unchecked ||
            address < this.layout.stack[0] ||
            (address >= this.layout.data[0] && address < this.layout.data[1])
        )
            return;
        // Only a load none of whose bytes are set: the C library reads strings a word at
        // a time, past their NUL into bytes never set, and uses only the string's.
        for (let k = address; k < address + size; k++) if (written[k] !== 0) return;
        // Bytes copied from a value never set are named by the variable it came from.
        const origin = this.origins.get(address);
        const v = origin?.object ?? this.objectAt(address);
        const name =
            origin?.name ??
            (v
                ? v.block
                    ? v.name
                    : `\`${v.name}\``
                : new Text("check.bytesAt", { size, address: `0x${address.toString(16)}` }));
        this.loading = { address, size, name, object: v, site: this.recorder.lastSite, value: undefined };
        this.lastUnset = this.loading;
        if (this.pendingLoads.length < PENDING) this.pendingLoads.push(this.loading);
    }

    // The value of the load just made.
    /** @param {number} value */
    loadValue(value) {
        if (this.loading) {
            this.loading.value = value;
            this.loading = null;
        }
        if (this.pointerLoad) {
            this.lastPointer = { value: value >>> 0, name: this.pointerLoad.name, fresh: true };
            this.pointerLoad = null;
        }
        const whole = this.valueLoad;
        if (whole) {
            this.valueLoad = null;
            const at = this.loadNext;
            this.loadNames[at] = whole.name;
            this.loadTypes[at] = whole.type;
            this.loadValues[at] = value >>> 0;
            this.loadNext = (at + 1) % RECENT;
            if (this.loadCount < RECENT) this.loadCount++;
        }
    }

    // A store of `value` over `size` bytes at `address` just made; `written` the marks.
    // Storing a value never set copies it: the bytes it goes to are not set either.
    /**
     * @param {number} address
     * @param {number} size
     * @param {number} value
     * @param {Uint8Array} written
     */
    storedValue(address, size, value, written) {
        const loads = this.pendingLoads;
        if (!loads.length) return;
        const at = loads.findIndex((load) => load.size === size && load.value === value);
        if (at < 0) return;
        written.fill(0, address, address + size);
        this.origins.set(address, { name: loads[at].name, object: loads[at].object });
        loads.splice(at, 1);
    }

    // The step ends: a value never set that was loaded and not copied was used.
    used() {
        if (!this.pendingLoads.length) return;
        const load = this.pendingLoads[0];
        this.pendingLoads.length = 0;
        this.loading = null;
        this.usedLoad(load);
    }

    // Says that `load`'s value, never set, was used, once for its statement.
    /** @param {UnsetLoad} load */
    usedLoad(load) {
        if (this.warned.has(load.site)) return;
        this.warned.add(load.site);
        this.fault("unset", new Text("check.unset", { name: load.name }), load.address, load.size, load.object);
    }
}
