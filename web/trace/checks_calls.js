// Calls of the C library whose arguments show an error before it runs, as the trace hook
// hears of them (trace_hook.cpp's trace.call): a memcpy whose two ranges overlap, a
// strcpy or strcat into a buffer without room for the string and its NUL, and an
// argument of scanf or printf that is no address where its conversion needs one. Each is
// said as the call in the program's source, by the names of the variables it was given.
import { Text } from "../i18n/text.js";
import { RECENT } from "./checks_held.js";
import { HookChecks } from "./checks_hooks.js";
import { argumentSize, conversions, storedBy } from "./formats.js";

/** @typedef {import("./checks_held.js").Held} Held */
/**
 * A variable whose whole value a load of this step brought, and that value.
 * @typedef {{ name: string, type: number, value: number }} LoadedValue
 */

// What trace.call says (trace_hook.cpp's Call).
const COPY = 0,
    STRING_COPY = 1,
    STRING_APPEND = 2,
    SCAN = 3,
    PRINT = 4,
    RETURNED = 5;
const LONGEST = 4096; // the longest format read, and the longest string measured

export class CallChecks extends HookChecks {
    // The whole values of variables that this step's loads brought, oldest first.
    /** @returns {LoadedValue[]} */
    recentLoads() {
        const first = (this.loadNext - this.loadCount + RECENT) % RECENT;
        return Array.from({ length: this.loadCount }, (_, k) => {
            const at = (first + k) % RECENT;
            return { name: this.loadNames[at], type: this.loadTypes[at], value: this.loadValues[at] };
        });
    }

    // The trace hook's trace.call: a call of the C library with its arguments, about to
    // run, or one said to be in error that has returned. 1 if an error was said and the
    // run goes on (the hook then says when the call returns), else 0.
    /**
     * @param {number} kind
     * @param {number} a
     * @param {number} b
     * @param {number} size
     * @returns {0 | 1}
     */
    called(kind, a, b, size) {
        if (kind === RETURNED) {
            this.unchecked = this.stackOut;
            return 0;
        }
        if (this.unchecked || this.inAllocator) return 0;
        const said =
            kind === COPY
                ? this.copyCall(a, b, size)
                : kind === STRING_COPY || kind === STRING_APPEND
                  ? this.stringCall(kind === STRING_APPEND, a, b)
                  : kind === SCAN || kind === PRINT
                    ? this.formatCall(kind === SCAN, a, b)
                    : false;
        if (!said) return 0;
        this.unchecked = true;
        return 1;
    }

    // memcpy(to, from, size), the program's or the C library's own (as fgets copies a line
    // into the program's buffer): each range must lie in the variable or block it begins in,
    // and the two must not overlap (the same range twice, as a record assigned to itself
    // copies, changes nothing). A range past its variable's end reaches the next one:
    // that is said, not the overlap it may make.
    /**
     * @param {number} to
     * @param {number} from
     * @param {number} size
     */
    copyCall(to, from, size) {
        if (size === 0) return false;
        for (const [at, key] of /** @type {const} */ ([
            [to, "check.copyPast"],
            [from, "check.copyPastSource"],
        ])) {
            const held = this.objectAt(at);
            const room = held ? held.start + held.size - at : size;
            if (!held || size <= room) continue;
            const [name] = this.argumentNames([at]);
            const bytes = (/** @type {number} */ count) =>
                new Text(count === 1 ? "check.byte" : "check.bytes", { count });
            return this.fault(
                "copy",
                new Text(key, { size, name, room: bytes(room), short: bytes(size - room) }),
                held.start + held.size,
                size - room,
                held,
            );
        }
        if (to === from || to >= from + size || from >= to + size) return false;
        const [toName, fromName] = this.argumentNames([to, from]);
        const low = Math.min(to, from);
        return this.fault(
            "overlap",
            new Text("check.overlap", {
                size,
                from: fromName,
                to: toName,
                shared: new Text(size - Math.abs(to - from) === 1 ? "check.byte" : "check.bytes", {
                    count: size - Math.abs(to - from),
                }),
            }),
            low,
            Math.max(to, from) + size - low,
            this.objectAt(to),
        );
    }

