// The code editor: a program's files changed in the page. CodeMirror 6 (copied into
// the site, loaded when Edit is first pressed) edits them with C++ highlighting, line
// numbers and undo. One editor shows every file: each file has a state of its own (its
// text, cursor, undo history and marked lines), swapped in when the file is shown. The
// programs' Korean texts are marked as Korean, whatever the page's language; the
// editor's own texts (its search panel, its folds) are the page's, from its catalogues.
import { t } from "../i18n/language.js";

/** @typedef {import("@codemirror/state").EditorState} EditorState */
/** @typedef {import("@codemirror/view").DecorationSet} DecorationSet */
/** @typedef {Awaited<ReturnType<typeof load>>} Kit */

/** @type {Kit | null} */
let kit = null; // the editor's modules and what is made from them, loaded on first use

// A module that the site copies from the package `name` (tools/copy_modules.mjs); its
// types are the package's.
/** @param {string} name */
const vendored = (name) => import(`../vendor/modules/${name.replace(/^@/, "").replace(/\//g, "__")}.js`);

// The modules, the page's highlighting and the field of marked lines, made once.
async function load() {
    /** @type {[typeof import("codemirror"), typeof import("@codemirror/lang-cpp"),
     *          typeof import("@codemirror/language"), typeof import("@lezer/highlight"),
     *          typeof import("@codemirror/state"), typeof import("@codemirror/view")]} */
    const [
        { EditorView, basicSetup },
        { cpp },
        { HighlightStyle, syntaxHighlighting },
        { tags },
        { Compartment, EditorState, StateEffect, StateField },
        { Decoration, MatchDecorator, ViewPlugin },
    ] = await Promise.all([
        vendored("codemirror"),
        vendored("@codemirror/lang-cpp"),
        vendored("@codemirror/language"),
        vendored("@lezer/highlight"),
        vendored("@codemirror/state"),
        vendored("@codemirror/view"),
    ]);
    // The page's own colours for the tokens (style/editor.css), legible in light and dark.
    const highlight = HighlightStyle.define([
        { tag: [tags.keyword, tags.controlKeyword, tags.operatorKeyword, tags.modifier], class: "tok-keyword" },
        { tag: [tags.comment, tags.lineComment, tags.blockComment], class: "tok-comment" },
        { tag: [tags.string, tags.character, tags.special(tags.string)], class: "tok-string" },
        { tag: [tags.number, tags.bool, tags.null, tags.atom], class: "tok-number" },
        { tag: [tags.typeName, tags.standard(tags.typeName), tags.className, tags.namespace], class: "tok-type" },
        { tag: [tags.processingInstruction, tags.meta], class: "tok-meta" },
        { tag: [tags.definition(tags.variableName), tags.function(tags.variableName)], class: "tok-name" },
        { tag: tags.invalid, class: "tok-invalid" },
    ]);
    /** @type {import("@codemirror/state").StateEffectType<DecorationSet>} */
    const setMarks = StateEffect.define();
    // The lines a run marked, kept on their text as the person types around them.
    const marks = StateField.define({
        create: () => Decoration.none,
        update(lines, transaction) {
            lines = lines.map(transaction.changes);
            for (const effect of transaction.effects) if (effect.is(setMarks)) lines = effect.value;
            return lines;
        },
        provide: (field) => EditorView.decorations.from(field),
    });
    // Each run of Korean, from a Hangul letter to the last before a quote or the line's
    // end, in an element of lang="ko", so that a screen reader reads it as Korean.
    const korean = new MatchDecorator({
        regexp: /[\u1100-\u11ff\u3130-\u318f\uac00-\ud7a3](?:[^"\n]*[\u1100-\u11ff\u3130-\u318f\uac00-\ud7a3])?/gu,
        decoration: Decoration.mark({ attributes: { lang: "ko" } }),
    });
    const koreanMarks = ViewPlugin.define(
        (view) => ({
            decorations: korean.createDeco(view),
            update(update) {
                this.decorations = korean.updateDeco(update, this.decorations);
            },
        }),
        { decorations: (plugin) => plugin.decorations },
    );
    return {
        EditorView,
        EditorState,
        Decoration,
        setMarks,
        language: new Compartment(),
        extensions: [basicSetup, cpp(), syntaxHighlighting(highlight), marks, koreanMarks],
    };
}

// CodeMirror's own texts, by the phrase it asks for, and their keys in the catalogues.
const PHRASES = {
    Find: "editor.find",
    Replace: "editor.replace",
    next: "editor.next",
    previous: "editor.previous",
    all: "editor.all",
    "match case": "editor.matchCase",
    regexp: "editor.regexp",
    "by word": "editor.byWord",
    replace: "editor.replaceOne",
    "replace all": "editor.replaceAll",
    close: "editor.close",
    "current match": "editor.currentMatch",
    "on line": "editor.onLine",
    "replaced match on line $": "editor.replacedOn",
    "replaced $ matches": "editor.replacedCount",
    "Go to line": "editor.goToLine",
    go: "editor.go",
    "Fold line": "editor.fold",
    "Unfold line": "editor.unfold",
    "folded code": "editor.foldedCode",
    unfold: "editor.unfoldCode",
    "Folded lines": "editor.foldedLines",
    "Unfolded lines": "editor.unfoldedLines",
    Completions: "editor.completions",
    "Selection deleted": "editor.selectionDeleted",
    "Control character": "editor.controlCharacter",
};

// The editor's own texts in the page's language, as CodeMirror takes them.
/** @param {typeof import("@codemirror/state").EditorState} EditorState */
function phrases(EditorState) {
    return EditorState.phrases.of(Object.fromEntries(Object.entries(PHRASES).map(([phrase, key]) => [phrase, t(key)])));
}

// A CodeMirror editor in `parent`, to show the states that its state() makes.
/** @param {HTMLElement} parent */
export async function createEditor(parent) {
    kit ??= await load();
    const { EditorView, EditorState, Decoration, setMarks, language, extensions } = kit;
    // The state shown, its own texts in the page's language now.
    const speak = () => {
        if (view.state.phrase("Find") !== t("editor.find"))
            view.dispatch({ effects: language.reconfigure(phrases(EditorState)) });
    };
    const view = new EditorView({ parent });
    return {
        // A file's own state: `text`, named `label()` for a screen reader (asked again by
        // relabel()); `updated(state, docChanged)` hears of each change of it, its text's or not.
        /**
         * @param {string} text
         * @param {() => string} label
         * @param {(state: EditorState, docChanged: boolean) => void} updated
         * @returns {EditorState}
         */
        state(text, label, updated) {
            return EditorState.create({
                doc: text,
                extensions: [
                    extensions,
                    language.of(phrases(EditorState)),
                    EditorView.contentAttributes.of(() => ({ "aria-label": label() })),
                    EditorView.updateListener.of((update) => updated(update.state, update.docChanged)),
                ],
            });
        },
        // Names the file shown again, as its label() says now, and says the editor's own
        // texts in the page's language (it changed).
        relabel() {
            speak();
            view.dispatch({});
        },
        // Shows `state`, measured afresh if it is shown already (the editor may have been hidden).
        /** @param {EditorState} state */
        show(state) {
            if (view.state === state) view.requestMeasure();
            else view.setState(state);
            speak();
        },
        // Marks line `next` (about to run) and line `made` (the last change) of the file
        // shown, either null for none; a line past the file's end is not marked.
        /**
         * @param {number | null} next
         * @param {number | null} made
         */
        mark(next, made) {
            const doc = view.state.doc;
            /** @type {(number: number | null, name: string) => import("@codemirror/state").Range<import("@codemirror/view").Decoration>[]} */
            const line = (number, name) =>
                number !== null && number >= 1 && number <= doc.lines
                    ? [Decoration.line({ class: name }).range(doc.line(number).from)]
                    : [];
            view.dispatch({
                effects: setMarks.of(Decoration.set([...line(made, "made"), ...line(next, "next")], true)),
            });
        },
        // Brings line `number` into view within the editor's box, as the source panel
        // does, without moving the page.
        /** @param {number} number */
        reveal(number) {
            if (number < 1 || number > view.state.doc.lines) return;
            const from = view.state.doc.line(number).from;
            view.requestMeasure({
                read: () => {
                    const block = view.lineBlockAt(from);
                    const top = view.documentTop + block.top - parent.getBoundingClientRect().top + parent.scrollTop;
                    return { top, height: block.height };
                },
                write: ({ top, height }) => {
                    if (top < parent.scrollTop || top > parent.scrollTop + parent.clientHeight - height)
                        parent.scrollTop = Math.max(0, top - parent.clientHeight / 3);
                },
            });
        },
        // The number of the line that holds the cursor.
        cursorLine() {
            return view.state.doc.lineAt(view.state.selection.main.head).number;
        },
        // Puts the cursor at `line`, `column` (from 1) and the focus in the editor.
        /**
         * @param {number} line
         * @param {number} [column]
         */
        goTo(line, column = 1) {
            const at = view.state.doc.line(Math.min(Math.max(line, 1), view.state.doc.lines));
            const position = Math.min(at.from + Math.max(column - 1, 0), at.to);
            view.dispatch({ selection: { anchor: position }, scrollIntoView: true });
            view.focus();
        },
    };
}
