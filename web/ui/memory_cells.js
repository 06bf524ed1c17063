// An object of the memory view drawn from describe.js's model: its term, place and
// controls, and its value as cells (scalars, pointers, floats, char buffers, arrays,
// matrices, records with their padding, raw blocks) or as its bytes in hex.
import { t } from "../i18n/language.js";
import { byteStrip, rawStrip } from "./memory_bytes.js";
import { disclosure, element, language, markClasses, placed, text } from "./memory_nodes.js";

export { element, language, text };

/** @typedef {import("../trace/describe.js").Label} Label */
/** @typedef {import("../trace/describe.js").Entry} Entry */
/** @typedef {import("../trace/describe.js").ByteStrip} ByteStrip */
/** @typedef {import("../trace/describe.js").Switch} Switch */

// The values that an entry draws: values.js's, with what describe.js adds to them for
// the view (labels, folds, a float's words, a record's columns).
/** @typedef {{ set: boolean, changed: boolean, wrote: boolean }} Marks a value's bytes: all set, any changed, any written */
/** @typedef {{ address?: number, size?: number }} Place where an object lies, for the links of pointers to it */
/** @typedef {Marks & Place & { kind: "scalar", text: string }} ScalarValue */
/**
 * @typedef {Marks & Place & { kind: "pointer", to: number, text: string, label: Label, freed?: boolean,
 *            nowhere?: boolean, target?: { cells: string, address: number, size: number } | null,
 *            stringBytes?: Switch & { label: Label, hex: string | null } }} PointerValue
 */
/**
 * @typedef {{ exponent: Label, significand: Label, gap: Label | null,
 *             drift: { term: string, text: string } | null }} FloatWords
 */
/**
 * @typedef {Marks & Place & { kind: "float", text: string, exact: string, sign: string, exponent: string,
 *            mantissa: string, words: FloatWords }} FloatValue
 */
/**
 * @typedef {Marks & Place & { index: number, size: number, text: string, nul: boolean, after: boolean }} CharCell
 * @typedef {Place & { kind: "bytes", label: Label, fold: Switch & { rest: number }, cells: CharCell[] }} BufferValue
 */
/** @typedef {Place & { kind: "raw", label: Label, cells: (Marks & Place & { byte: number })[] }} RawValue */
/**
 * A record's column: bits that no field uses (`spare`), a run of padding (`gap`), else
 * a field.
 * @typedef {{ offset: number, field?: number, spare?: number, gap?: number, bits?: string }} Column
 * @typedef {Marks & Place & { offset: number, size: number }} Gap
 * @typedef {Place & { kind: "struct", columns: Column[], fields: { name: string, value: Value }[],
 *            padding: Gap[] }} RecordValue
 */
/** @typedef {Place & { kind: "array", items: Value[] }} ArrayValue */
/**
 * @typedef {ScalarValue | PointerValue | FloatValue | BufferValue | RawValue | RecordValue
 *           | ArrayValue} Value
 */

/**
 * An entry of the model as a term and its description: `term` (its code, unless
 * given), then its place (its extent, then its bytes switch) over its value, its strip,
 * its fold or its note. The description's id names its cells, which pointers link to.
 * @param {Entry} item
 * @param {HTMLElement} [term]
 * @returns {HTMLElement[]}
 */
export function entry(item, term = element("code", "", text(item.term))) {
    const controls = [];
    if (item.switch) {
        const toggle = element("button", "bytes-switch", t("memory.bytes"));
        toggle.type = "button";
        toggle.dataset.bytes = item.switch.key;
        toggle.tabIndex = -1;
        toggle.setAttribute("aria-pressed", String(item.switch.open));
        toggle.setAttribute("aria-label", text(item.switch.label));
        controls.push(toggle);
    }
    // An entry without a note or a strip has a value.
    const value = /** @type {Value} */ (item.value);
    const content = item.fold
        ? disclosure(item.fold, () => draw(value))
        : item.note
          ? element("span", "note", text(item.note))
          : item.strip
            ? byteStrip(item.strip)
            : draw(value);
    const cells = element("dd", item.freed ? "freed" : "", [
        element("span", "place", [element("span", "extent", text(item.extent)), ...controls]),
        content,
    ]);
    cells.id = item.cells;
    return [element("dt", "", [term]), cells];
}

