// What the page's tests check, whichever browser opens the page: the page
// prepared for them, the checks as tables of [name, judge], and the two
// questions that the page is asked before in_page.js is injected (ended and
// state, which bench_page.js asks too). in_page.js answers, in the page,
// what each check needs; the checks judge the answers here with node:assert,
// and check_page.js runs each as a test of node:test under its name, which
// says what a reader gets from the page.
"use strict";
const assert = require("assert");
const { execFileSync } = require("child_process");
const crypto = require("crypto");
const fs = require("fs");
const path = require("path");
const { pathToFileURL } = require("url");

// The page as it was built, checked against its SHA-256 file as a user checks
// a download (sha256sum -c, in the page's folder), and copied alone into
// "<work>/opened alone", made afresh: its name, bytes, hash, and the copy's
// path and file: URL. The folder's name holds a space, as "My Documents"
// does, so that every engine opens the page from such a path.
function prepare(page, work) {
    const name = path.basename(page),
        folder = path.dirname(page);
    let bytes;
    try {
        bytes = fs.readFileSync(page);
        fs.accessSync(page + ".sha256", fs.constants.R_OK);
    } catch (error) {
        throw new Error(
            `${error.path} cannot be read (${error.code}): the build makes it with the page (target vrh_page)`,
        );
    }
    try {
        execFileSync("sha256sum", ["-c", name + ".sha256"], { cwd: folder, encoding: "utf8", stdio: "pipe" });
    } catch (error) {
        throw new Error(
            `sha256sum -c ${name}.sha256, in ${folder}, fails: the page is not the one its .sha256 file names ` +
                `(${error.status === undefined ? error.message : `exit status ${error.status}`}):\n` +
                `${(error.stdout ?? "") + (error.stderr ?? "")}`.trimEnd(),
        );
    }
    fs.rmSync(path.join(work, "opened alone"), { recursive: true, force: true });
    fs.mkdirSync(path.join(work, "opened alone"), { recursive: true });
    const copy = path.join(work, "opened alone", name);
    fs.copyFileSync(page, copy);
    const hash = crypto.createHash("sha256").update(bytes).digest("hex");
    return { name, bytes, hash, copy, url: pathToFileURL(copy).href };
}

// The page as a browser with scripts off shows it: a copy, alone in
// "<work>/scripts off", without its <script> elements, each cut where the HTML
// parser ends it (the first "</script"), and otherwise byte for byte.
function withoutScripts(opened, work) {
    const folder = path.join(work, "scripts off");
    fs.mkdirSync(folder, { recursive: true });
    const copy = path.join(folder, opened.name);
    const html = opened.bytes.toString("utf8");
    const scripts = html.match(/<script\b[^>]*>[\s\S]*?<\/script\s*>/gi) ?? [];
    fs.writeFileSync(
        copy,
        scripts.reduce((text, script) => text.replace(script, ""), html),
    );
    return { copy, url: pathToFileURL(copy).href, scripts: scripts.length };
}

// A page that holds one frame of the page at `url`, for a browser whose
// window is wider than the width the page is to be laid out at.
function frameHost(url, work, name) {
    const host = path.join(work, `${name}.html`);
    fs.writeFileSync(
        host,
        `<!doctype html>
<html lang="en"><head><meta charset="utf-8"><title>The page in a frame</title>
<style>html, body { margin: 0; overflow: hidden; } iframe { display: block; border: 0; height: 900px; }</style>
</head><body><iframe src="${url}" title="the page"></iframe></body></html>
`,
    );
    return pathToFileURL(host).href;
}

// An empty page, of the same origin as any page in a frame it holds, for
// in_page.js's frame() and sweep().
function sweepHost(work) {
    const host = path.join(work, "sweep.html");
    fs.writeFileSync(
        host,
        `<!doctype html>
<html lang="en"><head><meta charset="utf-8"><title>The page at every width</title>
<style>html, body { margin: 0; }</style>
</head><body></body></html>
`,
    );
    return pathToFileURL(host).href;
}

// The sheets of paper that the page is printed on, with a margin of 1 cm:
// their size for the printer, and the width and height that the page is laid
// out in, in CSS px (96 to the inch).
const printable = (millimetres) => Math.floor(((millimetres - 20) / 25.4) * 96);
const sheets = [
    { name: "A4", format: "A4", margin: "1cm", width: printable(210), height: printable(297) },
    { name: "Letter", format: "Letter", margin: "1cm", width: printable(215.9), height: printable(279.4) },
];

// The questions, each run in the page.

// The time since the page was opened, in ms, once it has marked the program
// ended and loaded whole; false until then, and on a page that is not there yet.
function ended() {
    return document.body?.dataset.program === "ended" && document.readyState === "complete" && performance.now();
}

// Where the page stands, for a page that never marks the program ended.
function state() {
    const output = document.getElementById("output");
    return {
        url: location.href,
        readyState: document.readyState,
        mark: document.body?.dataset.program ?? null,
        linesShown: output ? output.textContent.split("\n").length - 1 : "no #output",
    };
}

// What the page answers is judged here, in Node.js. Each check throws
// node:assert's AssertionError, which says what is wrong.

// What the program's rows hold, in the order it prints them: its label in a
// row, the quantity, and the words for it in the data table's header and on
// the plot's axes. The rows are the one source of truth: the data table and
// the plot are each held against them, so that a check that fails names the
// part that is wrong.
const quantities = [
    { label: "cas", name: "time", plural: "times", header: "time (s)", unit: "s" },
    { label: "x", name: "height", plural: "heights", header: "height (m)", unit: "m" },
    { label: "v", name: "velocity", plural: "velocities", header: "velocity (m/s)", unit: "m/s" },
];
const columns = quantities.map((quantity) => quantity.header);
const byName = Object.fromEntries(quantities.map((quantity) => [quantity.name, quantity]));

// The rows that the program printed: each number as printed, and its value.
function printedRows(table) {
    return Array.from((table ?? "").matchAll(/^ cas:(\S+)\t x: (\S+)\t v: (\S+)$/gm), (match) => ({
        printed: match.slice(1, 4),
        t: Number(match[1]),
        height: Number(match[2]),
        velocity: Number(match[3]),
    }));
}

// Each line with its line end.
const lines = (text) => text.match(/[^\n]*\n|[^\n]+$/g) ?? [];
// A text's words, one space apart.
const words = (text) => text.replace(/\s+/g, " ").trim();

// Fails with `what` and each of `offenders` on a line of its own, if there
// are any: the first dozen, and how many more.
function assertNoFaults(offenders, what) {
    if (!offenders.length) return;
    const shown = offenders.slice(0, offenders.length > 12 ? 11 : 12).map((offender) => `  - ${offender}`);
    if (shown.length < offenders.length) shown.push(`  - and ${offenders.length - shown.length} more`);
    assert.fail(`${what}:\n${shown.join("\n")}`);
}

