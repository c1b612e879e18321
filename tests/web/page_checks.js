// What the page's tests check, whichever browser opens the page: each engine
// (check_page.js, through drivers.js) asks the page the same questions, which
// are the functions below that run in the page, and node:assert judges the
// answers here, its own diff showing what differs.
//
// - prepare: the page matches its .sha256 file, and is copied alone into an
//   empty folder, to be opened from disk;
// - ended: the page marks its body once the program has ended and the plot is
//   drawn (`state` says how far it got when it does not);
// - shown / shownFaults: its table, on screen, holds the program's standard
//   output byte for byte, and nothing shows as standard error; the rows are
//   also a data table, visually hidden, for screen readers: <table id="rows">
//   with a caption, column headers (<th scope="col">) of time, height and
//   velocity with their units, and one row per printed row holding its numbers
//   as printed; the figure is named by its caption
//   (aria-labelledby="plot-caption"); <footer id="version"> names the program
//   and its version;
// - layout / layoutFaults, at a given width, as laid out on screen:
//   - the plot has one point of height and one of velocity per row, each
//     where its panel's axes put the row's time and value (each grid line and
//     tick carries the value it stands for); height and velocity grow upward,
//     time grows to the right, and each panel's line joins its points in the
//     rows' order;
//   - every text of the plot lies inside the plot's box, no two overlap and
//     none is smaller on screen than the figure's caption;
//   - in the table, each column's label ("cas:", "x:", "v:") starts at the
//     same left edge in every row; its box is as wide as its text (or the
//     page, scrolling), with no empty strip below the last row;
// - accessibilityFaults: in Chromium's accessibility tree, a table with the
//   rows and the headers above, and a figure whose name is its caption.
"use strict";
const assert = require("assert");
const crypto = require("crypto");
const fs = require("fs");
const path = require("path");
const { pathToFileURL } = require("url");

// The page and its SHA-256 file, as they were built, and a copy of the page
// alone in <work>/alone: its name, bytes, hash, and file: URL.
function prepare(page, work) {
    const read = (file, encoding) => {
        try {
            return fs.readFileSync(file, encoding);
        } catch (error) {
            throw new Error(`${file} cannot be read (${error.code}): the build makes it with the page (target vrh_page)`);
        }
    };
    const name = path.basename(page);
    const bytes = read(page);
    const hash = crypto.createHash("sha256").update(bytes).digest("hex");
    const recorded = read(page + ".sha256", "utf8");
    if (recorded !== `${hash}  ${name}\n`) {
        throw new Error(`${name}.sha256 does not hold the page's SHA-256 (${hash}): ${recorded}`);
    }
    fs.rmSync(work, { recursive: true, force: true });
    fs.mkdirSync(path.join(work, "alone"), { recursive: true });
    const copy = path.join(work, "alone", name);
    fs.copyFileSync(page, copy);
    return { name, bytes, hash, copy, url: pathToFileURL(copy).href };
}

// Each failed assertion, after a line that says what was checked, into `faults`.
function check(faults, what, assertion) {
    try {
        assertion();
    } catch (error) {
        if (!(error instanceof assert.AssertionError)) throw error;
        faults.push(`${what}:\n${error.message}`);
    }
}

// The questions, each run in the page.

// The time since the page was opened, in ms, once it has marked the program
// ended and loaded whole; false until then, and on a page that is not there yet.
function ended() {
    return document.body?.dataset.program === "ended" && document.readyState === "complete" && performance.now();
}

// Where the page stands, for a page that never marks the program ended.
function state() {
    const output = document.getElementById("output");
    return { url: location.href, readyState: document.readyState, mark: document.body?.dataset.program ?? null,
             linesShown: output ? output.textContent.split("\n").length - 1 : "no #output" };
}

