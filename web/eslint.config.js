// ESLint for the page's modules, its workers, the build's tools and the tests that
// drive the page: the recommended rules, each file with the globals of where it runs.
// The packages are the build's (build/wasm/npm), not beside this file: they are taken
// from the node_modules of the eslint that runs.
import { realpathSync } from "node:fs";
import { createRequire } from "node:module";
import { pathToFileURL } from "node:url";

const require = createRequire(realpathSync(process.argv[1]));
const { default: js } = await import(pathToFileURL(require.resolve("@eslint/js")).href);
const { default: globals } = await import(pathToFileURL(require.resolve("globals")).href);

export default [
    { ignores: ["**/node_modules/**", "**/vendor/**"] },
    js.configs.recommended,
    // The terminal's code matches control characters on purpose: they are what it reads.
    // An object's rest is what is left of it without the names taken out before it.
    { rules: { "no-control-regex": "off", "no-unused-vars": ["error", { ignoreRestSiblings: true }] } },
    {
        files: ["**/*.js", "**/*.mjs"],
        languageOptions: { ecmaVersion: 2022, sourceType: "module", globals: globals.browser },
    },
    {
        files: ["web/compile/compiler_worker.js", "web/run/run_worker.js"],
        languageOptions: { globals: globals.worker },
    },
    {
        files: ["web/sw.js"],
        languageOptions: { globals: globals.serviceworker },
    },
    // The tests run under Node and hand functions to the page, which run there: both.
    {
        files: ["web/tools/**", "web/eslint.config.js", "tests/web/**"],
        languageOptions: { globals: { ...globals.node, ...globals.browser } },
    },
];