const round = (number) => Math.round(number * 10) / 10;
const corner = ([x, y]) => `(${round(x)}, ${round(y)})`;
// `expected` where each of `actual`'s numbers is within `tolerance` of it, so
// that a diff shows only what is off; else `actual`.
const expectedIfWithin = (actual, expected, tolerance) => {
    const [one, other] = [[actual].flat(), [expected].flat()];
    return one.length === other.length && one.every((value, i) => Math.abs(value - other[i]) < tolerance)
        ? expected
        : actual;
};

// WCAG 2.2's contrast ratio of two colours, [r, g, b] of 0 to 255 in sRGB.
function contrast(one, other) {
    const [light, dark] = [luminance(one), luminance(other)].sort((a, b) => b - a);
    return (light + 0.05) / (dark + 0.05);
}
const hex = (colour) =>
    "#" +
    colour
        .slice(0, 3)
        .map((c) => Math.round(c).toString(16).padStart(2, "0"))
        .join("");
// A colour as painted over the background, and their contrast, as a reader sees them.
function against(colour, background) {
    const [r, g, b, a] = colour;
    const painted = [r, g, b].map((c, i) => c * a + background[i] * (1 - a));
    const ratio = contrast(painted, background);
    // Rounded down, so that a ratio just short of the goal never reads as the goal.
    return { ratio, says: `${(Math.floor(ratio * 100) / 100).toFixed(2)}:1 (${hex(painted)} on ${hex(background)})` };
}

// The smallest size of a word on screen that the page's words keep to, in px.
const smallestWord = 12;

// What the page's Content-Security-Policy allows, each directive's sources:
// its own scripts and styles by hash, its WebAssembly, data: for the icon,
// and nothing else.
const allowedSources = {
    "default-src": ["'none'"],
    "script-src": ["'sha256-…'", "'wasm-unsafe-eval'"],
    "style-src": ["'sha256-…'"],
    "img-src": ["data:"],
};
const hashSource = /^'sha256-[A-Za-z0-9+/]{43}='$/;

// Checks of the page as it is opened, once the program has ended (scripts
// on) or once it is loaded (scripts off): [name, judge(shown, { expected
// table, version, scripts }), the scripts it applies with ("on" or "off";
// both unless told)].
const pageChecks = [
    [
        "its table holds the program's standard output byte for byte, on screen",
        (shown, { expected }) => {
            assert.notStrictEqual(
                shown.table,
                null,
                'the page has no <pre id="output"> for the program\'s standard output',
            );
            assert.deepStrictEqual(
                lines(shown.table),
                lines(expected),
                "the page's table (+ actual) differs from the program's standard output " +
                    "(- expected, tests/expected_table.txt), line by line",
            );
            assert.strictEqual(shown.tableVisible, true, "the page's table is not visible");
        },
    ],
    [
        "nothing shows as standard error",
        (shown) => {
            assert.notStrictEqual(
                shown.errors,
                null,
                'the page has no <pre id="errors"> for the program\'s standard error',
            );
            assert.strictEqual(
                shown.errors,
                "",
                `the page shows something on standard error: ${JSON.stringify(shown.errors)}`,
            );
        },
    ],
    [
        "its rows are also a data table for screen readers, hidden from the eye alone: caption, column headers " +
            "with units, each number as printed",
        (shown) => dataTable(shown.rows, printedRows(shown.table)),
    ],
    [
        "screen readers get the rows once, from the data table: the <pre> is hidden from them, the table is not",
        (shown) => {
            assert.strictEqual(
                shown.outputHiddenFromReaders,
                true,
                'the <pre id="output"> is not hidden from screen ' +
                    'readers (aria-hidden="true"), which then read each row twice: as the <pre>\'s text ' +
                    "and from the data table",
            );
            assert.strictEqual(
                shown.rows?.hiddenFromReaders,
                false,
                'the <table id="rows"> is hidden from screen ' +
                    "readers (aria-hidden), which then get no table of the rows",
            );
        },
    ],
    [
        "its figure is named by its caption and shows one plot, an image with a name",
        (shown) => {
            const figure = shown.figure;
            assert.ok(figure, 'the page has no caption of id "plot-caption" to name the plot\'s figure');
            const plot = { role: "img", title: figure.plot?.title?.trim() || "(none)", hiddenFromReaders: false };
            assert.deepStrictEqual(
                { ...figure, labelledBy: (figure.labelledBy ?? "").split(/\s+/).includes("plot-caption") },
                {
                    ...figure,
                    captionTag: "figcaption",
                    inFigure: true,
                    labelledBy: true,
                    rendered: 1,
                    plots: 1,
                    plot,
                },
                "the plot's <figure> (+ actual) is not as a reader needs it (- expected): <figure " +
                    'aria-labelledby="plot-caption"> holding <figcaption id="plot-caption"> and one plot, ' +
                    'rendered, with role="img" and a name (aria-label, or an svg\'s <title>)',
            );
        },
    ],
    [
        "its footer says which run of vrh printed what it shows",
        (shown, { version, scripts }) => {
            const want = `Printed by vrh ${version} ${scripts === "on" ? "in this browser" : "when this page was built"}.`;
            assert.strictEqual(
                shown.footer?.tag,
                "footer",
                `the page has no <footer> holding id="version" saying "${want}"`,
            );
            assert.strictEqual(
                shown.footer.text,
                want,
                "the page's footer (actual) does not say which run of vrh " +
                    `printed the table, with scripts ${scripts} (expected)`,
            );
        },
    ],
    [
        "its content is in its <main>, the footer after it, and it has no <noscript>",
        (shown) => {
            assert.ok(shown.main, "the page has no <main>: its content stands outside any landmark");
            const outside = Object.entries(shown.main.holds)
                .filter(([, inside]) => !inside)
                .map(([selector]) => selector);
            assert.deepStrictEqual(
                { ...shown.main, holds: outside, noscripts: shown.noscripts },
                { count: 1, inBody: true, holds: [], footerAfter: true, noscripts: 0 },
                "the page's <main> (+ actual: what of its content it does not hold, and how many " +
                    "<noscript>) is not one <main> in <body> holding all its content, with the " +
                    "<footer> after it and no <noscript> (- expected)",
            );
        },
    ],
    [
        "it refers to nothing outside itself: what its elements load is data: URLs or the page",
        (shown) => {
            assertNoFaults(
                shown.outside,
                "the page's elements refer to what lies outside it, which a page that loads " + "nothing else must not",
            );
        },
    ],
    [
        "its head describes it in a sentence and holds its icon (no /favicon.ico is asked for)",
        (shown) => {
            const { description, icons } = shown.head;
            const said = description?.trim() ?? "";
            assert.ok(
                /^\S[^]*[.!?]$/.test(said) && !/[.!?]\s+\S/.test(said),
                `the page's <meta name="description"> is not one sentence: ${JSON.stringify(description)}`,
            );
            assert.ok(
                icons.length >= 1 && icons.every((href) => href?.startsWith("data:")),
                `the page's icons (<link rel="icon">) are not held in it as data: URLs: ${JSON.stringify(icons)}; ` +
                    "without one, browsers ask its site for /favicon.ico",
            );
        },
    ],
    [
        "its Content-Security-Policy, first in its head, allows only its own scripts and styles by hash, its " +
            "WebAssembly and data: images",
        (shown) => {
            const { policy, policyFirst, policyInHead } = shown.head;
            assert.ok(
                policy && policyInHead && policyFirst,
                '<meta http-equiv="Content-Security-Policy"> is not in the ' +
                    `page's <head> before its styles and scripts: ${JSON.stringify(policy)}`,
            );
            const directives = policy
                .split(";")
                .map((part) => part.trim())
                .filter(Boolean)
                .map((part) => part.split(/\s+/))
                .map(([directive, ...sources]) => [directive.toLowerCase(), sources]);
            const faults = directives.flatMap(([directive, sources]) => {
                const allowed = allowedSources[directive];
                if (!allowed) return [`${directive}: not a directive the page needs`];
                return sources
                    .filter((source) => !allowed.includes(hashSource.test(source) ? "'sha256-…'" : source))
                    .map((source) => `${directive} ${source}: allows what the page does not need`);
            });
            const named = directives.map(([directive]) => directive);
            faults.push(
                ...["default-src", "script-src", "style-src"]
                    .filter((directive) => !named.includes(directive))
                    .map((directive) => `${directive}: missing`),
            );
            assertNoFaults(
                faults,
                `the page's Content-Security-Policy, ${JSON.stringify(policy)}, allows more or less than ` +
                    "its own scripts and styles by hash, 'wasm-unsafe-eval' and img-src data:",
            );
        },
    ],
    [
        "its footer names the MIT licence, and holds the licence's whole text, LICENSE's, folded under that name",
        (shown) => {
            const { licence } = shown;
            assert.ok(
                licence?.tag === "details" && licence.inFooter,
                'the page\'s <footer> holds no <details id="licence"> ' +
                    `with the licence under its summary: found ${JSON.stringify(licence)}`,
            );
            assert.match(licence.summary, /\bMIT licence\b/, "the licence's <summary> does not name the MIT licence");
            const text = fs
                .readFileSync(path.join(__dirname, "..", "..", "LICENSE"), "utf8")
                .replace(/\s+/g, " ")
                .trim();
            assert.strictEqual(
                licence.text,
                text,
                "the licence in the page (actual) is not LICENSE's text (expected), " + "word for word",
            );
        },
    ],
];

