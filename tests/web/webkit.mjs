// WebKit for the browser tests: Debian's WebKitGTK, its MiniBrowser driven by
// WebKitWebDriver over classic WebDriver (JSON over HTTP). Playwright's own WebKit is a
// patched build that Debian does not ship, so this adapter gives the tests the part of
// playwright's Browser, Page and Locator that they use, in WebDriver's terms: each page
// is a WebDriver session, a MiniBrowser of its own. The driver runs on a free port, on
// an Xvfb display of its own when there is no display, as MiniBrowser has no headless
// mode.
//
// What it cannot give is refused, not faked: a locale other than en-US (MiniBrowser
// takes the language of its environment's locale, and Debian's images install none but
// C.UTF-8), a phone's profile, a route, going offline.
// The page's errors are caught from the moment each page is loaded, by listeners that
// the adapter adds then; an error raised while the page loads is not seen.
import { spawn } from "node:child_process";
import { writeFileSync } from "node:fs";
import { createServer } from "node:net";

const MINIBROWSER = process.env.MINIBROWSER ?? "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser";
const DRIVER = process.env.WEBKIT_WEBDRIVER ?? "WebKitWebDriver";
const WAIT = 30000; // ms that a locator waits for its element, as playwright's default

// WebDriver's codes of the keys that are not text, by playwright's names.
/** @type {Record<string, string>} */
const KEYS = {
    Backspace: "\uE003",
    Tab: "\uE004",
    Enter: "\uE007",
    Shift: "\uE008",
    Control: "\uE009",
    Alt: "\uE00A",
    Escape: "\uE00C",
    " ": " ",
    Space: " ",
    PageUp: "\uE00E",
    PageDown: "\uE00F",
    End: "\uE010",
    Home: "\uE011",
    ArrowLeft: "\uE012",
    ArrowUp: "\uE013",
    ArrowRight: "\uE014",
    ArrowDown: "\uE015",
    Insert: "\uE016",
    Delete: "\uE017",
    Meta: "\uE03D",
    ...Object.fromEntries(Array.from({ length: 12 }, (_, i) => [`F${i + 1}`, String.fromCharCode(0xe031 + i)])),
};

/** @returns {Promise<number>} a port free on 127.0.0.1 */
function freePort() {
    return new Promise((resolve, reject) => {
        const probe = createServer();
        probe.on("error", reject);
        probe.listen(0, "127.0.0.1", () => {
            const address = probe.address();
            probe.close(() => resolve(typeof address === "object" && address ? address.port : 0));
        });
    });
}

const sleep = (/** @type {number} */ ms) => new Promise((resolve) => setTimeout(resolve, ms));

/**
 * An X server of its own for MiniBrowser, on the first free display (Xvfb says which):
 * the display's name, and how to stop it.
 * @returns {Promise<{ display: string, stop(): void }>}
 */
function startX() {
    return new Promise((resolve, reject) => {
        const server = spawn("Xvfb", ["-displayfd", "3", "-screen", "0", "1920x1200x24", "-nolisten", "tcp"], {
            stdio: ["ignore", "ignore", "ignore", "pipe"],
        });
        const stop = () => server.kill();
        server.on("error", reject);
        server.on("exit", () => reject(new Error("Xvfb ended before it gave a display")));
        /** @type {import("node:stream").Readable} */ (server.stdio[3]).on("data", (data) => {
            const display = String(data).trim();
            if (display) resolve({ display: `:${display}`, stop });
        });
    });
}

/**
 * A driver, started and ready, on a display of its own when there is none: its
 * address, its browser's locale and how to stop it.
 * @typedef {{ url: string, locale: string, stop(): void }} Driver
 */
// The driver's MiniBrowser takes the language of its environment, here `locale`'s (as
// "en-US"), where that locale is installed.
/**
 * @param {string} [locale]
 * @returns {Promise<Driver>}
 */
async function startDriver(locale = "en-US") {
    // The port found free may be taken by another test's server or driver before this
    // driver listens on it: another port then.
    for (let tries = 1; ; tries++) {
        try {
            return await startDriverOn(await freePort(), locale);
        } catch (error) {
            if (tries === 3 || !/Unable to listen/.test(String(error))) throw error;
        }
    }
}
/**
 * @param {number} port
 * @param {string} locale
 * @returns {Promise<Driver>}
 */