// What the page shows once the program has ended.
function shown() {
    const byId = (id) => document.getElementById(id);
    const output = byId("output"), errors = byId("errors"), rows = byId("rows");
    const visible = (element) => element.checkVisibility({ opacityProperty: true, visibilityProperty: true });
    const cells = (row) => Array.from(row.cells, (cell) => ({ tag: cell.tagName.toLowerCase(),
                                                               scope: cell.getAttribute("scope"), text: cell.textContent }));
    // Seen on screen as no more than a pixel, or clipped away whole.
    const hidden = (element) => {
        const box = element.getBoundingClientRect(), style = getComputedStyle(element);
        return (box.width <= 1 && box.height <= 1) || style.clipPath === "inset(50%)"
               || (/^(absolute|fixed)$/.test(style.position) && /^rect\(0px,? 0px,? 0px,? 0px\)$/.test(style.clip));
    };
    const caption = byId("plot-caption"), figure = caption?.closest("figure");
    const footer = byId("version");
    return {
        table: output?.textContent ?? null, tableVisible: output ? visible(output) : false,
        errors: errors?.textContent ?? null,
        rows: rows && { tag: rows.tagName.toLowerCase(), rendered: visible(rows), hidden: hidden(rows),
                        caption: rows.caption?.textContent ?? null,
                        head: rows.tHead ? Array.from(rows.tHead.rows, cells) : null,
                        body: Array.from(rows.tBodies ?? [], (body) => Array.from(body.rows, cells)).flat() },
        figure: caption && { captionTag: caption.tagName.toLowerCase(), inFigure: !!figure,
                             labelledBy: figure?.getAttribute("aria-labelledby") ?? null,
                             holdsPlot: !!figure?.querySelector("#plot"),
                             caption: caption.textContent.replace(/\s+/g, " ").trim() },
        footer: footer && { tag: footer.tagName.toLowerCase(), text: footer.textContent },
    };
}

// The plot and the table as they are laid out, in the viewport's pixels: the
// plot's texts (each one's box and size on screen: its font size through the
// plot's scale), its box and each panel's points, line, grid and ticks; the
// table's box, its text's extent and the left edge of each row's labels.
function layout() {
    const caption = document.getElementById("plot-caption") ?? document.querySelector("figure figcaption");
    const svg = document.getElementById("plot");
    const box = (element) => {
        const { left, top, right, bottom } = element.getBoundingClientRect();
        return { left, top, right, bottom };
    };
    // A point of an SVG element's own coordinates, on screen.
    const onScreen = (element, x, y) => {
        const point = new DOMPoint(x, y).matrixTransform(element.getScreenCTM());
        return [point.x, point.y];
    };
    const number = (element, name) => Number(element.getAttribute(name));
    const panel = (name) => {
        const all = (selector) => Array.from(document.querySelectorAll(`#plot g.panel.${name} ${selector}`));
        const line = all("polyline")[0];
        return {
            points: all("circle.point").map((circle) => onScreen(circle, number(circle, "cx"), number(circle, "cy"))),
            line: line ? Array.from(line.points, (point) => onScreen(line, point.x, point.y)) : [],
            grid: all("line.grid").map((grid) => [number(grid, "data-value"),
                                                  onScreen(grid, number(grid, "x1"), number(grid, "y1"))[1]]),
            ticks: all("line.tick").map((tick) => [number(tick, "data-time"),
                                                   onScreen(tick, number(tick, "x1"), number(tick, "y1"))[0]]),
        };
    };
    const texts = Array.from(document.querySelectorAll("#plot text"), (text) => {
        const scale = text.getScreenCTM();
        return { text: text.textContent, ...box(text),
                 size: parseFloat(getComputedStyle(text).fontSize) * Math.hypot(scale.a, scale.b) };
    });

    const output = document.getElementById("output");
    let table = null;
    if (output) {
        const style = getComputedStyle(output), range = document.createRange();
        const labels = [];
        let lastRow = null;
        const walker = document.createTreeWalker(output, NodeFilter.SHOW_TEXT);
        for (let node; (node = walker.nextNode());) {
            for (const match of node.data.matchAll(/(cas:)[^\t\n]*\t (x:)[^\t\n]*\t (v:)/dg)) {
                const lefts = match.indices.slice(1).map(([start, end]) => {
                    range.setStart(node, start);
                    range.setEnd(node, end);
                    const label = range.getBoundingClientRect();
                    lastRow = label.bottom;
                    return label.left;
                });
                labels.push(lefts);
            }
        }
        range.selectNodeContents(output);
        const lines = Array.from(range.getClientRects()).filter((line) => line.width > 0);
        table = {
            labels, lastRow,
            textWidth: lines.length ? Math.max(...lines.map((line) => line.right))
                                      - Math.min(...lines.map((line) => line.left)) : 0,
            contentWidth: output.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight),
            contentBottom: output.getBoundingClientRect().top + output.clientTop + output.clientHeight
                           - parseFloat(style.paddingBottom),
            scrolls: output.scrollWidth > output.clientWidth,
            lineHeight: parseFloat(style.lineHeight) || 1.2 * parseFloat(style.fontSize),
        };
    }
    return { width: innerWidth, caption: caption ? parseFloat(getComputedStyle(caption).fontSize) : null,
             plot: svg ? box(svg) : null, texts, height: panel("height"), velocity: panel("velocity"), table };
}