// The data table that screen readers get, against the printed rows: what
// each of its columns holds, found by its cells, and what its header names.
function dataTable(table, rows) {
    assert.ok(
        table?.tag === "table",
        `the page has no <table id="rows"> of the printed rows for screen readers: ` + `found ${JSON.stringify(table)}`,
    );
    assert.ok(
        table.rendered,
        'the <table id="rows"> is not rendered (display: none, hidden, or visibility: hidden), ' +
            "and screen readers skip it too: hide it from the eye alone (clip-path: inset(50%))",
    );
    assert.ok(
        table.hidden,
        'the <table id="rows"> shows on screen: it is for screen readers, the <pre> shows the rows',
    );
    assert.ok(table.caption?.trim(), 'the <table id="rows"> has no <caption>, or an empty one');
    const head = table.head?.length === 1 ? table.head[0] : null;
    const names = head?.map((cell) => cell.text) ?? [];
    // Each column's quantity, by the rows whose numbers its cells are.
    const holds = quantities.map((_, column) =>
        quantities.find(
            (quantity, i) =>
                table.body.length === rows.length &&
                table.body.every((cells, row) => cells[column]?.text === rows[row].printed[i]),
        ),
    );
    const misnamed = holds.flatMap((quantity, column) =>
        quantity && names[column] !== quantity.header && columns.includes(names[column])
            ? [`names ${names[column]} where its cells hold the rows' ${quantity.plural}`]
            : [],
    );
    assert.ok(
        !misnamed.length,
        'the data table\'s header (<table id="rows">) does not name what its columns ' +
            `hold: it ${misnamed.join(", and ")}`,
    );
    const html = (cells) =>
        cells
            .map(
                (cell) =>
                    `<${cell.tag}${cell.scope === null ? "" : ` scope="${cell.scope}"`}>${cell.text}</${cell.tag}>`,
            )
            .join("");
    assert.deepStrictEqual(
        (table.head ?? []).map(html),
        [html(columns.map((text) => ({ tag: "th", scope: "col", text })))],
        'the <table id="rows">\'s <thead> (+ actual) is not one row of the column headers (- expected)',
    );
    const order = holds.map((quantity) => quantity?.name ?? "other numbers");
    assert.ok(
        holds.every((quantity, column) => !quantity || quantity === quantities[column]),
        `the data table's columns hold the rows' ${order.join(", ")}, not in the order the rows print them: ` +
            quantities.map((quantity) => quantity.name).join(", "),
    );
    assert.deepStrictEqual(
        table.body.map((cells) => cells.map((cell) => cell.text)),
        rows.map((row) => row.printed),
        'the <table id="rows">\'s rows (+ actual) are not the printed rows (- expected), ' + "each number as printed",
    );
}

// A panel's axes: [value, position] pairs to the straight line through the
// first and last of them, if every pair lies on it; and back.
function axis(pairs) {
    if (pairs.length < 2) return null;
    const [[v0, p0], [v1, p1]] = [pairs[0], pairs[pairs.length - 1]];
    const along = (value) => p0 + ((p1 - p0) * (value - v0)) / (v1 - v0);
    along.valueAt = (position) => v0 + ((v1 - v0) * (position - p0)) / (p1 - p0);
    return pairs.every(([value, position]) => Math.abs(along(value) - position) < 0.5) ? along : null;
}
// The values of [value, position] pairs in the order of their positions.
const inOrder = (pairs) => [...pairs].sort((one, other) => one[1] - other[1]).map(([value]) => value);
const increasing = (values) => [...values].sort((a, b) => a - b);
const tableOf = (layout) => {
    assert.ok(layout.table, 'the page has no <pre id="output"> for the program\'s standard output');
    return layout.table;
};

