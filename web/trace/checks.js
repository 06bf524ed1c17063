// Memory errors, caught where they happen in a traced run: an index past an array's
// bounds (the trace build checks each index of an array whose size it knows, and its
// hook says so), a load or store through a null pointer, into a freed heap block or
// past a block's end, a walk that runs off the end of a variable, a block freed twice,
// and a value used before anything set it. The recorder's store and load hooks call
// access() for every access; the sentences say what a learner can act on, as Texts of
// the page's catalogues (i18n/), drawn in the page's language. Plain JavaScript without
// the DOM.
import { Text } from "../i18n/text.js";

/** @typedef {import("./types.js").TraceMap} TraceMap */
/** @typedef {import("./types.js").Layout} Layout */
/** @typedef {import("./types.js").Fault} Fault */
/**
 * What the checks read of the run as it goes (recorder.js): the site that ran last, the
 * running frames (outermost first), the heap's live blocks by address, its bytes.
 * @typedef {object} CheckedRun
 * @property {number} lastSite
 * @property {readonly { fn: number, base: number, lo: number }[]} frames
 * @property {Map<number, { address: number, size: number, site: number }>} blocks
 * @property {() => Uint8Array} bytes
 */
/**
 * A variable of the running frames or the globals, or a heap block: its name (a heap
 * block's is a Text), its bytes [start, start + size), its type (an index into the
 * map's types) if it is a variable.
 * @typedef {{ name: string | Text, start: number, size: number, type?: number, block?: true }} Held
 */
/**
 * A variable, with its type.
 * @typedef {Held & { name: string, type: number }} Variable
 */
/**
 * A load of bytes never set, until its value is copied or used: what it read, whose
 * bytes they are, the statement that loaded them, and the value the load brought.
 * @typedef {object} UnsetLoad
 * @property {number} address
 * @property {number} size
 * @property {string | Text} name
 * @property {Held | null} object
 * @property {number} site
 * @property {number | undefined} value
 */

const NEAR = 16; // a walk of steps no larger than this that leaves a variable runs past it
const PENDING = 8; // loads of values never set that a step keeps until they are copied or used
const LIVE = 1,
    FREED = 2; // a heap byte: in a block the program holds, or in one it freed

// The noun for the elements of array type `element` in a sentence: "5 records".
/**
 * @param {TraceMap} map
 * @param {number} element
 * @param {number} count
 * @returns {Text}
 */
function elements(map, element, count) {
    const type = map.types[element];
    const [one, many] =
        type.kind === "struct"
            ? ["check.record", "check.records"]
            : type.kind === "base" && type.size === 1 && /char/.test(type.encoding ?? "")
              ? ["check.character", "check.characters"]
              : ["check.element", "check.elements"];
    return new Text(count === 1 ? one : many, { count });
}

// Whether an access is a read of an aligned word, which may begin in a variable or
// block and end past it: the C library's string routines read a word at a time and
// use only the bytes up to the NUL, which lies in the variable.
/**
 * @param {number} address
 * @param {number} size
 * @param {boolean} store
 */
function wordRead(address, size, store) {
    return !store && size >= 4 && address % size === 0;
}

// The verb of a load or a store.
/** @param {boolean} store */
function verbOf(store) {
    return new Text(store ? "check.writes" : "check.reads");
}

// The memory error that stopped a run, or that it went on past: `sentence` says it,
// `address` and `size` are the bytes reached, `site` the statement that ran.
export class MemoryError extends Error {
    /** @param {Fault} fault */
    constructor(fault) {
        super(String(fault.sentence));
        this.fault = fault;
    }
}

export class Checker {
    // `recorder` keeps the frames and the heap's blocks; `report(fault)` hears of each
    // error and returns true if the run is to stop there (it then throws MemoryError).
    // The map has a layout: the checks need to know where memory lies.
    /**
     * @param {TraceMap & { layout: Layout }} map
     * @param {CheckedRun} recorder
     * @param {(fault: Fault) => boolean} report
     */
    constructor(map, recorder, report) {
        this.map = map;
        this.recorder = recorder;
        this.report = report;
        this.layout = map.layout;
        this.heapState = new Uint8Array(0); // LIVE or FREED for each heap byte, 0 for none
        /** @type {Map<number, { size: number, site: number }>} */
        this.freedAt = new Map(); // a freed block's address -> its size and where it was freed
        this.inAllocator = false; // the allocator's own accesses are not the program's
        // Each load or store instruction's last two addresses, to find a walk's stride.
        this.last = new Float64Array(0);
        this.before = new Float64Array(0);
        /** @type {(Held | null | undefined)[]} */
        this.object = []; // and the variable or block it reached
        /** @type {number[]} */
        this.missed = []; // or the address where it reached none
        /** @type {Variable[] | null} */
        this.missedFrames = null;
        /** @type {UnsetLoad[]} */
        this.pendingLoads = []; // loads of bytes never set, until copied or used
        /** @type {UnsetLoad | null} */
        this.loading = null; // the one of them whose value comes next
        /** @type {UnsetLoad | null} */
        this.lastUnset = null; // the one the last access made, until the next
        /** @type {{ end: number, size: number, object: Held | null } | null} */
        this.lastStore = null; // where the last store ended, and what it reached
        this.pendingBounds = false; // an index past the bounds, until the access it reaches
        /** @type {{ rank: number, distance: number, key: string, name: string, index: number, of: number, count: number, size: number, address: number, bytes: number, object: Held } | null} */
        this.boundsBest = null; // and the likeliest access of it so far
        /** @type {Held | null} */
        this.pointerLoad = null; // the pointer variable whose value a load brings
        /** @type {{ value: number, name: string | Text, fresh: boolean } | null} */
        this.lastPointer = null; // the pointer last loaded, its value, and whether no access came since
        /** @type {{ fn: number, base: number }[] | null} */
        this.varFrames = null; // the frames that varList was made for
        /** @type {Variable[] | null} */
        this.varList = null;
        /** @type {{ fn: number, start: number, end: number, line: number | string }[]} */
        this.ended = []; // frames of the program's calls that have returned, below the running ones
        /** @type {Map<number, { name: string | Text, object: Held | null }>} */
        this.origins = new Map(); // bytes copied from ones never set -> { name, object } of those
        const own = map.globals.filter((g) => g.name);
        this.globalsSpan = own.length
            ? [Math.min(...own.map((g) => g.address)), Math.max(...own.map((g) => g.address + this.sizeOf(g.type)))]
            : [0, 0];
        // Below the data and the stack's bottom (wasm-ld's global base) only a null pointer reaches.
        this.nullBelow = Math.min(1024, map.layout.data[0]);
        /** @type {Set<number>} */
        this.warned = new Set(); // the sites already warned of a value never set
    }

