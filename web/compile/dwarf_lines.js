// Reads a DWARF 4 line table of .debug_line: its file names and its rows, address by address.

import { Reader } from "./wasm_bytes.js";

/**
 * A row of a line table, the file named by its path.
 * @typedef {{ address: number, file: string | null, line: number, stmt: boolean,
 *             prologueEnd: boolean, end: boolean }} LineRow
 */

// The line program's standard (DW_LNS_*) and extended (DW_LNE_*) opcodes.
const LNS = {
    copy: 1,
    advance_pc: 2,
    advance_line: 3,
    set_file: 4,
    set_column: 5,
    negate_stmt: 6,
    const_add_pc: 8,
    fixed_advance_pc: 9,
    set_prologue_end: 10,
};
const LNE = { end_sequence: 1, set_address: 2 };

/**
 * The line table at `offset` of .debug_line: its file names by number (null first,
 * a relative name joined to its directory, the unit's own being `compDir`), and its
 * rows with file names for numbers, each sequence's end among them.
 * @param {Uint8Array} bytes
 * @param {number} offset
 * @param {string} compDir
 * @returns {{ files: (string | null)[], rows: LineRow[] }}
 */
export function lineTable(bytes, offset, compDir) {
    const r = new Reader(bytes, offset);
    const end = offset + 4 + r.u32();
    const version = r.u16();
    if (version !== 4) throw new Error(`DWARF ${version} line tables are not read`);
    const headerLength = r.u32();
    const programStart = r.at + headerLength;
    const minLength = r.u8();
    r.u8(); // operations a bundle, 1
    const defaultStmt = r.u8() !== 0;
    const lineBase = (r.u8() << 24) >> 24;
    const lineRange = r.u8();
    const opcodeBase = r.u8();
    const argumentCounts = [0];
    for (let i = 1; i < opcodeBase; i++) argumentCounts.push(r.u8());
    const directories = [compDir];
    for (let dir = r.cstring(); dir; dir = r.cstring()) directories.push(dir);
    /** @type {(string | null)[]} */
    const files = [null];
    for (let name = r.cstring(); name; name = r.cstring()) {
        const dir = directories[r.uleb()];
        r.uleb();
        r.uleb();
        files.push(name.startsWith("/") ? name : `${dir}/${name}`);
    }
    r.at = programStart;
    /** @type {LineRow[]} */
    const rows = [];
    const start = () => ({ address: 0, file: 1, line: 1, stmt: defaultStmt, prologueEnd: false });
    let state = start();
    const reset = () => {
        state = start();
    };
    const emit = (/** @type {boolean} */ endSequence) => {
        rows.push({ ...state, file: files[state.file], end: endSequence });
        state.prologueEnd = false;
    };
    while (r.at < end) {
        const op = r.u8();
        if (op >= opcodeBase) {
            const adjusted = op - opcodeBase;
            state.address += Math.floor(adjusted / lineRange) * minLength;
            state.line += lineBase + (adjusted % lineRange);
            emit(false);
        } else if (op === 0) {
            const length = r.uleb();
            const next = r.at + length;
            const sub = r.u8();
            if (sub === LNE.end_sequence) {
                emit(true);
                reset();
            } else if (sub === LNE.set_address) {
                state.address = r.u32();
            }
            r.at = next;
        } else if (op === LNS.copy) {
            emit(false);
        } else if (op === LNS.advance_pc) {
            state.address += r.uleb() * minLength;
        } else if (op === LNS.advance_line) {
            state.line += r.sleb();
        } else if (op === LNS.set_file) {
            state.file = r.uleb();
        } else if (op === LNS.set_column) {
            r.uleb();
        } else if (op === LNS.negate_stmt) {
            state.stmt = !state.stmt;
        } else if (op === LNS.const_add_pc) {
            state.address += Math.floor((255 - opcodeBase) / lineRange) * minLength;
        } else if (op === LNS.fixed_advance_pc) {
            state.address += r.u16();
        } else if (op === LNS.set_prologue_end) {
            state.prologueEnd = true;
        } else {
            for (let i = 0; i < argumentCounts[op]; i++) r.uleb();
        }
    }
    return { files, rows };
}