// The panel's axes, which every check of its points needs, or a failure that says what is wrong with them.
function axesOf(panel, quantity) {
    const { ticks, grid } = panel;
    assert.ok(
        ticks.length >= 2 && grid.length >= 2,
        `the ${quantity} panel has ${ticks.length} ticks of time and ` +
            `${grid.length} grid lines: each axis needs two or more to say where a row goes`,
    );
    const across = axis(ticks),
        up = axis(grid);
    assert.ok(
        across && up,
        `the ${quantity} panel's axes are not even: ticks ${JSON.stringify(ticks)}, ` + `grid ${JSON.stringify(grid)}`,
    );
    return { across, up };
}

// Fails unless `marks` (points on screen, one for each row) lie where the
// panel's axes put the rows' times and values of `quantity`: and if they lie
// where the axes put another quantity of the rows, says which.
function rowsAt(marks, rows, panel, quantity, what) {
    const { across, up } = axesOf(panel, quantity);
    const at = (name) => rows.map((row) => [across(row.t), up(row[name])]);
    const near = (placed) => marks.every((mark, i) => Math.hypot(mark[0] - placed[i][0], mark[1] - placed[i][1]) < 0.5);
    const placed = at(quantity);
    if (near(placed)) return;
    const instead = ["height", "velocity"].find((other) => other !== quantity && near(at(other)));
    const ordered = inOrderOf(marks);
    assert.deepStrictEqual(
        marks.map((mark, i) => `${rows[i].t} s: ${corner(expectedIfWithin(mark, placed[i], 0.5))}`),
        placed.map((mark, i) => `${rows[i].t} s: ${corner(mark)}`),
        `${what} (+ actual) are not at the rows' ${byName[quantity].plural} (- expected, where the ` +
            `panel's axes put each row), on screen${
                instead
                    ? `: they are at the rows' ` + `${byName[instead].plural}`
                    : ordered
                      ? ""
                      : ", nor in the rows' order"
            }`,
    );
}
// The marks lie left to right in the order of the rows.
const inOrderOf = (marks) => marks.every((mark, i) => i === 0 || mark[0] > marks[i - 1][0]);

// Checks of the plot and the table as laid out at one width:
// [name, check(layout, { looks, shown })].
const panelChecks = (quantity) => [
    [
        `the ${quantity} panel: ${quantity} grows upward and time to the right`,
        (layout) => {
            const { grid, ticks } = layout[quantity];
            assert.deepStrictEqual(
                inOrder(grid),
                increasing(grid.map(([value]) => value)).reverse(),
                `the values on the ${quantity} panel's grid lines, from the top down (+ actual), do not ` +
                    `fall (- expected): ${quantity} must grow upward`,
            );
            assert.deepStrictEqual(
                inOrder(ticks),
                increasing(ticks.map(([t]) => t)),
                `the times on the ${quantity} panel's ticks, from left to right (+ actual), do not rise ` +
                    "(- expected): time must grow to the right",
            );
        },
    ],
    [
        `the ${quantity} panel: a dot for each row, where its axes put the row's time and ${quantity}`,
        (layout, { shown }) => {
            const rows = printedRows(shown.table),
                { points } = layout[quantity];
            assert.ok(
                rows.length > 0 && points.length === rows.length,
                `the ${quantity} panel has ${points.length} dots for ${rows.length} rows of the table`,
            );
            rowsAt(points, rows, layout[quantity], quantity, `the ${quantity} panel's dots`);
        },
    ],
    [
        `the ${quantity} panel: its line joins the rows' ${byName[quantity].plural}, in the rows' order`,
        (layout, { shown }) => {
            const rows = printedRows(shown.table),
                { line } = layout[quantity];
            assert.ok(
                rows.length > 0 && line.length === rows.length,
                `the ${quantity} panel's line has ${line.length} corners for ${rows.length} rows of the table`,
            );
            rowsAt(line, rows, layout[quantity], quantity, `the ${quantity} panel's line's corners`);
        },
    ],
    [
        `the ${quantity} panel: each grid line and tick is labelled with its value`,
        (layout) => {
            const { grid, ticks } = layout[quantity];
            const numbers = layout.texts.filter(
                (text) =>
                    text.panel === quantity &&
                    !text.upward &&
                    text.text.trim() !== "" &&
                    Number.isFinite(Number(text.text)),
            );
            const axisAt = Math.min(...ticks.map(([, x]) => x)),
                bottom = Math.max(...grid.map(([, y]) => y));
            const label = (found) => (found ? `labelled "${found.text}"` : "with no label");
            assertNoFaults(
                [
                    ...grid.flatMap(([value, y]) => {
                        const found = numbers.find(
                            (text) => text.right <= axisAt + 0.5 && text.top <= y && y <= text.bottom,
                        );
                        return found && Number(found.text) === value
                            ? []
                            : [
                                  `the grid line of ${value} ${byName[quantity].unit}, ${label(found)} beside it on the left`,
                              ];
                    }),
                    ...ticks.flatMap(([t, x]) => {
                        const found = numbers.find((text) => text.top >= bottom && text.left <= x && x <= text.right);
                        return found && Number(found.text) === t
                            ? []
                            : [`the tick of ${t} s, ${label(found)} under it`];
                    }),
                ],
                `the ${quantity} panel's axes do not say what each grid line and tick stands for`,
            );
        },
    ],
    [
        `the ${quantity} panel: its axis is labelled ${quantity} and its unit, as the data table's column is`,
        (layout) => {
            const want = byName[quantity].header;
            const labels = layout.texts
                .filter((text) => text.panel === quantity && text.upward)
                .map((text) => text.text);
            assert.deepStrictEqual(
                labels,
                [want],
                `the ${quantity} panel's labels along its axis (+ actual) are not ` +
                    `"${want}" (- expected), as the data table's header names its column`,
            );
        },
    ],
    [
        quantity === "height"
            ? 'the height panel: its ground line lies at height 0, its "ground" label by it'
            : "the velocity panel: its line across at velocity 0 lies at 0",
        (layout) => {
            const panel = layout[quantity],
                { up } = axesOf(panel, quantity);
            const ticks = panel.ticks.map(([, x]) => x),
                span = Math.max(...ticks) - Math.min(...ticks);
            const across = panel.lines.filter(
                (line) => Math.abs(line.from[1] - line.to[1]) < 0.5 && Math.abs(line.to[0] - line.from[0]) > span / 2,
            );
            const what = quantity === "height" ? "ground line" : "line across at velocity 0";
            assert.strictEqual(
                across.length,
                1,
                `the ${quantity} panel has ${across.length} lines across it besides ` +
                    `its grid (${across.map((line) => line.name).join(", ")}): want one, its ${what}`,
            );
            const [line] = across,
                y = line.from[1],
                off = y - up(0);
            assert.ok(
                Math.abs(off) < 0.5,
                `the ${quantity} panel's ${what} (${line.name}) lies at ` +
                    `${round(up.valueAt(y))} ${byName[quantity].unit} on its axis, ${round(Math.abs(off))} px ` +
                    `${off > 0 ? "below" : "above"} where the axis puts ${quantity} 0`,
            );
            if (quantity !== "height") return;
            const label = layout.texts.find((text) => text.panel === "height" && text.text.trim() === "ground");
            assert.ok(label, 'the height panel has no "ground" label');
            const apart = Math.max(label.top - y, y - label.bottom, 0);
            const [start, end] = [line.from[0], line.to[0]].sort((a, b) => a - b);
            assert.ok(
                apart <= label.size / 2 && label.left >= start - 0.5 && label.right <= end + 0.5,
                `the "ground" label (${corner([label.left, label.top])} to ${corner([label.right, label.bottom])}) ` +
                    `is not by its line (${line.name}, at y ${round(y)} from x ${round(start)} to ${round(end)}): ` +
                    `${round(apart)} px from it, want half its size, ${round(label.size / 2)} px, or less`,
            );
        },
    ],
];