    // Whether the map's type `type` is an array of characters.
    /** @param {number} type */
    isChars(type) {
        const t = this.map.types[type];
        const of = t.kind === "array" && t.of !== undefined && t.of !== null ? this.map.types[t.of] : null;
        return Boolean(of && of.kind === "base" && of.size === 1 && /char/.test(of.encoding ?? ""));
    }

    // The size of the map's type `type`; void's is 0.
    /** @param {number | null} type */
    sizeOf(type) {
        return type === null ? 0 : this.map.types[type].size;
    }

    // "height_sort.cpp line 23": where the statement that runs lies.
    /** @returns {Text} */
    where() {
        const site = this.recorder.lastSite >= 0 ? this.map.sites[this.recorder.lastSite] : null;
        return site
            ? new Text("check.where", { file: this.map.files[site.file].split("/").pop(), line: site.line })
            : new Text("check.atStart");
    }

    // Reports `fault` with its sentence; throws if the run stops there. `object` is the
    // variable or block it concerns ({ start, size }), if one.
    /**
     * @param {string} kind
     * @param {Text} sentence
     * @param {number | null} address  null for an index past the bounds that no access followed
     * @param {number} size
     * @param {Held | null} [object]
     * @returns {boolean}
     */
    fault(kind, sentence, address, size, object = null) {
        /** @type {Fault} */
        const fault = {
            kind,
            sentence: new Text("check.fault", { where: this.where(), sentence }),
            address,
            size,
            site: this.recorder.lastSite,
            object: object && { start: object.start, size: object.size },
        };
        if (this.report(fault)) throw new MemoryError(fault);
        return true;
    }

    // The variables that the running frames and the globals hold, { name, start, size,
    // type }, the innermost frame's first: made again only when the frames change.
    /** @returns {Variable[]} */
    variables() {
        const frames = this.recorder.frames;
        const known = this.varFrames;
        if (
            known &&
            this.varList &&
            known.length === frames.length &&
            frames.every((f, i) => f.fn === known[i].fn && f.base === known[i].base)
        )
            return this.varList;
        const { map } = this;
        /** @type {Variable[]} */
        const list = [];
        for (let i = frames.length - 1; i >= 0; i--)
            for (const v of map.functions[frames[i].fn].vars)
                if (v.frame !== undefined && v.type !== null)
                    list.push({
                        name: v.name,
                        start: frames[i].base + v.frame,
                        size: map.types[v.type].size,
                        type: v.type,
                    });
        for (const g of map.globals)
            if (g.name && g.type !== null)
                list.push({ name: g.name, start: g.address, size: map.types[g.type].size, type: g.type });
        this.varFrames = frames.map((f) => ({ fn: f.fn, base: f.base }));
        this.varList = list;
        return list;
    }

    // The variable or heap block whose bytes hold `address`, as { name, start, size, type? }.
    /**
     * @param {number} address
     * @returns {Held | null}
     */
    objectAt(address) {
        for (const v of this.variables()) if (address >= v.start && address < v.start + v.size) return v;
        for (const block of this.recorder.blocks.values())
            if (address >= block.address && address < block.address + block.size)
                return {
                    name: new Text("check.block", { size: block.size, line: this.lineOf(block.site) }),
                    start: block.address,
                    size: block.size,
                    block: true,
                };
        return null;
    }

    /**
     * @param {number} site
     * @returns {number | string}
     */
    lineOf(site) {
        return site >= 0 ? this.map.sites[site].line : "?";
    }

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

    // A load (`store` false) or store of `size` bytes at `address` by instruction `id`.
    /**
     * @param {number} id
     * @param {number} address
     * @param {number} size
     * @param {boolean} store
     */
    access(id, address, size, store) {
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
        // A pointer variable's value loaded whole: an access at it next goes through it.
        this.pointerLoad =
            !store &&
            reached &&
            address === reached.start &&
            size === reached.size &&
            reached.type !== undefined &&
            this.map.types[reached.type].kind === "pointer"
                ? reached
                : null;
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
