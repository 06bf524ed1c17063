// Memory errors, caught where they happen in a traced run: an index past an array's
// bounds (the trace build checks each index of an array whose size it knows, and its
// hook says so), a load or store through a null pointer, into a freed heap block or
// past a block's end, a walk that runs off the end of a variable, a block freed twice,
// a value used before anything set it, a stack that ran out, and calls of the C library
// given what they cannot take. The recorder's store and load hooks call access() for
// every access; the sentences say what a learner can act on, as Texts of the page's
// catalogues (i18n/), drawn in the page's language. Plain JavaScript without the DOM.
// Its parts: the state and lookups (checks_held.js), values never set
// (checks_unset.js), the bounds and heap hooks (checks_hooks.js), the calls
// (checks_calls.js); this one the accesses and the frames.
import { Text } from "../i18n/text.js";
import { verbOf, wordRead, LIVE, FREED, NEAR, elements } from "./checks_held.js";
import { CallChecks } from "./checks_calls.js";

export { MemoryError } from "./checks_held.js";

/** @typedef {import("./types.js").TraceMap} TraceMap */
/** @typedef {import("./types.js").Layout} Layout */
/** @typedef {import("./types.js").Fault} Fault */
/** @typedef {import("./checks_held.js").Held} Held */
/** @typedef {import("./checks_held.js").Variable} Variable */
/** @typedef {import("./checks_held.js").UnsetLoad} UnsetLoad */

// Calls of one function running that make a stack that ran out endless recursion, and
// the bytes of one frame past which it was a large local variable instead.
const DEEP = 100;
const LARGE_FRAME = 65536;

export class Checker extends CallChecks {
    // A load (`store` false) or store of `size` bytes at `address` by instruction `id`.
    /**
     * @param {number} id
     * @param {number} address
     * @param {number} size
     * @param {boolean} store
     */
    access(id, address, size, store) {
        if (this.unchecked) return;
        // A frame being made below the stack's bottom: the stack ran out. (The frame's
        // first stores come before its first step, which framesNow sees.)
        if (address < this.stackBottom) {
            const keeper = this.recorder.frameKeeper;
            if (keeper?.calling && address < keeper.callTop) {
                this.stackRanOut(keeper.callTop - address);
                return;
            }
        }
        const verb = verbOf(store);
        // The pointer whose load came just before brought this access's address.
        const through = this.lastPointer?.fresh && this.lastPointer.value === address ? this.lastPointer : null;
        if (this.lastPointer) this.lastPointer.fresh = false;
        // One error an access: the checks after the first that it fails are not made.
        if (this.pendingBounds && this.boundsAt(address, size)) return;
        if (!this.inAllocator && this.notAddress(address, size, verb, through)) return;
        if (address < this.nullBelow) {
            // The pointer named is the one whose load brought the address; another
            // pointer that holds null too may not be the one used.
            const through = this.lastPointer?.value === 0 ? this.lastPointer.name : null;
            this.fault(
                "null",
                through ? new Text("check.nullThrough", { name: through, verb }) : new Text("check.null", { verb }),
                address,
                size,
            );
            return;
        }
        if (address >= this.layout.heap && !this.inAllocator) {
            const state = this.heapState[address] ?? 0;
            const endState = this.heapState[address + size - 1] ?? 0;
            if (state === FREED) {
                const [start, freed] =
                    [...this.freedAt].find(([at, f]) => address >= at && address < at + f.size) ?? [];
                const line = this.lineOf(freed?.site ?? -1);
                this.fault(
                    "freed",
                    start !== undefined && freed
                        ? new Text("check.freedBlockAt", {
                              verb,
                              size,
                              line,
                              blockSize: freed.size,
                              address: `0x${start.toString(16)}`,
                          })
                        : new Text("check.freedBlock", { verb, size, line }),
                    address,
                    size,
                );
                return;
            }
            if (state !== LIVE || (endState !== LIVE && !wordRead(address, size, store))) {
                const block =
                    [...this.recorder.blocks.values()].find(
                        (b) => address >= b.address && address < b.address + b.size + NEAR,
                    ) ?? null;
                this.fault(
                    "heap",
                    block
                        ? new Text("check.pastBlock", { verb, size: block.size, line: this.lineOf(block.site) })
                        : new Text("check.noBlock", { verb, size, address: `0x${address.toString(16)}` }),
                    address,
                    size,
                );
                return;
            }
        }
        const reached = this.walk(id, address, size, verb, store);
        if (reached === null) this.between(address, size, verb);
        if (store) {
            // A string copied a word at a time ends with its last bytes one at a time, by
            // another instruction: a byte stored where no variable lies, right after a
            // store that ended a character array there, is its NUL without room.
            const before = this.lastStore;
            this.lastStore = { end: address + size, size, object: reached ?? null };
            const array = before?.object;
            if (
                reached === null &&
                size === 1 &&
                before?.end === address &&
                array &&
                array.type !== undefined &&
                array.start + array.size === address &&
                this.isChars(array.type)
            ) {
                this.fault(
                    "walk",
                    new Text("check.walkPast", {
                        verb,
                        name: array.name,
                        size: array.size,
                        steps: new Text(before.size === 1 ? "check.byte" : "check.bytes", { count: before.size }),
                    }),
                    address,
                    size,
                    array,
                );
                return;
            }
        }
        // A variable's value loaded whole names what a call is given; a pointer's, what
        // an access at it next goes through.
        const whole =
            !store && reached && address === reached.start && size === reached.size && reached.type !== undefined
                ? /** @type {Variable} */ (reached)
                : null;
        const type = whole && this.map.types[whole.type];
        this.valueLoad = type && size <= 4 && type.encoding !== "float" ? whole : null;
        this.pointerLoad = type && type.kind === "pointer" ? whole : null;
    }