async function startDriverOn(port, locale) {
    const posix = locale.replace("-", "_");
    const x = process.env.DISPLAY ? null : await startX();
    const driver = spawn(DRIVER, [`--port=${port}`], {
        stdio: ["ignore", "ignore", "pipe"],
        env: { ...process.env, ...(x ? { DISPLAY: x.display } : {}), LANG: `${posix}.UTF-8`, LANGUAGE: posix },
    });
    let log = "";
    driver.stderr?.on("data", (data) => {
        log = (log + data).slice(-2000);
    });
    const url = `http://127.0.0.1:${port}`;
    const stop = () => {
        driver.kill();
        x?.stop();
    };
    // A test that ends on an uncaught error leaves neither the driver nor its X server
    // (and with it the MiniBrowser) behind.
    process.once("exit", stop);
    for (const started = Date.now(); Date.now() - started < WAIT;) {
        if (driver.exitCode !== null) break;
        try {
            const { value } = await (await fetch(`${url}/status`)).json();
            if (value?.ready) return { url, locale, stop };
        } catch {
            /* not listening yet */
        }
        await sleep(100);
    }
    stop();
    process.off("exit", stop);
    throw new Error(`WebKitWebDriver did not start on port ${port}\n${log}`);
}

/**
 * A WebDriver command: its value, or an Error with WebDriver's.
 * @param {string} url
 * @param {string} method
 * @param {object} [body]
 */
async function command(url, method, body) {
    const response = await fetch(url, {
        method,
        headers: { "content-type": "application/json" },
        body: body === undefined ? undefined : JSON.stringify(body),
    });
    const { value } = await response.json();
    if (value && typeof value === "object" && "error" in value)
        throw new Error(`webkit: ${value.error}: ${value.message}`);
    return value;
}

/**
 * A context's viewport and locale, the rest of its options refused, as WebKit cannot give them.
 * @param {object} settings
 * @returns {{ viewport: { width: number, height: number } | undefined, locale: string }}
 */
function refuse(settings) {
    const { viewport, locale, serviceWorkers, ...rest } = /** @type {Record<string, any>} */ (settings);
    if (locale && locale !== "en-US") throw new Error(`webkit: the locale ${locale}; MiniBrowser runs in en-US here`);
    const left = Object.keys(rest);
    if (left.length) throw new Error(`webkit: no ${left.join(", ")} for a page`);
    return { viewport, locale: locale ?? "en-US" };
}

// The page's side of evaluate(): `source` (a function's, called with the argument, or
// a script's) run and awaited, and the page's errors since the last call; given to
// WebDriver's async script. The source is put in the script's text, as the page's
// policy would refuse an eval() of it. A value comes back as JSON, which keeps the order
// of an object's keys as WebDriver's own serialisation does not, or, an element, as
// WebDriver's reference to it.
/**
 * @param {string} source
 * @param {boolean} isFunction
 */
const run = (source, isFunction) => `const [argument, done] = arguments;
const errors = window.__adapterErrors ? window.__adapterErrors.splice(0) : [];
const failed = (error) => done({ thrown: String(error) + "\\n" + (error && error.stack), errors });
try {
    const result = ${isFunction ? `(${source})(argument)` : `(() => { ${source}\n })()`};
    Promise.resolve(result).then((value) => done(value instanceof Element ? { element: value, errors }
        : { json: JSON.stringify(value === undefined ? null : value), errors }), failed);
} catch (error) {
    failed(error);
}`;

// Listeners that keep the page's uncaught errors for the adapter to collect.
const CATCH = `if (!window.__adapterErrors) {
    window.__adapterErrors = [];
    addEventListener("error", (event) => window.__adapterErrors.push(event.message));
    addEventListener("unhandledrejection", (event) =>
        window.__adapterErrors.push(String(event.reason && event.reason.message || event.reason)));
}`;

// A locator's steps, each the source of a function from elements to elements, run in
// the page from the document: CSS or XPath below each element, a filter by text, a
// search by role and accessible name, or by label.
/** @param {string} selector */
const below = (selector) =>
    selector.startsWith("xpath=")
        ? `(all) => all.flatMap((root) => { const found = document.evaluate(${JSON.stringify(selector.slice(6))}, root, null, XPathResult.ORDERED_NODE_SNAPSHOT_TYPE, null);
        return Array.from({ length: found.snapshotLength }, (_, i) => found.snapshotItem(i)); })`
        : `(all) => all.flatMap((root) => [...root.querySelectorAll(${JSON.stringify(selector)})])`;

