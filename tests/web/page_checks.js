// What the page's tests check, whichever browser opens the page: Chromium
// (check_page.js) and WebKit (check_page_webkit.js) ask the page the same
// questions, written here as JavaScript expressions, and judge the answers
// here.
//
// - prepare: the page matches its .sha256 file, and is copied alone into an
//   empty folder, to be opened from disk;
// - ended: the page marks its body once the program has ended and the plot is
//   drawn (`state` says how far it got when it does not);
// - shown / shownFaults: its table, on screen, holds the program's standard
//   output byte for byte, and nothing shows as standard error; the plot has
//   one point of height and one of velocity per row, each where its panel's
//   axes put the row's time and value (each grid line and tick carries the
//   value it stands for); the rows are also a data table, visually hidden, for
//   screen readers: <table id="rows"> with a caption, column headers (<th
//   scope="col">) of time, height and velocity with their units, and one row
//   per printed row holding its numbers as printed; the figure is named by its
//   caption (aria-labelledby="plot-caption"); <footer id="version"> names the
//   program and its version;
// - layout / layoutFaults: at a given width, no two texts of the plot overlap
//   and none is smaller on screen than the figure's caption;
// - accessibilityFaults: in Chromium's accessibility tree, a table with the
//   rows and the headers above, and a figure whose name is its caption.
"use strict";
const crypto = require("crypto");
const fs = require("fs");
const path = require("path");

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
    return { name, bytes, hash, copy, url: "file://" + copy };
}

// The time since the page was opened, in ms, once it has marked the program
// ended and loaded whole; false until then, and on a page that is not there yet.
const ended = "document.body?.dataset.program === 'ended' && document.readyState === 'complete' && performance.now()";

// Where the page stands, for a page that never marks the program ended.
const state = `(() => {
    const output = document.getElementById("output");
    return { url: location.href, readyState: document.readyState, mark: document.body?.dataset.program ?? null,
             linesShown: output ? output.textContent.split("\\n").length - 1 : "no #output" };
})()`;

// What the page shows once the program has ended.
const shown = `(() => {
    const byId = (id) => document.getElementById(id);
    const output = byId("output"), errors = byId("errors"), rows = byId("rows");
    const visible = (element) => element.checkVisibility({ opacityProperty: true, visibilityProperty: true });
    const numbers = (panel, selector, ...names) => Array.from(document.querySelectorAll(
        "#plot g.panel." + panel + " " + selector), (item) => names.map((name) => Number(item.getAttribute(name))));
    const panel = (name) => ({ points: numbers(name, "circle.point", "cx", "cy"),
                               grid: numbers(name, "line.grid", "data-value", "y1"),
                               ticks: numbers(name, "line.tick", "data-time", "x1") });
    const cells = (row) => Array.from(row.cells, (cell) => ({ tag: cell.tagName.toLowerCase(),
                                                               scope: cell.getAttribute("scope"), text: cell.textContent }));
    // Seen on screen as no more than a pixel, or clipped away whole.
    const hidden = (element) => {
        const box = element.getBoundingClientRect(), style = getComputedStyle(element);
        return (box.width <= 1 && box.height <= 1) || style.clipPath === "inset(50%)"
               || (/^(absolute|fixed)$/.test(style.position) && /^rect\\(0px,? 0px,? 0px,? 0px\\)$/.test(style.clip));
    };
    const caption = byId("plot-caption"), figure = caption?.closest("figure");
    const footer = byId("version");
    return {
        table: output?.textContent ?? null, tableVisible: output ? visible(output) : false,
        errors: errors?.textContent ?? null,
        height: panel("height"), velocity: panel("velocity"),
        rows: rows && { tag: rows.tagName.toLowerCase(), rendered: visible(rows), hidden: hidden(rows),
                        caption: rows.caption?.textContent ?? null,
                        head: rows.tHead ? Array.from(rows.tHead.rows, cells) : null,
                        body: Array.from(rows.tBodies ?? [], (body) => Array.from(body.rows, cells)).flat() },
        figure: caption && { captionTag: caption.tagName.toLowerCase(), inFigure: !!figure,
                             labelledBy: figure?.getAttribute("aria-labelledby") ?? null,
                             holdsPlot: !!figure?.querySelector("#plot"),
                             caption: caption.textContent.replace(/\\s+/g, " ").trim() },
        footer: footer && { tag: footer.tagName.toLowerCase(), text: footer.textContent }
    };
})()`;