    // strcpy(to, from), or strcat(to, from) with `append`: the buffer at `to` must hold
    // the string made, with its NUL.
    /**
     * @param {boolean} append
     * @param {number} to
     * @param {number} from
     */
    stringCall(append, to, from) {
        const target = this.objectAt(to);
        if (!target) return false;
        const length = this.stringLength(from);
        const there = append ? this.stringLength(to) : 0;
        if (length === null || there === null) return false;
        const need = there + length + 1;
        const room = target.start + target.size - to;
        if (need <= room) return false;
        const [toName, fromName] = this.argumentNames([to, from]);
        const call = `${append ? "strcat" : "strcpy"}(${this.expression(toName)}, ${this.expression(fromName)})`;
        const bytes = (/** @type {number} */ count) => new Text(count === 1 ? "check.byte" : "check.bytes", { count });
        const chars = (/** @type {number} */ count) =>
            new Text(count === 1 ? "check.character" : "check.characters", { count });
        return this.fault(
            "copy",
            new Text(append ? "check.appendRoom" : "check.copyRoom", {
                call,
                need: bytes(need),
                to: toName,
                from: fromName,
                length: chars(length),
                there: chars(there),
                room: bytes(room),
                lack:
                    need - room === 1
                        ? new Text("check.noRoomForNul")
                        : new Text("check.tooFew", { short: bytes(need - room) }),
            }),
            target.start + target.size,
            need - room,
            target,
        );
    }

    // scanf(format, ...) or printf(format, ...), its arguments at `list`: each that a
    // conversion takes as a pointer (every one of scanf's, printf's %s and %n) must be
    // set, and point into something the program has; scanf's must have room for what it
    // stores.
    /**
     * @param {boolean} scan
     * @param {number} format
     * @param {number} list
     */
    formatCall(scan, format, list) {
        const text = this.stringAt(format);
        const found = text === null ? null : conversions(text, scan);
        if (!found) return false;
        const fn = scan ? "scanf" : "printf";
        const memory = this.recorder.bytes();
        const view = new DataView(memory.buffer, memory.byteOffset, memory.byteLength);
        let at = list;
        let index = 1;
        const loads = this.recentLoads();
        for (const conversion of found) {
            if (scan && conversion.skip) continue;
            index++;
            const size = scan ? 4 : argumentSize(conversion);
            at = Math.ceil(at / Math.min(size, 16)) * Math.min(size, 16);
            if (at + size > memory.length) return false;
            const argument = at;
            at += size;
            const pointer = scan || conversion.letter === "s" || conversion.letter === "n";
            const value = size === 4 ? view.getUint32(argument, true) : 0;
            // The variable that the argument's value was loaded from, the first of this
            // step's loads of that value not yet given to an earlier argument.
            const loadAt = loads.findIndex((load) => load.value === value);
            const load = loadAt >= 0 ? loads.splice(0, loadAt + 1)[loadAt] : null;
            if (!pointer) continue;
            const stores = scan ? storedBy(conversion) : null;
            const pointerType = stores?.[0] ?? (conversion.letter === "n" ? "int *" : "char *");
            const said = this.argumentFault(fn, index, conversion.text, argument, value, load, pointerType, stores);
            if (said) return true;
        }
        return false;
    }

    // Whether argument `index` of `fn`, for `conversion`, whose bytes lie at `argument` and
    // hold `value` (loaded from `load`, if known), is no `pointerType` as it must be, or
    // points at too few bytes for the `stores` of scanf's conversion; said if so.
    /**
     * @param {string} fn
     * @param {number} index
     * @param {string} conversion
     * @param {number} argument
     * @param {number} value
     * @param {LoadedValue | null} load
     * @param {string} pointerType
     * @param {[string, number] | null} stores
     * @returns {boolean}
     */
    argumentFault(fn, index, conversion, argument, value, load, pointerType, stores) {
        const written = this.recorder.written;
        const unset = [0, 1, 2, 3].every((k) => !written[argument + k]);
        const origin = unset ? this.origins.get(argument) : undefined;
        const variable =
            origin?.object && origin.object.type !== undefined && typeof origin.object.name === "string"
                ? { name: origin.object.name, type: origin.object.type }
                : load;
        const named = variable ? `\`${variable.name}\`` : null;
        // The variable given may be the one whose address was meant: `&n`.
        const meant =
            variable &&
            stores &&
            this.map.types[variable.type].kind !== "pointer" &&
            this.map.types[variable.type].size === stores[1]
                ? new Text("check.suchAs", { name: variable.name })
                : "";
        const needs = new Text("check.needsPointer", { conversion, type: pointerType, meant });
        /** @type {Text | null} */
        let what = null;
        if (unset) what = new Text("check.argUnset", { name: origin?.name ?? named ?? new Text("check.itsValue") });
        else if (value === 0)
            what = named ? new Text("check.argNullNamed", { name: named }) : new Text("check.argNull");
        else if (value < this.nullBelow)
            what = new Text(named ? "check.argValue" : "check.argNumber", { name: named, value });
        else if (this.nowhere(value))
            what = named
                ? new Text("check.argNowhereNamed", { name: named })
                : new Text("check.argNowhere", { address: `0x${value.toString(16)}` });
        if (what)
            return this.fault(
                "argument",
                new Text("check.argument", { fn, index, conversion, what, needs }),
                unset || value < this.nullBelow ? argument : value,
                unset || value < this.nullBelow ? 4 : 1,
                origin?.object ?? null,
            );
        const target = stores && this.objectAt(value);
        if (!stores || !target || value + stores[1] <= target.start + target.size) return false;
        const room = target.start + target.size - value;
        const [name] = this.argumentNames([value]);
        return this.fault(
            "argument",
            new Text("check.argRoom", {
                fn,
                index,
                conversion,
                name,
                room: new Text(room === 1 ? "check.byte" : "check.bytes", { count: room }),
                stores: new Text("check.bytes", { count: stores[1] }),
                type: stores[0].replace(/ \*$/, ""),
            }),
            value,
            stores[1],
            target,
        );
    }