// What the page answers is judged here, in Node.js.

// The rows that the program printed: each number as printed, and its value.
function printedRows(table) {
    return Array.from((table ?? "").matchAll(/^ cas:(\S+)\t x: (\S+)\t v: (\S+)$/gm), (match) => ({
        printed: match.slice(1, 4), t: Number(match[1]), height: Number(match[2]), velocity: Number(match[3]) }));
}

const columns = ["time (s)", "height (m)", "velocity (m/s)"];

// Each line with its line end.
const lines = (text) => text.match(/[^\n]*\n|[^\n]+$/g) ?? [];

// What is wrong with what the page shows (`shown`, above), one message each.
function shownFaults(shown, expected, version) {
    const faults = [];
    if (shown.table === null) faults.push('the page has no <pre id="output"> for the program\'s standard output');
    else {
        check(faults, "the page's table (+ shown) differs from the program's standard output "
                      + "(- tests/expected_table.txt), line by line",
              () => assert.deepStrictEqual(lines(shown.table), lines(expected)));
        check(faults, "the page's table is not visible", () => assert.strictEqual(shown.tableVisible, true));
    }
    if (shown.errors === null) faults.push('the page has no <pre id="errors"> for the program\'s standard error');
    else check(faults, "the page shows something on standard error", () => assert.strictEqual(shown.errors, ""));

    faults.push(...dataTableFaults(shown.rows, printedRows(shown.table)));
    const figure = shown.figure;
    if (!figure) faults.push('the page has no caption of id "plot-caption" to name the plot\'s figure');
    else {
        check(faults, "the plot's <figure> is not named by its caption: want <figure aria-labelledby=\"plot-caption\"> "
                      + 'holding #plot and <figcaption id="plot-caption">',
              () => assert.deepStrictEqual(
                  { ...figure, labelledBy: (figure.labelledBy ?? "").split(/\s+/).includes("plot-caption") },
                  { ...figure, captionTag: "figcaption", inFigure: true, holdsPlot: true, labelledBy: true }));
    }
    const name = `vrh ${version}`;
    check(faults, `the page has no <footer id="version"> with "${name}" in it`, () => {
        assert.strictEqual(shown.footer?.tag, "footer");
        assert.match(shown.footer.text, new RegExp(name.replace(/\./g, "\\.")));
    });
    return faults;
}

// The data table that screen readers get, against the printed rows.
function dataTableFaults(table, rows) {
    if (!table || table.tag !== "table") {
        return [`the page has no <table id="rows"> of the printed rows for screen readers: found ${JSON.stringify(table)}`];
    }
    const faults = [];
    if (!table.rendered) {
        faults.push('the <table id="rows"> is not rendered (display: none, hidden, or visibility: hidden), '
                    + "and screen readers skip it too: hide it from the eye alone (clip-path: inset(50%))");
    } else if (!table.hidden) {
        faults.push('the <table id="rows"> shows on screen: it is for screen readers, the <pre> shows the rows');
    }
    if (!table.caption?.trim()) faults.push('the <table id="rows"> has no <caption>, or an empty one');
    const html = (cells) => cells.map((cell) =>
        `<${cell.tag}${cell.scope === null ? "" : ` scope="${cell.scope}"`}>${cell.text}</${cell.tag}>`).join("");
    check(faults, 'the <table id="rows">\'s <thead> (+) is not one row of the column headers (-)',
          () => assert.deepStrictEqual((table.head ?? []).map(html),
                                       [html(columns.map((text) => ({ tag: "th", scope: "col", text })))]));
    check(faults, 'the <table id="rows">\'s rows (+) are not the printed rows (-), each number as printed',
          () => assert.deepStrictEqual(table.body.map((cells) => cells.map((cell) => cell.text)),
                                       rows.map((row) => row.printed)));
    return faults;
}

