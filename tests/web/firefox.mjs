// Firefox for the browser tests: Debian's firefox-esr, driven by playwright-core over
// WebDriver BiDi. The playwright-core pinned here asks the browser for emulations that
// this Firefox does not know yet (a colour scheme, a screen's size and orientation);
// the page needs none of them, so such a command's "unknown command" is taken as done,
// and every other error stands. A character that is no key of the US layout (Korean) is
// typed by playwright as text put into the focused element by a script, whose input
// event says no inputType, which the terminal (as a browser's own typing would have it)
// waits for: into a text field such text goes by the browser's own insertText
// command instead.
import { existsSync } from "node:fs";
import path from "node:path";

// The path of Firefox: $FIREFOX, or the first of its usual names on PATH.
export function findFirefox() {
    if (process.env.FIREFOX) return process.env.FIREFOX;
    for (const folder of (process.env.PATH ?? "").split(path.delimiter))
        for (const name of ["firefox-esr", "firefox"])
            if (existsSync(path.join(folder, name))) return path.join(folder, name);
    throw new Error("no firefox-esr on PATH; set FIREFOX to the browser's path");
}

// The call as playwright makes it, where it stands quoted in a wrapper's text: the one
// put in its place is one line, without double quotes.
const INSERT = "window.__pw_bidiInsertText(";
const TYPED = [
    "((text) => { const field = document.activeElement;",
    "if (field instanceof HTMLTextAreaElement || field instanceof HTMLInputElement)",
    "return void document.execCommand('insertText', false, text);",
    "return window.__pw_bidiInsertText(text); })(",
].join(" ");

/**
 * Lets the BiDi connections of `core` (playwright-core's lib/coreBundle) pass over the
 * emulation commands this Firefox lacks.
 * @param {any} core
 */
function tolerateEmulation(core) {
    const Transport = core.server.WebSocketTransport;
    if (Transport.prototype.lenient) return;
    const handler = Symbol("handler");
    const asked = Symbol("emulations asked");
    const send = Transport.prototype.send;
    Object.defineProperties(Transport.prototype, {
        lenient: { value: true },
        send: {
            /** @param {{ id?: number, method?: string, params?: object }} message */
            value(message) {
                if (message.method?.startsWith("emulation.")) (this[asked] ??= new Set()).add(message.id);
                const call = /** @type {{ functionDeclaration?: string }} */ (message.params ?? {});
                if (message.method === "script.callFunction" && call.functionDeclaration?.includes(INSERT))
                    call.functionDeclaration = call.functionDeclaration.replace(INSERT, TYPED);
                return send.call(this, message);
            },
        },
        onmessage: {
            get() {
                return this[handler];
            },
            /** @param {(message: any) => void} take */
            set(take) {
                this[handler] =
                    take &&
                    ((/** @type {any} */ message) => {
                        if (
                            message.type === "error" &&
                            message.error === "unknown command" &&
                            this[asked]?.has(message.id)
                        )
                            message = { type: "success", id: message.id, result: {} };
                        if (message.id !== undefined) this[asked]?.delete(message.id);
                        take(message);
                    });
            },
        },
    });
}

/**
 * A headless Firefox.
 * @param {(id: string) => any} npmRequire  require() from the build's npm folder
 * @param {Record<string, string>} [env]  added to the environment it runs in
 */
export function launchFirefox(npmRequire, env) {
    tolerateEmulation(npmRequire("playwright-core/lib/coreBundle"));
    const { firefox } = npmRequire("playwright-core");
    return firefox.launch({
        channel: "moz-firefox",
        executablePath: findFirefox(),
        headless: true,
        env: env ? { ...process.env, ...env } : undefined,
    });
}