// The page's side of a text to match: a string, found in the text, or a RegExp.
/**
 * @param {string | RegExp} text
 * @param {boolean} [exact]
 */
const matcher = (text, exact = false) =>
    text instanceof RegExp
        ? `((value) => new RegExp(${JSON.stringify(text.source)}, ${JSON.stringify(text.flags)}).test(value))`
        : exact
          ? `((value) => value === ${JSON.stringify(text)})`
          : `((value) => value.toLowerCase().includes(${JSON.stringify(text.toLowerCase())}))`;

// An element's text as playwright matches it: its content, its blanks made one.
const TEXT = "((element) => (element.textContent || '').replace(/\\s+/g, ' ').trim())";

// The roles the tests look for, by the elements that have them without saying so, and
// an element's accessible name as far as the page gives them.
const ROLES = `{ button: "button, input[type=button], input[type=submit]", link: "a[href]", img: "img",
    checkbox: "input[type=checkbox]", textbox: "textarea, input:not([type])", tab: "", tabpanel: "",
    radio: "input[type=radio]", combobox: "select", region: "section[aria-label], section[aria-labelledby]" }`;
const NAME = `((element) => {
    const by = element.getAttribute("aria-labelledby");
    if (by)
        return by.split(/\\s+/).map((id) => document.getElementById(id)?.textContent ?? "").join(" ").replace(/\\s+/g, " ").trim();
    const label = element.getAttribute("aria-label") ?? element.getAttribute("alt") ??
        (element.labels?.length ? [...element.labels].map((l) => l.textContent).join(" ") : null);
    return (label ?? element.textContent ?? element.getAttribute("title") ?? "").replace(/\\s+/g, " ").trim();
})`;

class Locator {
    /**
     * @param {Page} page
     * @param {string[]} steps  the sources of the steps from the document to the elements
     * @param {number | null} index  which of them, from the end if negative; null for all
     */
    constructor(page, steps, index = null) {
        this.page = page;
        this.steps = steps;
        this.index = index;
    }

    /** @param {string} step */
    then(step) {
        // A chosen element is where the next step starts from.
        const steps =
            this.index === null
                ? this.steps
                : [
                      ...this.steps,
                      `(all) => { const one = all[${this.index} < 0 ? all.length + ${this.index} : ${this.index}]; return one ? [one] : []; }`,
                  ];
        return new Locator(this.page, [...steps, step]);
    }

    first() {
        return new Locator(this.page, this.steps, 0);
    }
    last() {
        return new Locator(this.page, this.steps, -1);
    }
    /** @param {number} index */
    nth(index) {
        return new Locator(this.page, this.steps, index);
    }
    /** @param {string} selector */
    locator(selector) {
        return this.then(below(selector));
    }
    /** @param {{ hasText?: string | RegExp }} settings */
    filter({ hasText }) {
        if (hasText === undefined) throw new Error("webkit: a filter other than hasText");
        return this.then(`(all) => all.filter((element) => ${matcher(hasText)}(${TEXT}(element)))`);
    }
    /**
     * @param {string} role
     * @param {{ name?: string | RegExp, exact?: boolean }} [settings]
     */
    getByRole(role, { name, exact } = {}) {
        return this.then(`(all) => {
            const implicit = ${ROLES}[${JSON.stringify(role)}];
            const selector = "[role=${role}]" + (implicit ? ", " + implicit : "");
            return all.flatMap((root) => [...root.querySelectorAll(selector)]).filter((element) =>
                (element.getAttribute("role") ?? ${JSON.stringify(role)}) === ${JSON.stringify(role)} &&
                ${name === undefined ? "true" : `${matcher(name, exact)}(${NAME}(element))`});
        }`);
    }
    /** @param {string | RegExp} text */
    getByLabel(text) {
        return this.then(`(all) => all.flatMap((root) => [
            ...[...root.querySelectorAll("label")].filter((label) => ${matcher(text)}(${TEXT}(label)))
                .map((label) => label.control).filter(Boolean),
            ...[...root.querySelectorAll("[aria-label]")].filter((element) => ${matcher(text)}(element.getAttribute("aria-label"))),
        ])`);
    }