    // Whether `address` lies where the program has nothing: past its memory, in the heap
    // outside every live block, or in the stack below the running frames of its own.
    /** @param {number} address */
    nowhere(address) {
        const { layout } = this;
        if (address >= this.recorder.bytes().length) return true;
        if (address >= layout.heap)
            return ![...this.recorder.blocks.values()].some(
                (b) => address >= b.address && address < b.address + b.size,
            );
        if (address >= layout.stack[0] && address < layout.stack[1]) {
            const inner = this.recorder.frames[this.recorder.frames.length - 1];
            return !inner || address < inner.base;
        }
        return false;
    }

    // The names of `addresses` as the program's source may give them: the pointer variable
    // loaded this step that holds it, the variable (or an element on in it) or block it
    // lies in, a string literal's text, or the address.
    /**
     * @param {number[]} addresses
     * @returns {(string | Text)[]}
     */
    argumentNames(addresses) {
        // The latest first: a pointer loaded again holds what it holds now.
        const loads = this.recentLoads()
            .filter((load) => this.map.types[load.type].kind === "pointer")
            .reverse();
        return addresses.map((address) => {
            const load = loads.find((l) => l.value === address);
            if (load) return `\`${load.name}\``;
            const held = this.objectAt(address);
            if (held?.block)
                return address === held.start
                    ? held.name
                    : new Text("check.byteOf", { offset: address - held.start, name: held.name });
            if (held && typeof held.name === "string" && held.type !== undefined) {
                const offset = address - held.start;
                const type = this.map.types[held.type];
                const element = type.kind === "array" ? this.sizeOf(type.of ?? null) : 0;
                if (offset === 0) return `\`${held.name}\``;
                if (element && offset % element === 0) return `\`${held.name} + ${offset / element}\``;
                return new Text("check.byteOf", { offset, name: `\`${held.name}\`` });
            }
            const literal = this.map.constants?.some(([from, to]) => address >= from && address < to)
                ? this.stringAt(address)
                : null;
            if (literal !== null && literal.length <= 40) return `\`${JSON.stringify(literal)}\``;
            return `0x${address.toString(16)}`;
        });
    }

    // An argument's name as it stands in the call: a name in backquotes without them, a
    // sentence's words (a block) as an ellipsis.
    /** @param {string | Text} name */
    expression(name) {
        return typeof name === "string" && /^`.*`$/.test(name) ? name.slice(1, -1) : "…";
    }

    // The string at `address`, decoded as UTF-8, or null if no NUL ends it soon.
    /** @param {number} address */
    stringAt(address) {
        const length = this.stringLength(address);
        if (length === null) return null;
        return new TextDecoder().decode(this.recorder.bytes().subarray(address, address + length));
    }

    // The bytes of the string at `address` before its NUL, or null if no NUL ends it
    // within memory and LONGEST bytes.
    /** @param {number} address */
    stringLength(address) {
        const memory = this.recorder.bytes();
        const end = Math.min(memory.length, address + LONGEST);
        if (address <= 0 || address >= end) return null;
        const at = memory.subarray(address, end).indexOf(0);
        return at < 0 ? null : at;
    }
}