// The relative luminance of a colour, [r, g, b] of 0 to 255 in sRGB: 0 for black, 1 for white.
function luminance([r, g, b]) {
    const linear = (channel) => {
        const c = channel / 255;
        return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
    };
    return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
}
// A page in the dark scheme is dark, in the light scheme light: its canvas's luminance.
const schemeLuminance = { dark: (value) => value <= 0.05, light: (value) => value >= 0.6 };

// The least room between a row's last character and the table's border, in
// px: a hair, so that no digit touches it.
const hair = 2;

// What does not fit at one width, from in_page.js's fit(), for each part:
// the page, the table, the plot; each [what, how much], where `what` is the
// same at every width it holds for, and `how much` says by how much at this one.
function misfits({ table, plot, room, reach }) {
    const found = { page: [], table: [], plot: [] };
    if (reach > room + 0.5)
        found.page.push([
            "the page reaches past the window's width, and scrolls sideways",
            `${round(reach)} px in ${round(room)} px`,
        ]);
    if (!table) found.table.push(['the page has no <pre id="output">', ""]);
    if (table?.scrolls) {
        found.table.push([
            "the table's box scrolls sideways",
            `its text is ${table.scrollWidth} px wide, the box ` + `shows ${table.clientWidth} px`,
        ]);
    }
    const rows = table?.rows ?? [];
    const cut = rows.filter((row) => row.right > table.right + 0.5 || row.left < table.left - 0.5);
    if (cut.length) {
        found.table.push([
            "rows of the table are cut by its box's border",
            `"${words(cut[0].text)}" ends ` + `${round(cut[0].right - table.right)} px past it`,
        ]);
    }
    const tight = rows.filter((row) => !cut.includes(row) && table.right - row.right < hair);
    if (tight.length) {
        found.table.push([
            `rows of the table end less than a hair (${hair} px) from its box's border`,
            `"${words(tight[0].text)}" ${round(table.right - tight[0].right)} px`,
        ]);
    }
    const wrapped = rows.filter((row) => row.lines > 1);
    if (wrapped.length) found.table.push(["rows of the table take more than one line", `"${words(wrapped[0].text)}"`]);
    if (plot?.rendered !== 1)
        found.plot.push(["the figure does not show one plot", `it shows ${plot?.rendered ?? "none"}`]);
    if (plot?.rendered === 1 && plot.width < plot.figure - 0.5) {
        found.plot.push([
            "the plot is narrower than its figure",
            `${round(plot.width)} ` +
                `px of ${round(plot.figure)} px, ${Math.floor((plot.width / plot.figure) * 100)}%`,
        ]);
    }
    if (plot?.rendered === 1) found.plot.push(...plotWordsMisfit(plot));
    return found;
}
// How far a word of the plot (`text`) reaches out of the plot's `box`, each
// [px, "left of" | "right of" | "above" | "below"].
function beyond(text, box) {
    return [
        [box.left - text.left, "left of"],
        [text.right - box.right, "right of"],
        [box.top - text.top, "above"],
        [text.bottom - box.bottom, "below"],
    ].filter(([by]) => by > 0.5);
}

// Each pair of the plot's words that overlap: [one, other, "<across> × <down> px"].
function overlapping(texts) {
    return texts.flatMap((one, i) =>
        texts.slice(i + 1).flatMap((other) => {
            const across = Math.min(one.right, other.right) - Math.max(one.left, other.left);
            const down = Math.min(one.bottom, other.bottom) - Math.max(one.top, other.top);
            return across > 0 && down > 0 ? [[one, other, `${round(across)} × ${round(down)} px`]] : [];
        }),
    );
}

// Each word of the plot, at one width, that a reader cannot read whole: one
// smaller than the caption's, one out of the plot's box, or one that another
// overlaps; each [what, how much], as misfits() gives them.
function plotWordsMisfit({ texts, box, caption }) {
    const found = [];
    if (!texts.length) found.push(["the plot shows no words", "no labels, values or times"]);
    for (const text of texts) {
        if (text.size < caption - 0.01)
            found.push([
                `the plot's "${text.text}" is smaller than the caption's words`,
                `${round(text.size)} px, the caption's ${round(caption)} px`,
            ]);
        const out = beyond(text, box);
        if (out.length)
            found.push([
                `the plot's "${text.text}" reaches out of the plot's box`,
                out.map(([by, where]) => `${round(by)} px ${where} it`).join(", "),
            ]);
    }
    for (const [one, other, by] of overlapping(texts)) {
        found.push([`the plot's "${one.text}" and "${other.text}" overlap`, `by ${by}`]);
    }
    return found;
}

// What fits, part by part: what a check of it checks, and what its failure says.
const fitting = {
    page: ["the page reaches no further than the window", "the page reaches past the window"],
    table: [
        `each row of the table is whole in its box, on one line, a hair (${hair} px) or more from its border`,
        "the table's rows do not fit its box",
    ],
    plot: [
        "the plot fills its figure's width, and each of its words is whole in it, apart from the others and as " +
            "large as the caption's",
        "the plot does not fill its figure, or a reader cannot read its words",
    ],
};

// The widths of the screens that most people's phones have, in CSS px.
const phones = {
    360: "most Android phones",
    375: "smaller iPhones",
    390: "iPhones 12 to 14",
    412: "larger Android phones",
    414: "larger iPhones",
};
// The scrollbars that a page is laid out beside: overlay ones take nothing
// from its width; classic ones take up to 17 px (Windows'). The one place
// that says so: the page's style keeps room for the widest of these.
const scrollbars = [0, 17].map((px) => ({
    name: px ? `with classic scrollbars (${px} px)` : "with overlay scrollbars",
    px,
}));