    // The page's side: the elements matched, as `elements`, then `body`.
    /** @param {string} body */
    script(body) {
        return `(argument) => {
            let elements = [document];
            for (const step of [${this.steps.join(",\n")}])
                elements = step(elements);
            ${this.index === null ? "" : `{ const one = elements[${this.index} < 0 ? elements.length + ${this.index} : ${this.index}]; elements = one ? [one] : []; }`}
            ${body}
        }`;
    }

    /**
     * Runs `body` on the element, once there is one (waiting as playwright does).
     * @param {(element: Element, argument: any) => any} body
     * @param {any} [argument]
     */
    async on(body, argument) {
        const started = Date.now();
        for (;;) {
            const { found, value } = await this.page.evaluate(
                this.script(
                    `return elements.length ? { found: true, value: (${body})(elements[0], argument) } : { found: false };`,
                ),
                argument,
                true,
            );
            if (found) return value;
            if (Date.now() - started > WAIT)
                throw new Error(`webkit: no element for ${this.steps.at(-1)} after ${WAIT} ms`);
            await sleep(50);
        }
    }

    innerText() {
        return this.on((element) => /** @type {HTMLElement} */ (element).innerText);
    }
    textContent() {
        return this.on((element) => element.textContent);
    }
    inputValue() {
        return this.on((element) => /** @type {HTMLInputElement} */ (element).value);
    }
    /** @param {string} name */
    getAttribute(name) {
        return this.on((element, name) => element.getAttribute(name), name);
    }
    isDisabled() {
        return this.on((element) => /** @type {HTMLButtonElement} */ (element).disabled === true);
    }
    async isEnabled() {
        return !(await this.isDisabled());
    }
    isChecked() {
        return this.on((element) => /** @type {HTMLInputElement} */ (element).checked === true);
    }
    /**
     * @param {(element: Element, argument: any) => any} body
     * @param {any} [argument]
     */
    evaluate(body, argument) {
        return this.on(body, argument);
    }

    count() {
        return this.page.evaluate(this.script("return elements.length;"), null, true);
    }

    allInnerTexts() {
        return this.page.evaluate(this.script("return elements.map((element) => element.innerText);"), null, true);
    }

    /**
     * @param {(elements: Element[], argument: any) => any} body
     * @param {any} [argument]
     */
    evaluateAll(body, argument) {
        return this.page.evaluate(this.script(`return (${body})(elements, argument);`), argument, true);
    }

    // Hidden as playwright means it: no such element, or one without a box or not visible.
    isHidden() {
        return this.page.evaluate(
            this.script(`const element = elements[0];
            if (!element)
                return true;
            const box = element.getBoundingClientRect();
            return !box.width || !box.height || getComputedStyle(element).visibility === "hidden";`),
            null,
            true,
        );
    }
    async isVisible() {
        return !(await this.isHidden());
    }

    // A click as WebDriver's element click makes it: at the middle of the element,
    // refused if another element would take it; retried until it is taken.
    async click() {
        const started = Date.now();
        for (;;) {
            try {
                // Into view first, as playwright does: WebKitWebDriver does not scroll
                // inside a box that scrolls of its own.
                const element = await this.page.evaluate(
                    this.script(
                        "elements[0]?.scrollIntoView({ block: 'nearest', inline: 'nearest' }); return elements[0] ?? null;",
                    ),
                    null,
                    true,
                );
                if (element) {
                    try {
                        await this.page.command("POST", `/element/${Object.values(element)[0]}/click`, {});
                    } catch (error) {
                        // WebDriver takes some elements (a span in a gutter) for ones that
                        // cannot be clicked: the mouse clicks their middle instead.
                        if (!/not interactable/.test(String(error))) throw error;
                        const { x, y } = await this.on((element) => {
                            element.scrollIntoView({ block: "nearest" });
                            const box = element.getBoundingClientRect();
                            return { x: box.left + box.width / 2, y: box.top + box.height / 2 };
                        });
                        await this.page.mouse.click(x, y);
                    }
                    return;
                }
            } catch (error) {
                if (Date.now() - started > WAIT) throw error;
            }
            if (Date.now() - started > WAIT)
                throw new Error(`webkit: nothing to click for ${this.steps.at(-1)} after ${WAIT} ms`);
            await sleep(50);
        }
    }
    tap() {
        return this.click();
    }