// The rows that the program printed: each number as printed, and its value.
function printedRows(table) {
    return Array.from((table ?? "").matchAll(/^ cas:(\S+)\t x: (\S+)\t v: (\S+)$/gm), (match) => ({
        printed: match.slice(1, 4), t: Number(match[1]), height: Number(match[2]), velocity: Number(match[3]) }));
}

const columns = ["time (s)", "height (m)", "velocity (m/s)"];

// What is wrong with what the page shows (`shown`, above), one sentence each.
function shownFaults(shown, expected, version) {
    const faults = [];
    if (shown.table === null) faults.push('the page has no <pre id="output"> for the program\'s standard output');
    else if (shown.table !== expected) {
        // Each line with its line end, tabs and line ends shown as \t and \n.
        const lines = (text) => (text.match(/[^\n]*\n|[^\n]+$/g) ?? []).map((line) => JSON.stringify(line));
        const [shownLines, expectedLines] = [lines(shown.table), lines(expected)];
        let first = 0;
        while (shownLines[first] === expectedLines[first]) ++first;
        faults.push(`the page's table differs from the program's standard output, first on line ${first + 1}:\n`
                    + `  expected ${expectedLines[first] ?? "(nothing: it ends before)"}\n`
                    + `  shown    ${shownLines[first] ?? "(nothing: it ends before)"}\n`
                    + "--- shown, whole:\n" + shownLines.join("\n") + "\n--- expected, whole (tests/expected_table.txt):\n"
                    + expectedLines.join("\n"));
    }
    if (shown.table !== null && !shown.tableVisible) faults.push("the page's table is not visible");
    if (shown.errors === null) faults.push('the page has no <pre id="errors"> for the program\'s standard error');
    else if (shown.errors !== "") faults.push("the page shows something on standard error:\n" + shown.errors);

    const rows = printedRows(shown.table);
    // The straight line through the first and last of [value, position] pairs,
    // if every pair lies on it.
    const axis = (pairs) => {
        if (pairs.length < 2) return null;
        const [[v0, p0], [v1, p1]] = [pairs[0], pairs[pairs.length - 1]];
        const at = (value) => p0 + (p1 - p0) * (value - v0) / (v1 - v0);
        return pairs.every(([value, position]) => Math.abs(at(value) - position) < 0.5) ? at : null;
    };
    for (const quantity of ["height", "velocity"]) {
        const { points, grid, ticks } = shown[quantity];
        if (rows.length === 0 || points.length !== rows.length) {
            faults.push(`the plot has ${points.length} points of ${quantity} for ${rows.length} rows of the table`);
            continue;
        }
        const across = axis(ticks), up = axis(grid);
        if (!across || !up) {
            faults.push(`the ${quantity} panel's axes are not even: ticks ${JSON.stringify(ticks)}, grid ${JSON.stringify(grid)}`);
            continue;
        }
        rows.forEach((row, i) => {
            const [cx, cy] = points[i];
            if (Math.abs(across(row.t) - cx) >= 0.5 || Math.abs(up(row[quantity]) - cy) >= 0.5) {
                faults.push(`the ${quantity} point of the row at ${row.t} s is at (${cx}, ${cy}), where the axes put `
                            + `(${across(row.t)}, ${up(row[quantity])})`);
            }
        });
    }

    faults.push(...dataTableFaults(shown.rows, rows));
    const figure = shown.figure;
    if (!figure) faults.push('the page has no caption of id "plot-caption" to name the plot\'s figure');
    else if (figure.captionTag !== "figcaption" || !figure.inFigure || !figure.holdsPlot
             || !(figure.labelledBy ?? "").split(/\s+/).includes("plot-caption")) {
        faults.push("the plot's <figure> is not named by its caption: want <figure aria-labelledby=\"plot-caption\"> "
                    + `holding #plot and <figcaption id="plot-caption">, found ${JSON.stringify(figure)}`);
    }
    const name = `vrh ${version}`;
    if (!shown.footer || shown.footer.tag !== "footer" || !shown.footer.text.includes(name)) {
        faults.push(`the page has no <footer id="version"> with "${name}" in it: found ${JSON.stringify(shown.footer)}`);
    }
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
    const head = (table.head ?? []).map(html).join(" / ") || "(none)";
    const want = html(columns.map((text) => ({ tag: "th", scope: "col", text })));
    if (head !== want) faults.push(`the <table id="rows">'s <thead> is not one row of ${want}: it is ${head}`);
    const body = table.body.map((cells) => cells.map((cell) => cell.text));
    if (body.length !== rows.length) faults.push(`the <table id="rows"> has ${body.length} rows for ${rows.length} printed`);
    rows.forEach((row, i) => {
        if (i < body.length && JSON.stringify(body[i]) !== JSON.stringify(row.printed)) {
            faults.push(`row ${i + 1} of the <table id="rows"> holds ${JSON.stringify(body[i])}, `
                        + `printed as ${JSON.stringify(row.printed)}`);
        }
    });
    return faults;
}