// Fails with what of `part` did not fit at the widths that in_page.js's
// sweep() laid the page out at, each with the ranges of widths it holds at,
// the phones among them, and by how much at the first.
function fitsEveryWidth(swept, part, what) {
    const at = new Map();
    for (const one of swept) {
        for (const [fault, detail] of misfits(one)[part]) {
            if (!at.has(fault)) at.set(fault, { widths: [], detail: `at ${one.width} px, ${detail}` });
            at.get(fault).widths.push(one.width);
        }
    }
    assertNoFaults(
        [...at].map(([fault, { widths, detail }]) => {
            const ranges = [];
            for (const width of widths) {
                if (ranges.length && ranges.at(-1)[1] === width - 1) ranges.at(-1)[1] = width;
                else ranges.push([width, width]);
            }
            const named = widths.filter((width) => phones[width]).map((width) => `${width} px: ${phones[width]}`);
            return (
                `${fault}: at ${ranges.map(([low, high]) => (low === high ? `${low}` : `${low}-${high}`)).join(", ")} px` +
                `${named.length ? ` (${named.join("; ")})` : ""}; ${detail}`
            );
        }),
        what,
    );
}

// Checks of the page as laid out at one width: [name, judge(layout,
// { looks, shown, fit, scheme, scripts })].
const layoutChecks = [
    [
        "the page does not scroll sideways: the document is no wider than the viewport",
        (layout) => {
            assert.ok(
                layout.documentWidth <= layout.viewportWidth,
                `the document is ${layout.documentWidth} px wide, ` +
                    `wider than the viewport's ${layout.viewportWidth} px: the reader must scroll sideways`,
            );
        },
    ],
    [
        "the figure shows one plot at this width",
        (layout, { shown }) => {
            assert.strictEqual(
                shown.figure?.rendered,
                1,
                `the plot's figure renders ${shown.figure?.rendered ?? "no"} of ` +
                    `its ${shown.figure?.plots ?? 0} plots (role="img") at this width: want one`,
            );
        },
    ],
    [
        "the whole page, not only its column, is in the colour scheme's colours",
        (layout, { looks, scheme }) => {
            const { canvas, underContent } = looks;
            const level = luminance(canvas);
            assert.ok(
                schemeLuminance[scheme](level),
                `the page's canvas, ${hex(canvas)} (luminance ` +
                    `${level.toFixed(2)}), the colour around and below its column, is not a ${scheme} colour`,
            );
            assert.strictEqual(
                hex(underContent),
                hex(canvas),
                "the colour under the page's content (actual) is not " +
                    "its canvas's (expected), the colour around and below its column: the page is two colours",
            );
        },
    ],
    ...panelChecks("height"),
    ...panelChecks("velocity"),
    [
        "the plot's time axis is labelled time and its unit, as the data table's column is",
        (layout) => {
            const want = byName.time.header;
            const ticks = layout.velocity.ticks.map(([, x]) => x);
            const lowest = Math.max(
                ...layout.texts.filter((text) => text.panel === "velocity").map((text) => text.bottom),
            );
            const below = layout.texts.filter((text) => text.top >= lowest - 0.5 && !text.upward);
            const under = below.filter(
                (text) =>
                    (text.left + text.right) / 2 >= Math.min(...ticks) &&
                    (text.left + text.right) / 2 <= Math.max(...ticks),
            );
            assert.deepStrictEqual(
                under.map((text) => text.text),
                [want],
                "the labels under the lowest panel's time axis (+ actual) are not " +
                    `"${want}" (- expected), as the data table's header names its column`,
            );
        },
    ],
    [
        "the caption names the plot's panels where the plot draws them, top to bottom, as their axes name them",
        (layout, { shown }) => {
            const caption = shown.figure?.caption ?? "";
            // The panels, from the top down, each by the first word of the label along its axis.
            const drawn = layout.texts
                .filter((text) => text.upward && text.panel)
                .sort((one, other) => one.top + one.bottom - (other.top + other.bottom))
                .map((text) => words(text.text).split(" ")[0].toLowerCase());
            assert.ok(drawn.length >= 2, `the plot draws ${drawn.length} panels named along their axes: want two`);
            const named = (caption.toLowerCase().match(/\p{L}+/gu) ?? []).filter((word) => drawn.includes(word));
            const placed = Array.from(caption.matchAll(/(\p{L}+) \((top|bottom)\)/giu), ([, word, where]) => [
                word.toLowerCase(),
                where.toLowerCase(),
            ]);
            assert.deepStrictEqual(
                {
                    named: named.filter((word, i) => named.indexOf(word) === i),
                    placed: placed.map(([word, where]) => `${word} (${where})`),
                },
                {
                    named: drawn,
                    placed: placed.map(([, where]) => `${drawn[where === "top" ? 0 : drawn.length - 1]} (${where})`),
                },
                `the plot's caption, ${JSON.stringify(caption)}, names its panels (+ actual) otherwise than the ` +
                    "plot draws them from the top down (- expected), by the labels along their axes",
            );
        },
    ],
    [
        "each line, point and axis of the plot can be seen: 1 px wide or more, points 4 px across, inside the plot, " +
            "3:1 against the background",
        (layout, { looks }) => {
            const { plot } = layout;
            const seen = new Map();
            for (const mark of looks.marks) {
                const faults = [];
                if (!mark.shown) faults.push("not rendered");
                const wanted = mark.point ? 4 : 1;
                if (mark.size < wanted * 0.95)
                    faults.push(`${round(mark.size)} px ${wanted > 1 ? "across" : "wide"}, under ${wanted} px`);
                const { ratio, says } = against(mark.colour, mark.background);
                if (ratio < 3) faults.push(`contrast ${says}, under 3:1`);
                const reach = mark.size / 2 + 0.5,
                    { box } = mark;
                if (
                    box.left < plot.left - reach ||
                    box.right > plot.right + reach ||
                    box.top < plot.top - reach ||
                    box.bottom > plot.bottom + reach
                )
                    faults.push("reaches out of the plot's box");
                // One line for the marks drawn alike (a panel's points).
                if (faults.length) {
                    const said = `${mark.element}: ${faults.join("; ")}`;
                    seen.set(said, (seen.get(said) ?? 0) + 1);
                }
            }
            assertNoFaults(
                [...seen].map(([said, count]) => (count > 1 ? `${count} × ${said}` : said)),
                "marks of the plot that a reader cannot make out",
            );
        },
    ],
    [
        "every word on the page can be read: " +
            `${smallestWord} px or more on screen, 4.5:1 or more against its background, nothing over it`,
        (layout, { looks }) => {
            assertNoFaults(
                looks.words.flatMap((word) => {
                    const faults = [];
                    if (word.size < smallestWord - 0.01)
                        faults.push(`${round(word.size)} px, under ${smallestWord} px`);
                    const { ratio, says } = against(word.colour, word.background);
                    if (ratio < 4.5) faults.push(`contrast ${says}, under 4.5:1`);
                    if (word.over.length) faults.push(`${word.over.join(", ")} over it`);
                    const text = word.text.length > 30 ? word.text.slice(0, 29) + "…" : word.text;
                    return faults.length ? [`${word.element} "${text}": ${faults.join("; ")}`] : [];
                }),
                "words that a reader cannot read",
            );
        },
    ],
    [
        "every text of the plot lies inside the plot's box",
        (layout) => {
            const outside = (text) =>
                beyond(text, layout.plot).map(([by, where]) => `"${text.text}": ${round(by)} px ${where} the plot`);
            assert.ok(layout.texts.length, "the plot has no texts");
            assertNoFaults(layout.texts.flatMap(outside), "texts of the plot reach out of the plot's box");
        },
    ],
    [
        "no text of the plot overlaps another",
        (layout) => {
            assertNoFaults(
                overlapping(layout.texts).map(([one, other, by]) => `"${one.text}" and "${other.text}" by ${by}`),
                "texts of the plot that overlap",
            );
        },
    ],
    [
        "no text of the plot is smaller on screen than the figure's caption",
        (layout) => {
            assert.notStrictEqual(layout.caption, null, "the page has no caption for the plot");
            assertNoFaults(
                layout.texts
                    .filter((text) => text.size < layout.caption - 0.01)
                    .map((text) => `"${text.text}": ${round(text.size)} px`),
                `texts of the plot smaller on screen than the caption's ${round(layout.caption)} px`,
            );
        },
    ],
    [
        "the table shows every printed row",
        (layout, { shown }) => {
            assert.strictEqual(
                tableOf(layout).labels.length,
                printedRows(shown.table).length,
                "the table's rows on screen (actual) are not as many as the printed rows (expected)",
            );
        },
    ],
    [
        'the table\'s columns ("cas:", "x:", "v:") start at the same left edge in every row',
        (layout) => {
            const { labels } = tableOf(layout);
            quantities
                .map((quantity) => `${quantity.label}:`)
                .forEach((label, column) => {
                    const first = labels[0]?.[column];
                    assert.deepStrictEqual(
                        labels.map(
                            (lefts, row) => `row ${row}: ${round(expectedIfWithin(lefts[column], first, 1))} px`,
                        ),
                        labels.map((lefts, row) => `row ${row}: ${round(first)} px`),
                        `the table's "${label}" (+ actual) does not start where row 0's does (- expected) ` +
                            "in every row",
                    );
                });
        },
    ],
    [
        "the table's box is as wide as its text, or as the page and scrolling",
        (layout) => {
            const table = tableOf(layout);
            if (table.scrolls) return;
            assert.strictEqual(
                round(expectedIfWithin(table.contentWidth, table.textWidth, 1)),
                round(table.textWidth),
                "the table's box (actual) is not as wide as its text (expected), in px",
            );
        },
    ],
    [
        "the table's box leaves no empty strip under its last row",
        (layout) => {
            const table = tableOf(layout),
                strip = table.contentBottom - table.lastRow;
            assert.ok(
                strip < table.lineHeight,
                `the table's box leaves an empty strip of ${round(strip)} px below its ` +
                    `last row, as tall as a line (${round(table.lineHeight)} px) or more`,
            );
        },
    ],
    ...["table", "plot"].map((part) => [
        fitting[part][0],
        (layout, { fit }) => {
            assertNoFaults(
                misfits(fit)[part].map(([fault, detail]) => `${fault}: ${detail}`),
                fitting[part][1],
            );
        },
    ]),
];