const round = (number) => Math.round(number * 10) / 10;
const corner = ([x, y]) => `(${round(x)}, ${round(y)})`;
// `expected` where each of `actual`'s numbers is within `tolerance` of it, so
// that a diff shows only what is off; else `actual`.
const nearly = (actual, expected, tolerance) => {
    const [one, other] = [[actual].flat(), [expected].flat()];
    return one.length === other.length && one.every((value, i) => Math.abs(value - other[i]) < tolerance)
        ? expected : actual;
};

// What is wrong with the plot and the table as laid out (`layout`, above),
// against the printed rows; the caller says at what width.
function layoutFaults(layout, table) {
    if (layout.caption === null) return ["the page has no caption for the plot"];
    if (layout.texts.length === 0 || !layout.plot) return ["the plot has no texts"];
    const faults = [];
    const rows = printedRows(table);

    // The straight line through the first and last of [value, position] pairs,
    // if every pair lies on it.
    const axis = (pairs) => {
        if (pairs.length < 2) return null;
        const [[v0, p0], [v1, p1]] = [pairs[0], pairs[pairs.length - 1]];
        const along = (value) => p0 + (p1 - p0) * (value - v0) / (v1 - v0);
        return pairs.every(([value, position]) => Math.abs(along(value) - position) < 0.5) ? along : null;
    };
    // The values of [value, position] pairs in the order of their positions.
    const inOrder = (pairs) => [...pairs].sort((one, other) => one[1] - other[1]).map(([value]) => value);
    const increasing = (values) => [...values].sort((a, b) => a - b);
    for (const quantity of ["height", "velocity"]) {
        const { points, line, grid, ticks } = layout[quantity];
        const panel = `the ${quantity} panel`;
        check(faults, `${panel}: the values on its grid lines, from the top down (+), do not fall (-): `
                      + `${quantity} must grow upward`,
              () => assert.deepStrictEqual(inOrder(grid), increasing(grid.map(([value]) => value)).reverse()));
        check(faults, `${panel}: the times on its ticks, from left to right (+), do not rise (-): time must grow `
                      + "to the right", () => assert.deepStrictEqual(inOrder(ticks), increasing(ticks.map(([t]) => t))));
        if (rows.length === 0 || points.length !== rows.length) {
            faults.push(`${panel} has ${points.length} points for ${rows.length} rows of the table`);
            continue;
        }
        check(faults, `${panel}: its points, from left to right (+), are not in the rows' order (-)`,
              () => assert.deepStrictEqual(inOrder(points.map(([x], i) => [i, x])), rows.map((row, i) => i)));
        check(faults, `${panel}: its line's corners (+) are not its points in the rows' order (-), on screen`,
              () => assert.deepStrictEqual(line.map((at, i) => corner(nearly(at, points[i] ?? at, 0.5))),
                                           points.map(corner)));
        if (ticks.length < 2 || grid.length < 2) {
            faults.push(`${panel} has ${ticks.length} ticks of time and ${grid.length} grid lines: each axis needs two `
                        + "or more to say where a row goes");
            continue;
        }
        const across = axis(ticks), up = axis(grid);
        if (!across || !up) {
            faults.push(`${panel}'s axes are not even: ticks ${JSON.stringify(ticks)}, grid ${JSON.stringify(grid)}`);
            continue;
        }
        const placed = rows.map((row) => [across(row.t), up(row[quantity])]);
        check(faults, `${panel}: its points (+) are not where its axes put the rows' times and values (-), on screen`,
              () => assert.deepStrictEqual(points.map((at, i) => `${rows[i].t} s: ${corner(nearly(at, placed[i], 0.5))}`),
                                           placed.map((at, i) => `${rows[i].t} s: ${corner(at)}`)));
    }

    const { plot } = layout;
    const outside = (text) => [
        [plot.left - text.left, "left of"], [text.right - plot.right, "right of"],
        [plot.top - text.top, "above"], [text.bottom - plot.bottom, "below"],
    ].filter(([by]) => by > 0.5).map(([by, where]) => `"${text.text}": ${round(by)} px ${where} the plot`);
    check(faults, `texts of the plot (+) reach out of the plot's box`,
          () => assert.deepStrictEqual(layout.texts.flatMap(outside), []));

    const small = layout.texts.filter((text) => text.size < layout.caption - 0.01);
    if (small.length) {
        const smallest = small.reduce((one, other) => (other.size < one.size ? other : one));
        faults.push(`${small.length} of the plot's ${layout.texts.length} texts are smaller on screen than `
                    + `the caption's ${round(layout.caption)} px; the smallest is "${smallest.text}", ${round(smallest.size)} px`);
    }
    const shows = layout.texts.filter((text) => text.right > text.left && text.bottom > text.top);
    const overlaps = shows.flatMap((one, i) => shows.slice(i + 1).flatMap((other) => {
        const across = Math.min(one.right, other.right) - Math.max(one.left, other.left);
        const down = Math.min(one.bottom, other.bottom) - Math.max(one.top, other.top);
        return across > 0 && down > 0 ? [`"${one.text}" and "${other.text}" by ${round(across)} × ${round(down)} px`] : [];
    }));
    check(faults, `texts of the plot overlap`, () => assert.deepStrictEqual(overlaps, []));

    faults.push(...tableLayoutFaults(layout.table, rows));
    return faults;
}