    // The stack ran out, the frame being made `size` bytes: as the page says it of a run
    // without checks, endless recursion where one function is running many times, else a
    // large local variable if the frame is large. Nothing is checked after it.
    /** @param {number} size */
    stackRanOut(size) {
        this.stackOut = this.unchecked = true;
        const frames = this.recorder.frames;
        const inner = frames[frames.length - 1];
        const deep = Boolean(inner) && frames.filter((f) => f.fn === inner.fn).length >= DEEP;
        this.fault(
            "stack",
            new Text(!deep && size > LARGE_FRAME ? "fault.stackLocal" : "fault.stack", { at: "" }),
            null,
            0,
        );
    }

    // An access at an address that no address of an object gave: the value of a load of
    // bytes never set (`scanf("%d", n)` passes n's value, not its address), or a pointer
    // just loaded that points into the frame of a call that has returned. Whether it
    // was reported.
    /**
     * @param {number} address
     * @param {number} size
     * @param {Text} verb
     * @param {{ name: string | Text } | null} through
     * @returns {boolean}
     */
    notAddress(address, size, verb, through) {
        // Only the access right after the load: bytes never set often hold an old
        // frame's address, which a later access may reach by right.
        const unset = this.lastUnset?.size === 4 && this.lastUnset.value === address ? this.lastUnset : null;
        this.lastUnset = null;
        if (unset) {
            const at = this.pendingLoads.indexOf(unset);
            if (at >= 0) this.pendingLoads.splice(at, 1);
            this.warned.add(unset.site);
            return this.fault(
                "unset",
                new Text("check.notAddress", { name: unset.name, verb }),
                address,
                size,
                unset.object,
            );
        }
        if (!through || !this.ended.length || address < this.layout.stack[0] || address >= this.layout.stack[1])
            return false;
        const inner = this.recorder.frames[this.recorder.frames.length - 1];
        if (inner && address >= inner.base + inner.lo) return false;
        const frame = this.ended.find((f) => address >= f.start && address < f.end);
        return (
            Boolean(frame) &&
            this.fault(
                "dangling",
                new Text("check.dangling", {
                    name: through.name,
                    verb,
                    fn: this.map.functions[frame?.fn ?? 0].name,
                    line: frame?.line ?? "?",
                }),
                address,
                size,
            )
        );
    }

    // The running frames were `before` and are `now`: the calls of `before` that are not
    // in `now` have returned, the innermost at the statement that ran last, the others
    // where they called it. A frame of a call that begins over their bytes ends them.
    /**
     * @param {readonly { fn: number, base: number, lo: number, at?: number }[]} before
     * @param {readonly { fn: number, base: number, lo: number }[]} now
     */
    framesNow(before, now) {
        let same = 0;
        while (
            same < before.length &&
            same < now.length &&
            before[same].fn === now[same].fn &&
            before[same].base === now[same].base
        )
            same++;
        for (let i = before.length - 1; i >= same; i--) {
            const frame = before[i];
            const vars = this.map.functions[frame.fn].vars.filter((v) => v.frame !== undefined && v.type !== null);
            if (!vars.length) continue;
            const start = frame.base + Math.min(...vars.map((v) => v.frame ?? 0));
            const end = frame.base + Math.max(...vars.map((v) => (v.frame ?? 0) + this.sizeOf(v.type)));
            const site = i === before.length - 1 ? this.recorder.lastSite : (frame.at ?? -1);
            this.ended.push({ fn: frame.fn, start, end, line: this.lineOf(site) });
        }
        const inner = now[now.length - 1];
        const low = inner ? inner.base + inner.lo : Infinity;
        this.ended = this.ended.filter((f) => f.end <= low).slice(-16);
        // A frame whose base lies below the stack's bottom (a frame of none lies at 0).
        const outer = now[now.length - 2];
        if (inner && inner.base > 0 && inner.base < this.stackBottom && !this.stackOut)
            this.stackRanOut((outer ? outer.base : this.layout.stack[1]) - inner.base);
    }