// The texts of the plot as they are laid out: each one's box and its size on
// screen (its font size through the plot's scale), and the caption's.
const layout = `(() => {
    const caption = document.getElementById("plot-caption") ?? document.querySelector("figure figcaption");
    const texts = Array.from(document.querySelectorAll("#plot text"), (text) => {
        const box = text.getBoundingClientRect(), scale = text.getScreenCTM();
        return { text: text.textContent, left: box.left, top: box.top, right: box.right, bottom: box.bottom,
                 size: parseFloat(getComputedStyle(text).fontSize) * Math.hypot(scale.a, scale.b) };
    });
    return { width: innerWidth, caption: caption ? parseFloat(getComputedStyle(caption).fontSize) : null, texts };
})()`;

function layoutFaults(layout) {
    const at = `at ${layout.width} px wide`;
    if (layout.caption === null) return [`${at}, the page has no caption for the plot`];
    if (layout.texts.length === 0) return [`${at}, the plot has no texts`];
    const faults = [];
    const round = (number) => Math.round(number * 10) / 10;
    const small = layout.texts.filter((text) => text.size < layout.caption - 0.01);
    if (small.length) {
        const smallest = small.reduce((one, other) => (other.size < one.size ? other : one));
        faults.push(`${at}, ${small.length} of the plot's ${layout.texts.length} texts are smaller on screen than `
                    + `the caption's ${round(layout.caption)} px; the smallest is "${smallest.text}", ${round(smallest.size)} px`);
    }
    const shows = layout.texts.filter((text) => text.right > text.left && text.bottom > text.top);
    const overlaps = shows.flatMap((one, i) => shows.slice(i + 1).flatMap((other) => {
        const across = Math.min(one.right, other.right) - Math.max(one.left, other.left);
        const down = Math.min(one.bottom, other.bottom) - Math.max(one.top, other.top);
        return across > 0 && down > 0 ? [`"${one.text}" and "${other.text}" by ${round(across)} × ${round(down)} px`] : [];
    }));
    if (overlaps.length) {
        faults.push(`${at}, ${overlaps.length} pairs of the plot's texts overlap: ${overlaps.slice(0, 4).join(", ")}`
                    + (overlaps.length > 4 ? `, and ${overlaps.length - 4} more` : ""));
    }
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
    const want = JSON.stringify([columns.map((column) => `[${column}]`), ...rows]);
    if (!tables.some((table) => JSON.stringify(table) === want)) {
        faults.push(`the accessibility tree has no table of the column headers (in brackets) and the printed rows, `
                    + `${want}; its tables: ${JSON.stringify(tables)}`);
    }
    const caption = shown.figure?.caption;
    const figures = nodes.filter((node) => role(node) === "figure" && !node.ignored).map(name);
    if (!caption || !figures.includes(caption)) {
        faults.push(`the accessibility tree has no figure named by the plot's caption, ${JSON.stringify(caption ?? null)}; `
                    + `its figures are named ${JSON.stringify(figures)}`);
    }
    return faults;
}

// Opens the prepared copy in a browser's tab (chromium.js's or webkit.js's:
// each can open, waitFor and evaluate), waits for the program's end, and
// reads what the page then shows: `shown`, and the faults shownFaults finds.
async function openAndRead(tab, opened, expectedTable, version) {
    await tab.open(opened.url);
    const endedAfter = await tab.waitFor(ended, 60000, state).catch((error) => {
        throw new Error("the page did not reach its end (the program ended, the plot drawn, the page "
                        + "loaded whole):\n" + error.message + "\nMend src/vrh.html or the program: what is "
                        + "said above shows where it stopped.");
    });
    console.log(`the program ran to its end ${Math.round(endedAfter)} ms after the page was opened`);
    await new Promise((resolve) => setTimeout(resolve, 500));  // a request made on the way out shows too
    const page = await tab.evaluate(shown);
    return { shown: page, faults: shownFaults(page, fs.readFileSync(expectedTable, "utf8"), version) };
}

module.exports = { prepare, ended, state, shown, shownFaults, openAndRead, layout, layoutFaults, accessibilityFaults };
