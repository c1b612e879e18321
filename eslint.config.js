// ESLint's recommended rules for every JavaScript file of the project, with
// the names each file's place of running gives it: `npm run lint`.
"use strict";
const js = require("@eslint/js");
const globals = require("globals");

module.exports = [
    { ignores: ["build/", "build-*/", "node_modules/", "out/"] },
    js.configs.recommended,
    {
        linterOptions: { reportUnusedDisableDirectives: "error" },
        languageOptions: { sourceType: "commonjs", globals: { ...globals.node } },
        rules: {
            // An unused name is a fault, but for the properties that a rest
            // element leaves out of a copy by naming them.
            "no-unused-vars": ["error", { ignoreRestSiblings: true }],
        },
    },
    // The page's own scripts run in a browser, as plain scripts that share
    // what each declares: vrhParts (vrh_page_parts.js, which exports it) and
    // vrhProgram (the page); Emscripten's script declares Module, and its
    // library's build runs vrh_page.js with mergeInto and LibraryManager.
    {
        files: ["src/**/*.js"],
        languageOptions: {
            sourceType: "script",
            globals: {
                ...globals.browser,
                vrhProgram: "readonly",
                Module: "readonly",
                mergeInto: "readonly",
                LibraryManager: "readonly",
            },
        },
    },
    { files: ["src/vrh_page_run.js"], languageOptions: { globals: { vrhParts: "readonly" } } },
    // The tests run in Node.js and hand functions to the page they drive,
    // which run there: they name the page's globals too.
    {
        files: ["tests/web/**/*.js"],
        languageOptions: { globals: { ...globals.node, ...globals.browser } },
    },
];