// The smallest size of a printed word, in CSS px: 8 pt.
const smallestPrintedWord = (8 / 72) * 96;
// The paper: white, whatever the screen's scheme, as browsers leave the
// page's backgrounds out of print.
const paper = [255, 255, 255];

// Each of `words` (text, colour or null where it is not one, size in pt) that a reader of the paper
// cannot read, with what is wrong; those drawn alike on one line, joined by
// `joiner` (a PDF's runs of words may be single glyphs, their spaces runs of
// their own).
function unreadableOnPaper(words, joiner) {
    const faults = new Map();
    let last = null;
    for (const word of words) {
        if (!word.text.trim()) {
            if (last) last.push(word.text);
            continue;
        }
        const wrong = [];
        if (word.size < 8 - 0.01) wrong.push(`${round(word.size)} pt, under 8 pt`);
        if (!word.colour) {
            wrong.push("not one colour (a pattern, or seen through a mask): its contrast cannot be judged");
        } else {
            const { ratio, says } = against([...word.colour.slice(0, 3), word.colour[3] ?? 1], paper);
            if (ratio < 4.5) wrong.push(`contrast ${says}, under 4.5:1`);
        }
        const said = wrong.join("; ");
        if (!faults.has(said)) faults.set(said, []);
        last = faults.get(said);
        last.push(word.text);
    }
    faults.delete("");
    return [...faults].map(([said, texts]) => {
        const shown = texts.join(joiner).replace(/\s+/g, " ").trim();
        return `"${shown.length > 40 ? shown.slice(0, 39) + "…" : shown}": ${said}`;
    });
}