    async focus() {
        await this.on((element) => /** @type {HTMLElement} */ (element).focus());
    }
    // Waits, as playwright's waitFor() does by default, until the element is shown.
    async waitFor() {
        const started = Date.now();
        while (await this.isHidden()) {
            if (Date.now() - started > WAIT) throw new Error(`webkit: ${this.steps.at(-1)} not shown after ${WAIT} ms`);
            await sleep(50);
        }
    }
    // A field's value put in its place, as playwright's fill() does: focused, the
    // value set, and its input event.
    /** @param {string} value */
    async fill(value) {
        await this.on((element, value) => {
            const field = /** @type {HTMLInputElement} */ (element);
            field.focus();
            field.value = value;
            field.dispatchEvent(new Event("input", { bubbles: true }));
            field.dispatchEvent(new Event("change", { bubbles: true }));
        }, value);
    }
    async scrollIntoViewIfNeeded() {
        await this.on((element) => element.scrollIntoView({ block: "nearest" }));
    }
    /** @param {string} value */
    selectOption(value) {
        return this.on((element, value) => {
            const select = /** @type {HTMLSelectElement} */ (element);
            select.value = value;
            select.dispatchEvent(new Event("input", { bubbles: true }));
            select.dispatchEvent(new Event("change", { bubbles: true }));
        }, value);
    }
}

class Keyboard {
    /** @param {Page} page */
    constructor(page) {
        this.page = page;
    }

    /** @param {{ type: string, value: string }[]} actions */
    send(actions) {
        return this.page.command("POST", "/actions", { actions: [{ type: "key", id: "keyboard", actions }] });
    }

    // Each character typed as a key, as a person types it.
    /** @param {string} text */
    type(text) {
        return this.send(
            [...text].flatMap((key) => {
                const value = key === "\n" ? KEYS.Enter : key;
                return [
                    { type: "keyDown", value },
                    { type: "keyUp", value },
                ];
            }),
        );
    }

    // A key with its modifiers, in playwright's spelling: "Enter", "Control+a", "Alt+N".
    /** @param {string} chord */
    press(chord) {
        const keys = chord.split(/\+(?!$)/).map((key) => KEYS[key] ?? key);
        return this.send([
            ...keys.map((value) => ({ type: "keyDown", value })),
            ...keys.reverse().map((value) => ({ type: "keyUp", value })),
        ]);
    }

    // Text put where the focus is at once, as an input method would.
    /** @param {string} text */
    insertText(text) {
        return this.page.evaluate((/** @type {string} */ text) => {
            document.execCommand("insertText", false, text);
        }, text);
    }
}

class Mouse {
    /** @param {Page} page */
    constructor(page) {
        this.page = page;
    }

    /** @param {object[]} actions */
    send(actions) {
        return this.page.command("POST", "/actions", {
            actions: [{ type: "pointer", id: "mouse", parameters: { pointerType: "mouse" }, actions }],
        });
    }

    /**
     * @param {number} x
     * @param {number} y
     */
    move(x, y) {
        return this.send([{ type: "pointerMove", origin: "viewport", x: Math.round(x), y: Math.round(y) }]);
    }
    down() {
        return this.send([{ type: "pointerDown", button: 0 }]);
    }
    up() {
        return this.send([{ type: "pointerUp", button: 0 }]);
    }
    /**
     * @param {number} x
     * @param {number} y
     */
    click(x, y) {
        return this.send([
            { type: "pointerMove", origin: "viewport", x: Math.round(x), y: Math.round(y) },
            { type: "pointerDown", button: 0 },
            { type: "pointerUp", button: 0 },
        ]);
    }
}

class Page {
    /**
     * @param {Context} context
     * @param {string} url  the WebDriver session's address
     * @param {string} handle  the page's window in that session
     */
    constructor(context, url, handle) {
        this.contextOf = context;
        this.url_ = url;
        this.handle = handle;
        this.keyboard = new Keyboard(this);
        this.mouse = new Mouse(this);
        /** @type {((error: Error) => void)[]} */
        this.errorHandlers = [];
    }

    /**
     * @param {string} method
     * @param {string} path  after the session's address
     * @param {object} [body]
     */
    command(method, path, body) {
        return this.contextOf.inWindow(this.handle, () => command(this.url_ + path, method, body));
    }

    context() {
        return this.contextOf;
    }

    /**
     * @param {string} event  "pageerror"
     * @param {(error: Error) => void} handler
     */
    on(event, handler) {
        // A crash ends the session, and its next command fails with WebDriver's error.
        if (event === "crash") return;
        if (event !== "pageerror") throw new Error(`webkit: no event ${event}`);
        this.errorHandlers.push(handler);
    }