/**
 * A scalar, pointer or float as one cell; a float has its parts below it, unless it is
 * `compact` (in a table), where they are the cell's title.
 * @param {ScalarValue | PointerValue | FloatValue} value
 * @param {boolean} compact
 * @returns {HTMLElement}
 */
function scalarCell(value, compact) {
    if (value.kind === "pointer") {
        // A pointer into a frame shown is a link to the cells it reaches.
        const cell = element(
            value.target ? "a" : "span",
            `cell pointer${markClasses(value)}${value.freed ? " dangling" : ""}${value.nowhere ? " nowhere" : ""}`,
            text(value.label),
        );
        if (value.target) {
            /** @type {HTMLAnchorElement} */ (cell).href = `#${value.target.cells}`;
            cell.dataset.to = String(value.target.address);
            cell.dataset.toSize = String(value.target.size);
        }
        cell.title = `0x${value.to.toString(16)}`;
        language(cell, value.text);
        const { stringBytes } = value;
        if (!stringBytes) return cell;
        // A string in constant data shows as its characters; its bytes on request.
        return element("span", "string-pointer", [
            cell,
            disclosure(stringBytes, () => element("code", "hex", stringBytes.hex ?? "")),
        ]);
    }
    const cell = element("span", `cell${markClasses(value)}`, value.text);
    if (!value.set) cell.title = t("memory.notSet");
    if (value.kind !== "float") return cell;
    if (compact) {
        cell.title = `${value.exact}\n${value.sign} ${value.exponent} ${value.mantissa}${value.set ? "" : `\n${t("memory.notSet")}`}`;
        return cell;
    }
    const { words } = value;
    const parts = element("dl", "float", [
        element("dt", "", t("float.exact")),
        element("dd", "", value.exact),
        element("dt", "", t("float.bits")),
        element("dd", "bits", [
            element("span", "sign", value.sign),
            " ",
            element("span", "exponent", value.exponent),
            " ",
            element("span", "mantissa", value.mantissa),
        ]),
        element("dt", "sign", t("float.sign")),
        element("dd", "", `${value.sign} (${value.sign === "1" ? "−" : "+"})`),
        element("dt", "exponent", t("float.exponent")),
        element("dd", "", text(words.exponent)),
        element("dt", "mantissa", t("float.significand")),
        element("dd", "", text(words.significand)),
    ]);
    if (words.gap !== null) parts.append(element("dt", "", t("float.gap")), element("dd", "gap", text(words.gap)));
    if (words.drift) parts.append(element("dt", "", words.drift.term), element("dd", "", words.drift.text));
    return element("div", "float-value", [cell, parts]);
}

/**
 * A char buffer: its bytes as cells, 16 to a row, a UTF-8 character across its bytes.
 * In a table (`compact`) the bytes after the NUL are one "+N" that opens to show them.
 * @param {BufferValue} value
 * @param {boolean} compact
 * @returns {HTMLElement}
 */
function byteGrid(value, compact) {
    const grid = element("div", compact ? "bytes compact" : "bytes");
    const label = text(value.label);
    grid.setAttribute("role", "img");
    grid.setAttribute("aria-label", label);
    language(grid, label);
    const { key, open, rest } = value.fold;
    const folded = compact && rest > 0 && !open;
    for (const cell of value.cells) {
        if (folded && cell.after) break;
        const node = element(
            "span",
            `cell${markClasses(cell)}${cell.nul ? " nul" : ""}${cell.after ? " after" : ""}`,
            cell.text,
        );
        if (cell.size > 1) node.style.gridColumn = `span ${cell.size}`;
        node.title = cell.set ? `[${cell.index}]` : t("memory.indexNotSet", { index: `[${cell.index}]` });
        grid.append(language(placed(node, cell), cell.text));
    }
    if (!compact || !rest) return grid;
    const toggle = element("button", "cell after more", folded ? `+${rest}` : "−");
    toggle.type = "button";
    toggle.setAttribute("aria-expanded", String(!folded));
    toggle.setAttribute("aria-label", folded ? t("memory.showAfter", { count: rest }) : t("memory.hideAfter"));
    toggle.dataset.toggle = key;
    return element("span", "buffer", [grid, toggle]);
}

/**
 * @param {Value} value
 * @returns {value is ScalarValue | PointerValue | FloatValue}
 */
function isScalar(value) {
    return value.kind === "scalar" || value.kind === "pointer" || value.kind === "float";
}

