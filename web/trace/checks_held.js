// The checks' state, and the variables and blocks that a traced run holds, each access's lookups and how a fault is said.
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
 * @property {Uint8Array} written  for each byte, 0 if nothing set it
 * @property {{ calling: boolean, callTop: number }} [frameKeeper]  whether a call
 *   begins, its frame not yet made whole, and the stack's top where it began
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

export const NEAR = 16; // a walk of steps no larger than this that leaves a variable runs past it
export const PENDING = 8; // loads of values never set that a step keeps until they are copied or used
export const RECENT = 8; // whole values of variables loaded that a step keeps, to name a call's arguments by
export const LIVE = 1,
    FREED = 2; // a heap byte: in a block the program holds, or in one it freed

// The noun for the elements of array type `element` in a sentence: "5 records".
/**
 * @param {TraceMap} map
 * @param {number} element
 * @param {number} count
 * @returns {Text}
 */
export function elements(map, element, count) {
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
export function wordRead(address, size, store) {
    return !store && size >= 4 && address % size === 0;
}

// The verb of a load or a store.
/** @param {boolean} store */
export function verbOf(store) {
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

export class CheckedMemory {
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
        /** @type {Variable | null} */
        this.valueLoad = null; // the variable whose whole value a load brings
        // The variables whose whole values this step's loads brought, and the values, in
        // a ring of RECENT, the next at loadNext: what a call of the C library is given
        // is named by them.
        /** @type {string[]} */
        this.loadNames = [];
        this.loadTypes = new Int32Array(RECENT);
        this.loadValues = new Uint32Array(RECENT);
        this.loadCount = 0;
        this.loadNext = 0;
        this.stackOut = false; // the stack ran out: nothing more is checked
        // That, or a call said to be in error runs: its accesses are not checked again.
        this.unchecked = false;
        this.stackBottom = map.layout.stack[0];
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
}