    /** @param {string} url */
    async goto(url) {
        await this.command("POST", "/url", { url });
        await this.evaluate(CATCH);
    }
    async reload() {
        await this.command("POST", "/refresh", {});
        await this.evaluate(CATCH);
    }
    async goBack() {
        await this.command("POST", "/back", {});
        await this.evaluate(CATCH);
    }
    url() {
        return this.command("GET", "/url");
    }

    /**
     * Runs `body` (a function, or a script's text) in the page with `argument`: its
     * result, which must survive JSON as with playwright.
     * @param {Function | string} body
     * @param {any} [argument]
     * @param {boolean} [isFunction]  `body` is a function's source
     */
    async evaluate(body, argument, isFunction = typeof body === "function") {
        const { json, element, thrown, errors } = await this.command("POST", "/execute/async", {
            script: run(body.toString(), isFunction),
            args: [argument ?? null],
        });
        for (const message of errors) for (const handler of this.errorHandlers) handler(new Error(message));
        if (thrown !== undefined) throw new Error(`webkit: the page threw ${thrown}`);
        return element ?? JSON.parse(json);
    }

    /**
     * Waits, frame by frame in the page, until `body(argument)` is true: its value, as
     * a handle's jsonValue().
     * @param {Function} body
     * @param {any} [argument]
     * @param {{ timeout?: number }} [settings]
     */
    async waitForFunction(body, argument, { timeout = WAIT } = {}) {
        const value = await this.evaluate(
            `([argument, timeout]) => new Promise((resolve, reject) => {
            const test = (${body});
            const started = performance.now();
            const frame = () => {
                const value = test(argument);
                if (value)
                    resolve(value);
                else if (performance.now() - started > timeout)
                    reject(new Error("no true value after " + timeout + " ms"));
                else
                    requestAnimationFrame(frame);
            };
            frame();
        })`,
            [argument, timeout],
            true,
        );
        return { jsonValue: async () => value };
    }

    /** @param {string} selector */
    locator(selector) {
        return new Locator(this, [below(selector)]);
    }
    /**
     * @param {string} role
     * @param {{ name?: string | RegExp, exact?: boolean }} [settings]
     */
    getByRole(role, settings) {
        return new Locator(this, []).getByRole(role, settings);
    }
    /** @param {string | RegExp} text */
    getByLabel(text) {
        return new Locator(this, []).getByLabel(text);
    }
    /** @param {string} selector */
    click(selector) {
        return this.locator(selector).click();
    }
    /** @param {string} selector */
    focus(selector) {
        return this.locator(selector).focus();
    }
    /**
     * @param {string} selector
     * @param {string} value
     */
    fill(selector, value) {
        return this.locator(selector).fill(value);
    }
    /**
     * @param {string} selector
     * @param {string} value
     */
    selectOption(selector, value) {
        return this.locator(selector).selectOption(value);
    }

    /** @param {number} ms */
    waitForTimeout(ms) {
        return sleep(ms);
    }

    // The window made as large as needed for the page's viewport to be `size`.
    /** @param {{ width: number, height: number }} size */
    async setViewportSize({ width, height }) {
        for (let tries = 0; tries < 3; tries++) {
            const [inner, outer] = await this.evaluate(() => [
                [innerWidth, innerHeight],
                [outerWidth, outerHeight],
            ]);
            if (inner[0] === width && inner[1] === height) return;
            await this.command("POST", "/window/rect", {
                width: outer[0] + width - inner[0],
                height: outer[1] + height - inner[1],
            });
        }
    }

    /** @param {{ path?: string }} [settings] */
    async screenshot({ path } = {}) {
        const png = Buffer.from(await this.command("GET", "/screenshot"), "base64");
        if (path) writeFileSync(path, png);
        return png;
    }

    close() {
        return this.contextOf.closePage(this);
    }

    // What classic WebDriver has no command for, refused by name rather than missing.
    route() {
        return lacking("a route");
    }
    unroute() {
        return lacking("a route");
    }
    addInitScript() {
        return lacking("an init script");
    }
    emulateMedia() {
        return lacking("an emulated colour scheme");
    }
}

/** @param {string} what */
async function lacking(what) {
    throw new Error(`webkit: WebDriver gives no ${what}`);
}

