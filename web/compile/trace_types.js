// The trace map's types, built on demand from a compile unit's DIEs, each with its C spelling.

import { AT, ATE, TAG } from "./dwarf.js";

/** @typedef {import("./dwarf.js").Die} Die */
/** @typedef {import("../trace/types.js").MapType} MapType */

// The map's names of the base types' encodings.
const ENCODINGS = {
    [ATE.boolean]: "bool",
    [ATE.float]: "float",
    [ATE.signed]: "signed",
    [ATE.signed_char]: "signed_char",
    [ATE.unsigned]: "unsigned",
    [ATE.unsigned_char]: "unsigned_char",
};

// The map's types, built from DIEs on demand: index -> { kind, name, size, ... }.
export class Types {
    /**
     * @param {Map<number, Die>} dies
     * @param {MapType[]} list
     */
    constructor(dies, list) {
        this.dies = dies; // offset -> DIE, of one compile unit
        this.list = list; // shared by the units
        /** @type {Map<number, number>} */
        this.index = new Map();
    }

    // The type at `index`, none for void.
    /**
     * @param {number | null} index
     * @returns {MapType | undefined}
     */
    at(index) {
        return index === null ? undefined : this.list[index];
    }

    // The C spelling of the type at DIE `offset` around the declarator `inner`, as
    // "const char *const[3]" or "const int (*)[3]".
    /**
     * @param {number | undefined} offset
     * @param {string} [inner]
     * @returns {string}
     */
    spell(offset, inner = "") {
        const die = offset === undefined ? null : this.dies.get(offset);
        const named = (/** @type {string} */ name) =>
            !inner ? name : inner.startsWith("[") ? `${name}${inner}` : `${name} ${inner}`;
        if (!die) return named("void");
        const to = die.at.get(AT.type);
        switch (die.tag) {
            case TAG.pointer_type:
            case TAG.reference_type:
            case TAG.rvalue_reference_type:
                return this.spell(to, `${die.tag === TAG.pointer_type ? "*" : "&"}${inner}`);
            case TAG.const_type:
            case TAG.volatile_type: {
                const word = die.tag === TAG.const_type ? "const" : "volatile";
                const target = to === undefined ? null : this.dies.get(to);
                if (target && [TAG.pointer_type, TAG.reference_type].includes(target.tag))
                    return this.spell(to, `${word}${inner && !inner.startsWith("[") ? " " : ""}${inner}`);
                return `${word} ${this.spell(to, inner)}`;
            }
            case TAG.restrict_type:
                return this.spell(to, inner);
            case TAG.array_type: {
                const dims = die.children
                    .filter((c) => c.tag === TAG.subrange_type)
                    .map(
                        (c) =>
                            `[${c.at.get(AT.count) ?? (c.at.has(AT.upper_bound) ? c.at.get(AT.upper_bound) + 1 : "")}]`,
                    )
                    .join("");
                return this.spell(
                    to,
                    inner.startsWith("*") || inner.startsWith("&") ? `(${inner})${dims}` : `${inner}${dims}`,
                );
            }
            default:
                return named(die.at.get(AT.name) ?? "(anonymous)");
        }
    }

    // A bitfield member's place, { offset, bit, bits }: the byte its storage unit starts
    // at, its first bit from there (the least significant first, as wasm stores) and its
    // width; nothing for a member that is not a bitfield.
    /**
     * @param {Die} member
     * @returns {{ offset?: number, bit?: number, bits?: number }}
     */
    bits(member) {
        const bits = member.at.get(AT.bit_size);
        if (bits === undefined) return {};
        let first = member.at.get(AT.data_bit_offset);
        if (first === undefined) {
            const unit =
                member.at.get(AT.byte_size) ?? this.dies.get(member.at.get(AT.type))?.at.get(AT.byte_size) ?? 4;
            first =
                (member.at.get(AT.data_member_location) ?? 0) * 8 +
                unit * 8 -
                (member.at.get(AT.bit_offset) ?? 0) -
                bits;
        }
        const size = this.at(this.of(member.at.get(AT.type)))?.size || 4;
        const offset = Math.floor(first / 8 / size) * size;
        return { offset, bit: first - offset * 8, bits };
    }

