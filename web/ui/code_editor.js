// The code editor: a program's files changed in the page. CodeMirror 6 (copied into
// the site, loaded when Edit is first pressed) edits them with C++ highlighting, line
// numbers and undo.
let codemirror = null;  // the editor's modules, loaded on first use

// A CodeMirror editor in `parent` holding `text`; `changed(text)` hears of each edit.
export async function createEditor(parent, text, label, changed) {
    codemirror ??= await Promise.all([import("../vendor/modules/codemirror.js"),
                                      import("../vendor/modules/codemirror__lang-cpp.js"),
                                      import("../vendor/modules/codemirror__language.js"),
                                      import("../vendor/modules/lezer__highlight.js")]);
    const [{ EditorView, basicSetup }, { cpp }, { HighlightStyle, syntaxHighlighting }, { tags }] = codemirror;
    // The page's own colours for the tokens (style.css), legible in light and dark.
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
    const view = new EditorView({
        doc: text,
        parent,
        extensions: [
            basicSetup,
            cpp(),
            syntaxHighlighting(highlight),
            EditorView.contentAttributes.of({ "aria-label": label }),
            EditorView.updateListener.of((update) => {
                if (update.docChanged)
                    changed(update.state.doc.toString());
            }),
        ],
    });
    return {
        get text() {
            return view.state.doc.toString();
        },
        // Puts the cursor at `line`, `column` (from 1) and the focus in the editor.
        goTo(line, column = 1) {
            const at = view.state.doc.line(Math.min(Math.max(line, 1), view.state.doc.lines));
            const position = Math.min(at.from + Math.max(column - 1, 0), at.to);
            view.dispatch({ selection: { anchor: position }, scrollIntoView: true });
            view.focus();
        },
        destroy() {
            view.destroy();
        },
    };
}