    // An access through the pointer variable just loaded, in the running frames, that
    // lies in no variable but begins where an array ends: the pointer is one past the
    // array's end. (Elsewhere between the variables lie the compiler's own temporaries.)
    /**
     * @param {number} address
     * @param {number} size
     * @param {Text} verb
     */
    between(address, size, verb) {
        const frames = this.recorder.frames;
        const inner = frames[frames.length - 1];
        const through = this.lastPointer;
        if (
            !through ||
            through.value !== address ||
            !inner ||
            address < inner.base + inner.lo ||
            address < this.layout.stack[0] ||
            address >= this.layout.stack[1] ||
            this.objectAt(address)
        )
            return;
        const ended = this.variables().find(
            (v) => v.start + v.size === address && this.map.types[v.type].kind === "array",
        );
        if (ended)
            this.fault(
                "between",
                new Text("check.between", {
                    name: through.name,
                    verb,
                    array: ended.name,
                    size: ended.size,
                    elements: elements(
                        this.map,
                        this.map.types[ended.type].of ?? 0,
                        this.map.types[ended.type].count ?? 0,
                    ),
                }),
                address,
                size,
                ended,
            );
    }

    // Whether `address` may lie in a variable or block of the program's: not in the C
    // library's frames (below the innermost frame) or its globals, where no walk is followed.
    /**
     * @param {number} address
     * @returns {boolean}
     */
    mayBeOwn(address) {
        const { layout, recorder } = this;
        if (address >= layout.heap) return true;
        if (address >= layout.stack[0] && address < layout.stack[1]) {
            const inner = recorder.frames[recorder.frames.length - 1];
            return Boolean(inner) && address >= inner.base + inner.lo;
        }
        return address >= this.globalsSpan[0] && address < this.globalsSpan[1];
    }

    // A walk by one instruction that steps out of the variable it walked through: two
    // accesses inside it, then one a stride on, outside. Each instruction keeps the
    // object it last reached, so that an access within it costs no search. Returns the
    // variable or block reached, null for none, undefined where the program's are not.
    /**
     * @param {number} id
     * @param {number} address
     * @param {number} size
     * @param {Text} verb
     * @param {boolean} store
     * @returns {Held | null | undefined}
     */
    walk(id, address, size, verb, store) {
        if (id >= this.last.length) {
            const grow = (/** @type {Float64Array} */ old) => {
                const grown = new Float64Array(Math.max(id + 1, old.length * 2)).fill(-1);
                grown.set(old);
                return grown;
            };
            this.last = grow(this.last);
            this.before = grow(this.before);
            this.object.length = this.last.length;
        }
        const a1 = this.last[id],
            a0 = this.before[id];
        this.before[id] = a1;
        this.last[id] = address;
        const from = this.object[id];
        if (
            from &&
            address >= from.start &&
            (address + size <= from.start + from.size ||
                (address < from.start + from.size && wordRead(address, size, store)))
        )
            return from;
        const stride = address - a1;
        if (
            from &&
            a0 >= 0 &&
            a1 - a0 === stride &&
            stride !== 0 &&
            Math.abs(stride) <= NEAR &&
            !from.block &&
            a0 >= from.start &&
            a0 < from.start + from.size &&
            a1 >= from.start &&
            a1 < from.start + from.size
        ) {
            this.object[id] = null;
            const steps = new Text(Math.abs(stride) === 1 ? "check.byte" : "check.bytes", { count: Math.abs(stride) });
            this.fault(
                "walk",
                new Text(stride > 0 ? "check.walkPast" : "check.walkBefore", {
                    verb,
                    name: from.name,
                    size: from.size,
                    steps,
                }),
                address,
                size,
                from,
            );
            return undefined;
        }
        // An instruction that reaches no variable (a temporary of the compiler's) mostly
        // reaches the same bytes again: they are not searched again while the frames stay.
        if (!from && this.missed[id] === address && this.missedFrames === this.varList) return null;
        const own = this.mayBeOwn(address);
        this.object[id] = own ? this.objectAt(address) : null;
        if (own && !this.object[id]) {
            this.missed[id] = address;
            this.missedFrames = this.varList;
        }
        return own ? this.object[id] : undefined;
    }
}