/**
 * A value of any type, drawn by its kind, each object tagged with its place in memory.
 * @param {Value} value
 * @param {boolean} [compact]
 * @returns {HTMLElement}
 */
function draw(value, compact = false) {
    return placed(drawn(value, compact), value);
}

/**
 * @param {Value} value
 * @param {boolean} compact
 * @returns {HTMLElement}
 */
function drawn(value, compact) {
    if (isScalar(value)) return scalarCell(value, compact);
    if (value.kind === "bytes") return byteGrid(value, compact);
    if (value.kind === "raw") return rawStrip(value);
    if (value.kind === "struct") return recordTable([value]);
    const items = value.items;
    if (items.length && items[0].kind === "struct") return recordTable(/** @type {RecordValue[]} */ (items));
    if (items.length && items[0].kind === "bytes") {
        // a table of strings: a grid of rows
        const rows = element("div", "rows");
        items.forEach((row, i) => rows.append(element("div", "row", [element("span", "index", `[${i}]`), draw(row)])));
        return rows;
    }
    if (items.length && items[0].kind === "array") {
        // a matrix
        const table = element("table", "matrix");
        /** @type {ArrayValue[]} */ (items).forEach((row, i) =>
            table.append(
                placed(
                    element("tr", "", [
                        element("th", "", `[${i}]`),
                        ...row.items.map((item) => placed(element("td", "", [draw(item, true)]), item)),
                    ]),
                    row,
                ),
            ),
        );
        return table;
    }
    const table = element("table", "array");
    table.append(
        element(
            "tr",
            "",
            items.map((_, i) => element("th", "", `[${i}]`)),
        ),
        element(
            "tr",
            "",
            items.map((item) => placed(element("td", "", [draw(item, true)]), item)),
        ),
    );
    return table;
}

// `name` with a chance to wrap after each underscore, where its words meet: a header
// narrower than a long field's name breaks there, never inside a word.
/**
 * @param {string} name
 * @returns {(string | HTMLElement)[]}
 */
function breakable(name) {
    return name.split(/(?<=_)/).flatMap((part, i) => (i ? [document.createElement("wbr"), part] : [part]));
}

/**
 * Records as rows, with a column for each field headed by its offset, and a column of
 * padding cells for each run of bytes that no field covers, where it lies.
 * @param {RecordValue[]} records
 * @returns {HTMLElement}
 */
function recordTable(records) {
    const table = element("table", "records");
    const many = records.length > 1;
    const { columns } = records[0];
    /** @param {Column} column */
    const heading = (column) => {
        if (column.spare !== undefined)
            return element("th", "padding", [element("span", "offset", `+${column.offset}${column.bits}`)]);
        if (column.gap === undefined)
            return element("th", "", [
                ...breakable(records[0].fields[/** @type {number} */ (column.field)].name),
                " ",
                element("span", "offset", `+${column.offset}${column.bits ?? ""}`),
            ]);
        const gap = records[0].padding[column.gap];
        return element("th", "padding", [
            element("span", "visually-hidden", t("memory.paddingAt", { size: gap.size })),
            element("span", "offset", `+${column.offset}`),
        ]);
    };
    table.append(
        element("tr", "", [
            ...(many ? [element("th", "", [element("span", "visually-hidden", t("memory.index"))])] : []),
            ...columns.map(heading),
        ]),
    );
    records.forEach((record, i) =>
        table.append(
            placed(
                element("tr", "", [
                    ...(many ? [element("th", "", `[${i}]`)] : []),
                    ...columns.map((column) =>
                        column.spare !== undefined
                            ? element("td", "padding", [element("span", "cell padding", "·")])
                            : column.gap === undefined
                              ? element("td", "", [
                                    draw(record.fields[/** @type {number} */ (column.field)].value, true),
                                ])
                              : element("td", "padding", [paddingCells(record.padding[column.gap])]),
                    ),
                ]),
                record,
            ),
        ),
    );
    return table;
}

/**
 * A run of padding bytes as a cell each, named as padding for a screen reader.
 * @param {Gap} gap
 * @returns {HTMLElement}
 */
function paddingCells(gap) {
    const cells = element("span", "padding-bytes");
    cells.setAttribute("role", "img");
    cells.setAttribute("aria-label", t("memory.padding", { size: gap.size }));
    for (let k = 0; k < gap.size; k++) cells.append(element("span", "cell padding", "·"));
    cells.title = t("memory.paddingTitle", { size: gap.size });
    return placed(cells, gap);
}