// A context is a WebDriver session, a MiniBrowser of its own on a driver of its own (a
// WebKitWebDriver keeps one session at a time), and its pages are the session's
// windows, which share its storage as a context's pages do: each command goes to its
// page's window, switched to first, one command of the session at a time.
class Context {
    /**
     * @param {Browser} browser
     * @param {{ width: number, height: number } | undefined} viewport
     * @param {string} locale
     */
    constructor(browser, viewport, locale) {
        this.browser = browser;
        this.viewport = viewport;
        this.locale = locale;
        /** @type {Page[]} */
        this.open = [];
        /** @type {Driver | null} */
        this.driver = null;
        /** @type {string | null} the session's address, once its first page opens */
        this.session = null;
        /** @type {string | null} the window that the session's commands go to */
        this.current = null;
        /** @type {Promise<unknown>} */
        this.queue = Promise.resolve();
    }

    /**
     * Runs `send` once the session's commands before it have ended, with `handle` the
     * window they go to.
     * @template T
     * @param {string} handle
     * @param {() => Promise<T>} send
     * @returns {Promise<T>}
     */
    inWindow(handle, send) {
        const turn = this.queue.then(async () => {
            if (this.current !== handle) {
                await command(`${this.session}/window`, "POST", { handle });
                this.current = handle;
            }
            return send();
        });
        this.queue = turn.catch(() => {});
        return turn;
    }

    async newPage() {
        if (!this.session) {
            this.driver = await this.browser.takeDriver(this.locale);
            const { sessionId } = await command(`${this.driver.url}/session`, "POST", {
                capabilities: {
                    alwaysMatch: {
                        "webkitgtk:browserOptions": { binary: MINIBROWSER, args: ["--automation"] },
                        timeouts: { script: 600000, pageLoad: 300000, implicit: 0 },
                    },
                },
            });
            this.session = `${this.driver.url}/session/${sessionId}`;
            this.current = await command(`${this.session}/window`, "GET");
        }
        const session = this.session;
        const handle = this.open.length
            ? (
                  await this.inWindow(/** @type {string} */ (this.current), () =>
                      command(`${session}/window/new`, "POST", { type: "window" }),
                  )
              ).handle
            : /** @type {string} */ (this.current);
        const page = new Page(this, session, handle);
        this.open.push(page);
        if (this.viewport) await page.setViewportSize(this.viewport);
        return page;
    }

    /** @param {Page} page */
    async closePage(page) {
        this.open = this.open.filter((open) => open !== page);
        if (this.open.length) {
            await page.command("DELETE", "/window").catch(() => {});
            this.current = null;
            return;
        }
        await command(/** @type {string} */ (this.session), "DELETE").catch(() => {});
        this.session = this.current = null;
        if (this.driver) this.browser.giveBack(this.driver);
        this.driver = null;
    }

    async close() {
        for (const page of [...this.open]) await this.closePage(page);
    }

    route() {
        return lacking("a route");
    }
    setOffline() {
        return lacking("going offline");
    }
    grantPermissions() {
        return lacking("a permission");
    }
}

class Browser {
    /** @param {Driver} driver */
    constructor(driver) {
        /** @type {Driver[]} every driver started */
        this.drivers = [driver];
        /** @type {Driver[]} those without a session */
        this.idle = [driver];
        /** @type {Context[]} */
        this.contexts = [];
    }

    // A driver without a session in `locale`, started if none is left.
    /** @param {string} locale */
    async takeDriver(locale) {
        const idle = this.idle.findIndex((driver) => driver.locale === locale);
        if (idle !== -1) return this.idle.splice(idle, 1)[0];
        const driver = await startDriver(locale);
        this.drivers.push(driver);
        return driver;
    }
    /** @param {Driver} driver */
    giveBack(driver) {
        this.idle.push(driver);
    }

    /** @param {object} [settings] */
    async newContext(settings = {}) {
        const { viewport, locale } = refuse(settings);
        const context = new Context(this, viewport ?? { width: 1280, height: 720 }, locale);
        this.contexts.push(context);
        return context;
    }

    /** @param {object} [settings] */
    async newPage(settings = {}) {
        return (await this.newContext(settings)).newPage();
    }

    async close() {
        for (const context of this.contexts) await context.close();
        for (const driver of this.drivers) driver.stop();
    }
}

/** WebKitGTK's MiniBrowser, driven by a WebKitWebDriver of its own. */
export async function launchWebKit() {
    return new Browser(await startDriver());
}