// The table's columns line up, and its box fits its text.
function tableLayoutFaults(table, rows) {
    if (!table) return [];
    const faults = [];
    check(faults, `the table shows ${table.labels.length} rows for ${rows.length} printed`,
          () => assert.strictEqual(table.labels.length, rows.length));
    ["cas:", "x:", "v:"].forEach((label, column) => {
        const first = table.labels[0]?.[column];
        check(faults, `the table's "${label}" (+) does not start where row 0's does (-) in every row`,
              () => assert.deepStrictEqual(
                  table.labels.map((lefts, row) => `row ${row}: ${round(nearly(lefts[column], first, 1))} px`),
                  table.labels.map((lefts, row) => `row ${row}: ${round(first)} px`)));
    });
    if (!table.scrolls) {
        check(faults, `the table's box (+) is not as wide as its text (-), in px`,
              () => assert.strictEqual(round(nearly(table.contentWidth, table.textWidth, 1)), round(table.textWidth)));
    }
    const strip = table.contentBottom - table.lastRow;
    check(faults, `the table's box leaves an empty strip of ${round(strip)} px below its last row, `
                  + `as tall as a line (${round(table.lineHeight)} px) or more`,
          () => assert.ok(strip < table.lineHeight));
    return faults;
}

// In Chromium's accessibility tree (the nodes of Accessibility.getFullAXTree):
// a table with the column headers and the printed rows, and a figure whose
// name is the caption that `shown` found.
function accessibilityFaults(nodes, shown) {
    const byId = new Map(nodes.map((node) => [node.nodeId, node]));
    const role = (node) => node.role?.value;
    const name = (node) => (node.name?.value ?? "").replace(/\s+/g, " ").trim();
    // The node's descendants, in order, that `wanted` picks, without looking
    // inside those it picks.
    const below = (node, wanted) => (node.childIds ?? []).flatMap((id) => {
        const child = byId.get(id);
        if (!child) return [];
        return wanted(child) ? [child] : below(child, wanted);
    });
    const faults = [];
    const rows = printedRows(shown.table).map((row) => row.printed);
    // Each table as its rows of cells' names, the headers' cells in brackets.
    const cell = (node) => (role(node) === "columnheader" ? `[${name(node)}]` : name(node));
    const tables = nodes.filter((node) => role(node) === "table" && !node.ignored).map((table) =>
        below(table, (node) => role(node) === "row").map((row) => below(row, (node) =>
            ["columnheader", "rowheader", "cell", "gridcell"].includes(role(node))).map(cell)));
    const want = [columns.map((column) => `[${column}]`), ...rows];
    check(faults, "the accessibility tree has no table (+) of the column headers (in brackets) and the printed rows (-)",
          () => assert.deepStrictEqual(tables.find((table) => table[0]?.[0] === want[0][0]) ?? tables, want));
    const caption = shown.figure?.caption;
    const figures = nodes.filter((node) => role(node) === "figure" && !node.ignored).map(name);
    if (!caption || !figures.includes(caption)) {
        faults.push(`the accessibility tree has no figure named by the plot's caption, ${JSON.stringify(caption ?? null)}; `
                    + `its figures are named ${JSON.stringify(figures)}`);
    }
    return faults;
}

module.exports = { prepare, ended, state, shown, shownFaults, layout, layoutFaults, accessibilityFaults };
