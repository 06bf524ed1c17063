// The trace map and the step as JSDoc types, for the modules that read or write them
// (FORMAT.md says what each field means). Types only: it exports nothing at run time.

/**
 * Where a function's frame lies: the wasm local that holds its base, or, for a
 * function without a frame of its own, the global it runs at (its caller's base).
 * @typedef {{ local: number } | { global: number }} FrameBase
 */

/**
 * A parameter or variable of a function. `frame` is its offset from the frame's base;
 * a record returned through a hidden pointer has `local` instead, and a static
 * variable its `address`. `scope`, if given, the code offsets where it is in scope,
 * ranges [from, to) one after another.
 * @typedef {object} Variable
 * @property {string} name
 * @property {number | null} type  an index into the map's types; null for void
 * @property {boolean} param
 * @property {number} [frame]
 * @property {number} [local]
 * @property {number} [address]
 * @property {number[]} [scope]
 */

/**
 * A function of the program's own files; `low` and `high` bound its code.
 * @typedef {object} MapFunction
 * @property {string} name
 * @property {number} file  an index into the map's files
 * @property {number} low
 * @property {number} high
 * @property {FrameBase} base
 * @property {Variable[]} vars
 * @property {boolean} [leaf]  true if its code calls nothing
 */

/**
 * A named global of the program.
 * @typedef {object} MapGlobal
 * @property {string} name
 * @property {number | null} type
 * @property {number} address
 * @property {number} [fn]  the function whose static variable it is
 */

/**
 * A field of a struct, `offset` bytes from its start; a bitfield's `bits` begin at
 * bit `bit` from there, the least significant first.
 * @typedef {{ name: string, type: number | null, offset: number, bit?: number, bits?: number }} Field
 */

/**
 * A type of the map, by its kind: base (with `encoding`), pointer (`to`), array (`of`,
 * `count`), struct (`fields`) or alias (`of`).
 * @typedef {object} MapType
 * @property {"base" | "pointer" | "array" | "struct" | "alias"} kind
 * @property {string} [name]  the type as C++ writes it
 * @property {number} size  in bytes
 * @property {"signed" | "unsigned" | "signed_char" | "unsigned_char" | "bool" | "float"} [encoding]
 * @property {number | null} [to]
 * @property {number | null} [of]
 * @property {number} [count]
 * @property {Field[]} [fields]
 * @property {[string, number][]} [enumerators]  an enum's names and values
 */

/**
 * A statement that the hook reports, about to run at code offset `address`.
 * @typedef {{ fn: number, file: number, line: number, address: number }} Site
 */

/**
 * Where the program's memory lies: its globals and constant data in [data[0], data[1]),
 * its frames in [stack[0], stack[1]), its heap from `heap` on.
 * @typedef {{ data: [number, number], stack: [number, number], heap: number }} Layout
 */

/**
 * What the hooks' numbers of a trace build mean.
 * @typedef {object} TraceMap
 * @property {string[]} files
 * @property {MapFunction[]} functions
 * @property {MapGlobal[]} globals
 * @property {MapType[]} types
 * @property {Site[]} sites
 * @property {[number, number][]} constants  the ranges of constant data
 * @property {Layout | null} layout  null for a module that does not say where its memory lies
 */

/**
 * Bytes kept as a frame's are: `bytes` from `base + lo`, `written` 1 for each byte set,
 * `diff` and `wrote` [from, to) pairs (flat) of those changed and those a store reached
 * since the step before, or null.
 * @typedef {object} Kept
 * @property {number} base
 * @property {number} lo
 * @property {Uint8Array} bytes
 * @property {Uint8Array} written
 * @property {number[] | null} diff
 * @property {number[] | null} wrote
 */

/**
 * Bytes at an address outside the frames (a held record, a heap block, a global),
 * kept as a frame's are; `base` is `address` and `lo` 0.
 * @typedef {Kept & { address: number }} Region
 */

/**
 * A running function's frame; `at` the site a caller called from, `held` its record
 * outside the frame, if it has one.
 * @typedef {Kept & { fn: number, at: number, held: Region | null }} Frame
 */

/**
 * A heap block: `size` its bytes (at most the first 4096 kept), `site` the statement
 * that allocated it, `freed` for one freed since the step before.
 * @typedef {Region & { size: number, site: number, freed?: boolean }} HeapBlock
 */

/**
 * One hook call's record of the program.
 * @typedef {object} Step
 * @property {number} number  steps made so far, this one included
 * @property {number} change  those of them that changed memory
 * @property {boolean} changed
 * @property {number} site
 * @property {number} from  the site that ran before, or -1
 * @property {Frame[]} frames  outermost first
 * @property {HeapBlock[]} heap
 * @property {(Region | null)[]} globals  one a global of the map
 * @property {number} [n]  how many steps changed the program's drift variable
 */

/**
 * A memory error that the checks found (checks.js); `step` the number of the step it
 * came after, once it has crossed to the page.
 * @typedef {object} Fault
 * @property {string} kind
 * @property {import("../i18n/text.js").TextLike} sentence  a Text of the catalogues (i18n/text.js)
 * @property {number | null} address  null for an index past the bounds that no access followed
 * @property {number} size
 * @property {number} site
 * @property {{ start: number, size: number } | null} object  the variable or block the access reached, if any
 * @property {number} [step]
 */

export {};