    // The index of the type at DIE `offset` (undefined: void).
    /**
     * @param {number | undefined} offset
     * @returns {number | null}
     */
    of(offset) {
        if (offset === undefined) return null;
        const known = this.index.get(offset);
        if (known !== undefined) return known;
        const die = /** @type {Die} */ (this.dies.get(offset)); // a unit's references lie in it
        const at = (/** @type {number} */ attribute) => die.at.get(attribute);
        const slot = this.list.length;
        this.index.set(offset, slot);
        // Filled in below: a type that refers back to it finds it in the list already.
        const type = /** @type {MapType} */ ({});
        this.list.push(type);
        switch (die.tag) {
            case TAG.base_type:
                Object.assign(type, {
                    kind: "base",
                    size: at(AT.byte_size),
                    encoding: ENCODINGS[at(AT.encoding)] ?? "unsigned",
                });
                break;
            case TAG.pointer_type:
            case TAG.reference_type:
            case TAG.rvalue_reference_type:
                Object.assign(type, { kind: "pointer", to: this.of(at(AT.type)), size: 4 });
                break;
            case TAG.const_type:
            case TAG.volatile_type:
            case TAG.restrict_type:
            case TAG.typedef: {
                // The same type under another name.
                const of = this.of(at(AT.type));
                Object.assign(type, of === null ? { kind: "base", size: 0 } : this.list[of]);
                if (this.at(of)?.kind === undefined)
                    // a type still being made refers back
                    Object.assign(type, { kind: "alias", of });
                break;
            }
            case TAG.array_type: {
                const counts = die.children
                    .filter((c) => c.tag === TAG.subrange_type)
                    .map((c) => c.at.get(AT.count) ?? (c.at.has(AT.upper_bound) ? c.at.get(AT.upper_bound) + 1 : 0));
                // An array's elements have a type, which DWARF names.
                let of = /** @type {number} */ (this.of(at(AT.type)));
                const element = this.list[of];
                // int[3][4] is an array of 3 arrays of 4: the inner arrays get types of their own.
                for (let k = counts.length - 1; k > 0; k--) {
                    /** @type {MapType} */
                    const inner = {
                        kind: "array",
                        of,
                        count: counts[k],
                        size: counts[k] * this.list[of].size,
                        name: `${element.name}[${counts.slice(k).join("][")}]`,
                    };
                    this.list.push(inner);
                    of = this.list.length - 1;
                }
                Object.assign(type, { kind: "array", of, count: counts[0], size: counts[0] * this.list[of].size });
                break;
            }
            case TAG.structure_type:
            case TAG.class_type:
            case TAG.union_type: {
                /** @type {import("../trace/types.js").Field[]} */
                const fields = [];
                Object.assign(type, { kind: "struct", size: at(AT.byte_size) ?? 0, fields });
                for (const member of die.children.filter((c) => c.tag === TAG.member))
                    fields.push({
                        name: member.at.get(AT.name),
                        type: this.of(member.at.get(AT.type)),
                        offset: member.at.get(AT.data_member_location) ?? 0,
                        ...this.bits(member),
                    });
                break;
            }
            case TAG.enumeration_type: {
                // Its numbers are those of the type it is stored as, where DWARF names one.
                const stored = at(AT.type) === undefined ? null : this.at(this.of(at(AT.type)));
                Object.assign(type, {
                    kind: "base",
                    size: at(AT.byte_size),
                    encoding: stored?.encoding ?? "signed",
                    enumerators: die.children
                        .filter((c) => c.tag === TAG.enumerator)
                        .map(
                            (c) =>
                                /** @type {[string, number]} */ ([
                                    c.at.get(AT.name),
                                    Number(c.at.get(AT.const_value) ?? 0),
                                ]),
                        ),
                });
                break;
            }
            default:
                Object.assign(type, { kind: "base", size: at(AT.byte_size) ?? 0, encoding: "unsigned" });
        }
        type.name = this.spell(offset); // each type its own C spelling, whatever it copied
        return slot;
    }
}
