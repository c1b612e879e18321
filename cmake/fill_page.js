// Makes the page from src/vrh.html:
//
//   node fill_page.js <src/vrh.html> <page> <version> <Emscripten's script> <vrh under Node.js> <Python>
//                     <src/vrh_page_parts.js> <LICENSE>
//
// It puts each part where its marker, <!--name-->, stands in src/vrh.html.
// It runs vrh, the console program that this build has just made, and puts
// what it printed on standard output into the page: the table byte for
// byte, the data table for screen readers, and the plot, drawn once for
// every width (the page's style lays it out). vrh hands
// "pause" to /bin/sh, which has none and says so on standard error: that
// stays out of the page, and so does any standard output that is not the
// table's rows alone. It puts in the version, the licence, Emscripten's
// script for the page (with the page's own scripts in it) as it is, and the
// program's WebAssembly, which Emscripten leaves beside that script
// (<name>.wasm beside <name>.js) and which the page inflates itself:
// deflated with the zlib of the Python that runs Emscripten, the system's,
// whose output is the same on every machine, in base64. Last, it writes the
// page's Content-Security-Policy, with the hash of each of its scripts and
// styles as they now are. The page is written whole or not at all.
"use strict";
const crypto = require("crypto");
const fs = require("fs");
const { spawnSync } = require("child_process");
const vm = require("vm");

const [template, page, version, script, vrh, python, partsFile, licenceFile] = process.argv.slice(2);

function fail(message) {
    console.error(`fill_page: ${message}`);
    process.exit(1);
}

function run(program, args, input) {
    const ran = spawnSync(program, args, {
        input,
        stdio: [input ? "pipe" : "ignore", "pipe", "pipe"],
        timeout: 60000,
        maxBuffer: 1 << 26,
    });
    if (ran.error || ran.status !== 0) {
        fail(
            `${[program, ...args].join(" ")} failed (${ran.error?.message ?? `exit status ${ran.status}`}): ` +
                ran.stderr?.toString().trim(),
        );
    }
    return ran.stdout;
}

// Each marker once in the page, put in place of itself.
function fill(text, marker, by) {
    const parts = text.split(`<!--${marker}-->`);
    if (parts.length !== 2) fail(`src/vrh.html holds ${parts.length - 1} markers <!--${marker}-->, not one`);
    return parts[0] + by + parts[1];
}

const escaped = (text) => text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");
const parts = vm.runInNewContext(fs.readFileSync(partsFile, "utf8") + "\nvrhParts;", {}, { filename: partsFile });
let html = fs.readFileSync(template, "utf8");

const printed = run(process.execPath, [vrh]).toString("utf8");
if (!/^( cas:\S+\t x: \S+\t v: \S+\n\n)+\n$/.test(printed)) {
    fail(`${vrh} printed more, less or other than the table's rows on standard output: ${JSON.stringify(printed)}`);
}
const data = parts.rows(printed);
html = fill(html, "output", parts.output(printed));
html = fill(html, "rows", "\n" + parts.table(data) + "\n");
html = fill(html, "plot", parts.plot(data));
html = fill(html, "version", escaped(version));

// The licence, a paragraph for each of its own, each line end a space.
const licence = fs
    .readFileSync(licenceFile, "utf8")
    .trim()
    .split(/\n\s*\n/)
    .map((paragraph) => `<p>${escaped(paragraph.replace(/\s*\n\s*/g, " "))}</p>`);
html = fill(html, "licence", licence.join("\n"));

// Emscripten's script goes into a <script> as it is, which the HTML parser
// would end, or read otherwise, at either of these.
const code = fs.readFileSync(script, "utf8").trim();
const breaks = /<\/script|<!--/i.exec(code);
if (breaks) fail(`${script} holds "${breaks[0]}", which would break the page's <script> there`);
html = fill(html, "script", code);
const wasm = script.replace(/\.js$/, ".wasm");
const deflated = run(
    python,
    ["-c", "import sys, zlib; sys.stdout.buffer.write(zlib.compress(sys.stdin.buffer.read(), 9))"],
    fs.readFileSync(wasm),
);
html = fill(html, "program", deflated.toString("base64"));

const hashes = (tag) =>
    Array.from(
        html.matchAll(new RegExp(`<${tag}>([^]*?)</${tag}>`, "g")),
        (match) => `'sha256-${crypto.createHash("sha256").update(match[1], "utf8").digest("base64")}'`,
    ).join(" ");
if ((html.match(/<script/g) ?? []).length !== (html.match(/<script>/g) ?? []).length) {
    fail("a <script> of the page has attributes, which its policy does not expect");
}
html = fill(
    html,
    "policy",
    `<meta http-equiv="Content-Security-Policy" content="default-src 'none'; ` +
        `script-src ${hashes("script")} 'wasm-unsafe-eval'; style-src ${hashes("style")}; img-src data:">`,
);
const left = /<!--[\w-]+-->/.exec(html);
if (left) fail(`src/vrh.html holds ${left[0]}, a marker of nothing this build fills in`);

fs.writeFileSync(page + ".part", html);
fs.renameSync(page + ".part", page);