// Checks of the page printed on a sheet: [name, what the engine must do for
// it ("pdf": print to PDF; "print layout": lay the page out for print at the
// sheet's width), judge(printed, { sheet, shown })], where printed holds what
// pdf.js read of the PDF, or the layout and looks for print.
const printChecks = [
    [
        "printed, the table and the plot are on one sheet",
        "pdf",
        ({ pdf }, { sheet }) => {
            assert.strictEqual(
                pdf.pages,
                1,
                `printed on ${sheet.name} with margins of ${sheet.margin}, the page takes ` +
                    `${pdf.pages} sheets: the table and the plot must be on one`,
            );
        },
    ],
    [
        "printed, the sheet holds every word of the page: its table's rows, the plot's labels, its caption and footer",
        "pdf",
        ({ pdf }, { shown }) => {
            const bare = (text) => text.replace(/\s+/g, "");
            const onSheet = bare(pdf.words.map((word) => word.text).join(""));
            const wanted = [
                ...lines(shown.table ?? "").filter((line) => line.trim()),
                ...columns,
                "ground",
                shown.figure?.caption ?? "",
                shown.footer?.text ?? "",
            ];
            assertNoFaults(
                wanted.filter((text) => !onSheet.includes(bare(text))).map((text) => JSON.stringify(text.trim())),
                "printed, these words of the page are not on the sheet",
            );
        },
    ],
    [
        "printed, every word is dark on the white paper (4.5:1 or more) and 8 pt or more",
        "pdf",
        ({ pdf }) => {
            assertNoFaults(unreadableOnPaper(pdf.words, ""), "printed words that a reader of the paper cannot read");
        },
    ],
    [
        "laid out for print, the table shows every printed row and the plot fits the sheet's height",
        "print layout",
        ({ layout }, { sheet, shown }) => {
            assert.strictEqual(
                layout.table?.labels.length,
                printedRows(shown.table).length,
                "laid out for print, the table's rows (actual) are not as many as the printed rows (expected)",
            );
            assert.ok(
                layout.drawn && layout.drawn.bottom <= sheet.height,
                `laid out for print ${sheet.width} px wide, ` +
                    `the plot reaches ${round(layout.drawn?.bottom ?? NaN)} px down, beyond the sheet's ${sheet.height} px`,
            );
        },
    ],
    [
        "laid out for print, the plot is no thumbnail: it is drawn across half the sheet's width or more",
        "print layout",
        ({ layout }, { sheet }) => {
            assert.ok(layout.drawn, "laid out for print, the page shows no plot");
            const across = layout.drawn.right - layout.drawn.left;
            assert.ok(
                across >= sheet.width / 2,
                `laid out for print ${sheet.width} px wide (${sheet.name}), the plot is ` +
                    `drawn ${round(across)} px across, under half the sheet's width (${round(sheet.width / 2)} px)`,
            );
        },
    ],
    [
        `laid out for print, every word of the plot is ${round(smallestPrintedWord)} px (8 pt) or more`,
        "print layout",
        ({ layout }) => {
            assert.ok(layout.texts.length, "laid out for print, the plot has no words");
            assertNoFaults(
                layout.texts
                    .filter((text) => text.size < smallestPrintedWord - 0.01)
                    .map((text) => `"${text.text}": ${round(text.size)} px`),
                "printed words of the plot too small to read",
            );
        },
    ],
    [
        "laid out for print, every word is dark on the white paper (4.5:1) and every line and point of the plot shows " +
            "on it (3:1), whatever the screen's scheme",
        "print layout",
        ({ looks }) => {
            // One line for the marks drawn alike (a panel's points).
            const marks = new Map();
            for (const mark of looks.marks) {
                const { ratio, says } = against(mark.colour, paper);
                const said = `${mark.element}: contrast ${says}, under 3:1`;
                if (ratio < 3) marks.set(said, (marks.get(said) ?? 0) + 1);
            }
            assertNoFaults(
                [
                    ...unreadableOnPaper(
                        looks.words.map((word) => ({ ...word, size: (word.size * 72) / 96 })),
                        " ",
                    ),
                    ...[...marks].map(([said, count]) => (count > 1 ? `${count} × ${said}` : said)),
                ],
                "laid out for print, words and marks that a reader of the paper cannot make out",
            );
        },
    ],
];

// axe-core's rules that the page keeps to: WCAG 2.2's levels A and AA (those
// of 2.0 and 2.1 among them) and best practice.
const axeTags = ["wcag2a", "wcag2aa", "wcag21a", "wcag21aa", "wcag22aa", "best-practice"];

// axe-core's judgement (in_page.js, accessibilityRules): fails on any
// violation, by rule and element.
function noViolations(judged) {
    assertNoFaults(
        judged.violations.flatMap((rule) =>
            rule.nodes.map(
                (node) =>
                    `${rule.id} (${rule.impact}: ${rule.help}) at ${node.target}${
                        node.summary
                            ? ": " +
                              node.summary
                                  .replace(/^Fix (any|all) of the following:\s*/, "")
                                  .replace(/\s+/g, " ")
                                  .trim()
                            : ""
                    }`,
            ),
        ),
        `axe-core ${judged.version} finds violations of WCAG 2.2 A/AA or best practice`,
    );
}

// In Chromium's accessibility tree (puppeteer's snapshot of every node: a
// role, a name, children): the page's data table as `shown` found it in the
// page (whose content dataTable judges), the rows nowhere else, and a figure
// whose name is the caption that `shown` found.
function accessibility(tree, shown) {
    const nodes = [];
    const walk = (node) => {
        nodes.push(node);
        for (const child of node.children ?? []) walk(child);
    };
    if (tree) walk(tree);
    const name = (node) => (node.name ?? "").replace(/\s+/g, " ").trim();
    // The node's descendants, in order, that `wanted` picks, without looking
    // inside those it picks.
    const below = (node, wanted) =>
        (node.children ?? []).flatMap((child) => (wanted(child) ? [child] : below(child, wanted)));
    // Each table as its rows of cells' names, the headers' cells in brackets.
    const cell = (node) => (node.role === "columnheader" ? `[${name(node)}]` : name(node));
    const tables = nodes
        .filter((node) => node.role === "table")
        .map((table) =>
            below(table, (node) => node.role === "row").map((row) =>
                below(row, (node) => ["columnheader", "rowheader", "cell", "gridcell"].includes(node.role)).map(cell),
            ),
        );
    const text = (value) => value.replace(/\s+/g, " ").trim();
    const want = [...(shown.rows?.head ?? []), ...(shown.rows?.body ?? [])].map((cells) =>
        cells.map((one) => (one.tag === "th" ? `[${text(one.text)}]` : text(one.text))),
    );
    assert.deepStrictEqual(
        tables.find((table) => table[0]?.[0] === want[0]?.[0]) ?? tables,
        want,
        "the accessibility tree has no table (+ actual) of the page's data table's headers (in " +
            "brackets) and cells (- expected)",
    );
    // The <pre>'s lines are the rows' text: read there too, a reader hears each
    // row twice. (A text's boxes of lines repeat its name.)
    const read = nodes.filter((node) => node.role !== "InlineTextBox" && /\bcas:/.test(name(node))).map(name);
    assertNoFaults(read, "screen readers are given the printed rows as text too, besides the data table");
    const caption = shown.figure?.caption;
    const figures = nodes.filter((node) => node.role === "figure").map(name);
    assert.ok(
        caption && figures.includes(caption),
        "the accessibility tree has no figure named by the plot's " +
            `caption, ${JSON.stringify(caption ?? null)}; its figures are named ${JSON.stringify(figures)}`,
    );
}

module.exports = {
    assertNoFaults,
    prepare,
    withoutScripts,
    frameHost,
    sweepHost,
    sheets,
    phones,
    scrollbars,
    fitting,
    fitsEveryWidth,
    ended,
    state,
    pageChecks,
    layoutChecks,
    printChecks,
    axeTags,
    noViolations,
    accessibility,
};
