// The editor: a program's files changed in the page. CodeMirror 6 (copied into the
// site, loaded when Edit is first pressed) edits them with C++ highlighting, line
// numbers and undo. Edits are kept per program in the browser's localStorage, and a
// link can carry them: the files, deflated and in base64url, in the URL's fragment.

const STORE = "fixed-data-console:edits:";  // + program name -> { path: text }
const SHARE = "#edit=";

// The files of `name` that differ from what ships, { path: text }, or null.
export function loadEdits(name) {
    try {
        const saved = JSON.parse(localStorage.getItem(STORE + name) ?? "null");
        return saved && Object.keys(saved).length ? saved : null;
    } catch {
        return null;
    }
}

// Keeps `files` as the edits of `name`; none (or an empty object) forgets them.
export function saveEdits(name, files) {
    if (files && Object.keys(files).length)
        localStorage.setItem(STORE + name, JSON.stringify(files));
    else
        localStorage.removeItem(STORE + name);
}

function toBase64Url(bytes) {
    let text = "";
    for (let i = 0; i < bytes.length; i += 0x8000)
        text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    return btoa(text).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
}

function fromBase64Url(text) {
    const binary = atob(text.replace(/-/g, "+").replace(/_/g, "/"));
    return Uint8Array.from(binary, (c) => c.charCodeAt(0));
}

async function through(stream, bytes) {
    const piped = new Blob([bytes]).stream().pipeThrough(stream);
    return new Uint8Array(await new Response(piped).arrayBuffer());
}

// The fragment of a link that holds the edits `files` of program `name`.
export async function shareFragment(name, files) {
    const json = new TextEncoder().encode(JSON.stringify({ program: name, files }));
    return SHARE + toBase64Url(await through(new CompressionStream("deflate"), json));
}

// The { program, files } that a link's fragment holds, or null if it holds none; a
// fragment that cannot be read throws.
export async function readFragment(hash) {
    if (!hash.startsWith(SHARE))
        return null;
    const json = await through(new DecompressionStream("deflate"), fromBase64Url(hash.slice(SHARE.length)));
    const shared = JSON.parse(new TextDecoder().decode(json));
    if (typeof shared?.program !== "string" || typeof shared.files !== "object")
        throw new Error("the link's edit is not one this page wrote");
    return shared;
}

let codemirror = null;  // the editor's modules, loaded on first use

// A CodeMirror editor in `parent` holding `text`; `changed(text)` hears of each edit.
export async function createEditor(parent, text, label, changed) {
    codemirror ??= await Promise.all([import("./vendor/modules/codemirror.js"),
                                      import("./vendor/modules/codemirror__lang-cpp.js"),
                                      import("./vendor/modules/codemirror__language.js"),
                                      import("./vendor/modules/lezer__highlight.js")]);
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
