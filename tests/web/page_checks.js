// What the page's tests check, whichever browser opens the page. Each engine
// (check_page.js, through drivers.js) asks the page the same questions, the
// functions below that run in the page; the checks, below them, judge the
// answers here with node:assert, and check_page.js runs each as a test of
// node:test under its name, which says what a reader gets from the page.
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
    assert.ok(recorded === `${hash}  ${name}\n`,
              `${name}.sha256 does not hold the page's SHA-256 (${hash}): it holds ${JSON.stringify(recorded)}`);
    fs.rmSync(work, { recursive: true, force: true });
    fs.mkdirSync(path.join(work, "alone"), { recursive: true });
    const copy = path.join(work, "alone", name);
    fs.copyFileSync(page, copy);
    return { name, bytes, hash, copy, url: pathToFileURL(copy).href };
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

// What the page shows once the program has ended, in which colour scheme.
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
        scheme: matchMedia("(prefers-color-scheme: dark)").matches ? "dark" : "light",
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
// plot's texts (each one's box, its panel, whether it runs upward, and its
// size on screen: its font size through the plot's scale), its box and each
// panel's points, line, grid, ticks and other lines (its axis, its line at 0);
// the table's box, its text's extent and the left edge of each row's labels.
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
            lines: all("line:not(.grid):not(.tick)").map((other) => ({
                name: `line${other.getAttribute("class") ? "." + other.getAttribute("class").trim().split(/\s+/).join(".") : ""}`,
                from: onScreen(other, number(other, "x1"), number(other, "y1")),
                to: onScreen(other, number(other, "x2"), number(other, "y2")) })),
        };
    };
    const texts = Array.from(document.querySelectorAll("#plot text"), (text) => {
        const scale = text.getScreenCTM();
        return { text: text.textContent, ...box(text),
                 panel: text.closest("g.panel")?.classList[1] ?? null, upward: Math.abs(scale.b) > Math.abs(scale.a),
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

// What each word and each mark of the plot looks like, from the styles as
// laid out: its colour and the colour under it, as [r, g, b, alpha] in sRGB,
// its size on screen (a word's font size, a line's width, a point's
// diameter), for a word what lies over it, and for a mark its box. The colour under a thing is what the
// page paints there: the backgrounds of the elements it lies in, over the
// canvas. Words clipped away whole (the data table for screen readers) and
// elements not rendered are left out; so is the plot's grid, a faint guide
// whose values its labels give.
function looks() {
    const canvas = document.createElement("canvas");
    canvas.width = canvas.height = 1;
    const context = canvas.getContext("2d", { willReadFrequently: true });
    // A computed colour as the browser paints it, whatever its notation.
    const rgba = (css) => {
        if (!css || css === "none" || css.startsWith("url(")) return [0, 0, 0, 0];
        context.clearRect(0, 0, 1, 1);
        context.fillStyle = "rgba(0, 0, 0, 0)";
        context.fillStyle = css;
        const said = context.fillStyle;
        const hex = /^#([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})$/i.exec(said);
        if (hex) return [...hex.slice(1).map((part) => parseInt(part, 16)), 1];
        const rgb = /^rgba?\(([\d.]+), ([\d.]+), ([\d.]+)(?:, ([\d.]+))?\)$/.exec(said);
        if (rgb) return [Number(rgb[1]), Number(rgb[2]), Number(rgb[3]), rgb[4] === undefined ? 1 : Number(rgb[4])];
        context.fillRect(0, 0, 1, 1);
        const [r, g, b, a] = context.getImageData(0, 0, 1, 1).data;
        return [r, g, b, a / 255];
    };
    const over = ([r, g, b, a], [r0, g0, b0]) => [r * a + r0 * (1 - a), g * a + g0 * (1 - a), b * a + b0 * (1 - a), 1];
    const style = (element) => getComputedStyle(element);

    // The canvas: the root's background, or the body's carried up to it, over
    // the browser's own background for the page's colour scheme.
    const probe = document.createElement("meta");
    probe.style.color = "Canvas";
    document.head.append(probe);
    const browserCanvas = rgba(style(probe).color);
    probe.remove();
    const root = document.documentElement, body = document.body;
    const rootBackground = rgba(style(root).backgroundColor);
    const bodyCarried = rootBackground[3] === 0 && body;
    const canvasColour = over(bodyCarried ? rgba(style(body).backgroundColor) : rootBackground, browserCanvas);
    const under = (element) => {
        const chain = [];
        for (let at = element; at && at !== root; at = at.parentElement) {
            if (!(at === body && bodyCarried)) chain.unshift(at);
        }
        return chain.reduce((colour, at) => over(rgba(style(at).backgroundColor), colour), canvasColour);
    };
    const opacity = (element) => {
        let product = 1;
        for (let at = element; at; at = at.parentElement) product *= parseFloat(style(at).opacity);
        return product;
    };
    const scaleOf = (element) => {
        const matrix = element instanceof SVGGraphicsElement ? element.getScreenCTM() : null;
        return matrix ? Math.hypot(matrix.a, matrix.b) : 1;
    };
    const name = (element) => element.tagName.toLowerCase() + (element.id ? "#" + element.id : "")
        + (element.getAttribute("class") ? "." + element.getAttribute("class").trim().split(/\s+/).join(".") : "");
    const place = (element) => {
        const panel = element.closest("#plot g.panel");
        return panel ? `the ${panel.classList[1]} panel's ` : element.closest("#plot") ? "the plot's " : "";
    };
    // Clipped away whole: by an ancestor that clips what overflows it, or that
    // shows nothing of itself (clip-path: inset(50%), clip: rect(0 0 0 0)).
    const clippedAway = (element, { left, top, right, bottom }) => {
        for (let at = element; at && at !== root; at = at.parentElement) {
            const css = style(at);
            if (css.clipPath === "inset(50%)"
                || (/^(absolute|fixed)$/.test(css.position) && /^rect\(0px,? 0px,? 0px,? 0px\)$/.test(css.clip))) {
                return true;
            }
            if (at === element) continue;
            const clips = (overflow) => overflow === "hidden" || overflow === "clip";
            const edge = at.getBoundingClientRect();
            if (clips(css.overflowX)) [left, right] = [Math.max(left, edge.left), Math.min(right, edge.right)];
            if (clips(css.overflowY)) [top, bottom] = [Math.max(top, edge.top), Math.min(bottom, edge.bottom)];
        }
        return right - left < 1 || bottom - top < 1;
    };
    const visible = (element) => element.checkVisibility({ opacityProperty: true, visibilityProperty: true });
    // The parts of an element's lines of words that show within the boxes
    // they scroll in, in the document's coordinates.
    const shownLines = (element, lines) => lines.flatMap(({ left, top, right, bottom }) => {
        for (let at = element.parentElement; at && at !== body && at !== root; at = at.parentElement) {
            const css = style(at), edge = at.getBoundingClientRect();
            if (css.overflowX !== "visible") [left, right] = [Math.max(left, edge.left), Math.min(right, edge.right)];
            if (css.overflowY !== "visible") [top, bottom] = [Math.max(top, edge.top), Math.min(bottom, edge.bottom)];
        }
        return right - left < 1 || bottom - top < 1 ? []
            : [{ left: left + scrollX, top: top + scrollY, right: right + scrollX, bottom: bottom + scrollY }];
    });
    const overlap = (one, other) => Math.min(one.right, other.right) - Math.max(one.left, other.left) > 1
                                    && Math.min(one.bottom, other.bottom) - Math.max(one.top, other.top) > 1;
    // What lies over the middle of a line, scrolled into view, if it is not
    // the element or what holds it, as a pointer would find it.
    const [scrolledX, scrolledY] = [scrollX, scrollY];
    const pointedAt = (element, lines) => {
        for (const line of lines) {
            scrollTo(scrolledX, line.top - 50);
            const over = document.elementFromPoint((line.left + line.right) / 2 - scrollX,
                                                   (line.top + line.bottom) / 2 - scrollY);
            if (over && !element.contains(over) && !over.contains(element)) return place(over) + name(over);
        }
        return null;
    };

    // Each element that holds words, once, with its first words.
    const words = [];
    const seen = new Set(), range = document.createRange();
    const walker = document.createTreeWalker(body, NodeFilter.SHOW_TEXT);
    for (let node; (node = walker.nextNode());) {
        const element = node.parentElement;
        if (!node.data.trim() || seen.has(element) || element.closest("script, style, noscript, template, title, desc")
            || !visible(element)) continue;
        const svgText = element instanceof SVGElement;
        range.selectNodeContents(node);
        const rect = (svgText ? element : range).getBoundingClientRect();
        if (clippedAway(element, rect)) continue;
        seen.add(element);
        const css = style(element);
        const colour = rgba(svgText ? css.fill : css.color);
        colour[3] *= opacity(element) * (svgText ? parseFloat(css.fillOpacity) : 1);
        const lines = shownLines(element, svgText ? [rect] : Array.from(element.childNodes)
            .filter((child) => child.nodeType === Node.TEXT_NODE).flatMap((child) => {
                range.selectNodeContents(child);
                return Array.from(range.getClientRects());
            }));
        words.push({ element: place(element) + name(element), text: element.textContent.trim().replace(/\s+/g, " "),
                     size: parseFloat(css.fontSize) * scaleOf(element), colour, background: under(element),
                     over: [], node: element, lines });
    }
    // Over a word outside the plot: another word, the plot, or what a pointer finds there.
    const plot = document.getElementById("plot");
    const plotBox = plot && shownLines(plot, [plot.getBoundingClientRect()]);
    for (const word of words.filter((one) => !one.node.closest("#plot"))) {
        const apart = (other) => !word.node.contains(other.node) && !other.node.contains(word.node);
        word.over.push(...words.filter((other) => other !== word && apart(other)
                                                  && word.lines.some((line) => other.lines.some((o) => overlap(line, o))))
            .map((other) => `${other.element} "${other.text.slice(0, 20)}"`));
        if (plotBox?.length && word.lines.some((line) => overlap(line, plotBox[0]))) word.over.push("the plot, svg#plot");
        const pointed = word.over.length ? null : pointedAt(word.node, word.lines);
        if (pointed) word.over.push(pointed);
    }
    // What survives JSON.
    const said = words.map(({ node, lines, ...word }) => word);
    scrollTo(scrolledX, scrolledY);

    // Each mark of the plot: a line is seen by its stroke, a point by its fill
    // or, without one, its stroke.
    const marks = Array.from(document.querySelectorAll(
        "#plot :is(line, polyline, polygon, path, circle, ellipse, rect):not(.grid)"), (element) => {
        const css = style(element), scale = scaleOf(element);
        const fill = rgba(css.fill), stroke = rgba(css.stroke);
        const filled = !/^(line|polyline)$/.test(element.tagName) && fill[3] * parseFloat(css.fillOpacity) > 0;
        const colour = filled ? fill : stroke;
        colour[3] *= opacity(element) * parseFloat(filled ? css.fillOpacity : css.strokeOpacity);
        const strokeWidth = css.stroke === "none" ? 0 : parseFloat(css.strokeWidth) * scale;
        const size = element.tagName === "circle" ? 2 * element.r.baseVal.value * scale + strokeWidth : strokeWidth;
        const { left, top, right, bottom } = element.getBoundingClientRect();
        return { element: place(element) + name(element), shown: visible(element), colour, size,
                 background: under(element), box: { left, top, right, bottom } };
    });
    return { words: said, marks };
}

// What the page answers is judged here, in Node.js. Each check throws
// node:assert's AssertionError, which says what is wrong.

// The rows that the program printed: each number as printed, and its value.
function printedRows(table) {
    return Array.from((table ?? "").matchAll(/^ cas:(\S+)\t x: (\S+)\t v: (\S+)$/gm), (match) => ({
        printed: match.slice(1, 4), t: Number(match[1]), height: Number(match[2]), velocity: Number(match[3]) }));
}

const columns = ["time (s)", "height (m)", "velocity (m/s)"];

// Each line with its line end.
const lines = (text) => text.match(/[^\n]*\n|[^\n]+$/g) ?? [];

// Fails with `what` and each of `offenders` on a line of its own, if there
// are any: the first dozen, and how many more.
function none(offenders, what) {
    if (!offenders.length) return;
    const shown = offenders.slice(0, offenders.length > 12 ? 11 : 12).map((offender) => `  - ${offender}`);
    if (shown.length < offenders.length) shown.push(`  - and ${offenders.length - shown.length} more`);
    assert.fail(`${what}:\n${shown.join("\n")}`);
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

// WCAG 2.2's contrast ratio of two colours, [r, g, b] of 0 to 255 in sRGB.
function contrast(one, other) {
    const linear = (channel) => {
        const c = channel / 255;
        return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
    };
    const luminance = ([r, g, b]) => 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
    const [light, dark] = [luminance(one), luminance(other)].sort((a, b) => b - a);
    return (light + 0.05) / (dark + 0.05);
}
const hex = (colour) => "#" + colour.slice(0, 3).map((c) => Math.round(c).toString(16).padStart(2, "0")).join("");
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

// Checks of the page once the program has ended, with what `shown` found:
// [name, check(shown, { expected table, version })].
const pageChecks = [
    ["its table holds the program's standard output byte for byte, on screen", (shown, { expected }) => {
        assert.notStrictEqual(shown.table, null, 'the page has no <pre id="output"> for the program\'s standard output');
        assert.deepStrictEqual(lines(shown.table), lines(expected),
                               "the page's table (+ actual) differs from the program's standard output "
                               + "(- expected, tests/expected_table.txt), line by line");
        assert.strictEqual(shown.tableVisible, true, "the page's table is not visible");
    }],
    ["nothing shows as standard error", (shown) => {
        assert.notStrictEqual(shown.errors, null, 'the page has no <pre id="errors"> for the program\'s standard error');
        assert.strictEqual(shown.errors, "", "the page shows something on standard error");
    }],
    ["its rows are also a data table for screen readers, hidden from the eye alone: caption, column headers "
     + "with units, each number as printed", (shown) => dataTable(shown.rows, printedRows(shown.table))],
    ["its figure is named by its caption", (shown) => {
        const figure = shown.figure;
        assert.ok(figure, 'the page has no caption of id "plot-caption" to name the plot\'s figure');
        assert.deepStrictEqual(
            { ...figure, labelledBy: (figure.labelledBy ?? "").split(/\s+/).includes("plot-caption") },
            { ...figure, captionTag: "figcaption", inFigure: true, holdsPlot: true, labelledBy: true },
            "the plot's <figure> is not named by its caption: want <figure aria-labelledby=\"plot-caption\"> "
            + 'holding #plot and <figcaption id="plot-caption">');
    }],
    ["its footer names vrh and its version", (shown, { version }) => {
        const name = `vrh ${version}`;
        assert.strictEqual(shown.footer?.tag, "footer", `the page has no <footer id="version"> with "${name}" in it`);
        assert.ok(shown.footer.text.includes(name), `the page's footer, "${shown.footer.text}", does not say "${name}"`);
    }],
];

// The data table that screen readers get, against the printed rows.
function dataTable(table, rows) {
    assert.ok(table?.tag === "table", `the page has no <table id="rows"> of the printed rows for screen readers: `
                                      + `found ${JSON.stringify(table)}`);
    assert.ok(table.rendered, 'the <table id="rows"> is not rendered (display: none, hidden, or visibility: hidden), '
                              + "and screen readers skip it too: hide it from the eye alone (clip-path: inset(50%))");
    assert.ok(table.hidden, 'the <table id="rows"> shows on screen: it is for screen readers, the <pre> shows the rows');
    assert.ok(table.caption?.trim(), 'the <table id="rows"> has no <caption>, or an empty one');
    const html = (cells) => cells.map((cell) =>
        `<${cell.tag}${cell.scope === null ? "" : ` scope="${cell.scope}"`}>${cell.text}</${cell.tag}>`).join("");
    assert.deepStrictEqual((table.head ?? []).map(html), [html(columns.map((text) => ({ tag: "th", scope: "col", text })))],
                           'the <table id="rows">\'s <thead> (+ actual) is not one row of the column headers (- expected)');
    assert.deepStrictEqual(table.body.map((cells) => cells.map((cell) => cell.text)), rows.map((row) => row.printed),
                           'the <table id="rows">\'s rows (+ actual) are not the printed rows (- expected), '
                           + "each number as printed");
}

// The column headers of the page's data table, or the ones it should have.
const headers = (shown) => {
    const head = shown.rows?.head?.[0]?.map((cell) => cell.text);
    return head?.length === columns.length ? head : columns;
};

// A panel's axes: [value, position] pairs to the straight line through the
// first and last of them, if every pair lies on it; and back.
function axis(pairs) {
    if (pairs.length < 2) return null;
    const [[v0, p0], [v1, p1]] = [pairs[0], pairs[pairs.length - 1]];
    const along = (value) => p0 + (p1 - p0) * (value - v0) / (v1 - v0);
    along.valueAt = (position) => v0 + (v1 - v0) * (position - p0) / (p1 - p0);
    return pairs.every(([value, position]) => Math.abs(along(value) - position) < 0.5) ? along : null;
}
// The values of [value, position] pairs in the order of their positions.
const inOrder = (pairs) => [...pairs].sort((one, other) => one[1] - other[1]).map(([value]) => value);
const increasing = (values) => [...values].sort((a, b) => a - b);
const units = { height: "m", velocity: "m/s" };
const tableOf = (layout) => {
    assert.ok(layout.table, 'the page has no <pre id="output"> for the program\'s standard output');
    return layout.table;
};

// The panel's axes, which every check of its points needs, or a failure that says what is wrong with them.
function axesOf(panel, quantity) {
    const { ticks, grid } = panel;
    assert.ok(ticks.length >= 2 && grid.length >= 2, `the ${quantity} panel has ${ticks.length} ticks of time and `
              + `${grid.length} grid lines: each axis needs two or more to say where a row goes`);
    const across = axis(ticks), up = axis(grid);
    assert.ok(across && up, `the ${quantity} panel's axes are not even: ticks ${JSON.stringify(ticks)}, `
                            + `grid ${JSON.stringify(grid)}`);
    return { across, up };
}

// Checks of the plot and the table as laid out at one width:
// [name, check(layout, { looks, shown })].
const panelChecks = (quantity) => [
    [`the ${quantity} panel: ${quantity} grows upward and time to the right`, (layout) => {
        const { grid, ticks } = layout[quantity];
        assert.deepStrictEqual(inOrder(grid), increasing(grid.map(([value]) => value)).reverse(),
                               `the values on the ${quantity} panel's grid lines, from the top down (+ actual), do not `
                               + `fall (- expected): ${quantity} must grow upward`);
        assert.deepStrictEqual(inOrder(ticks), increasing(ticks.map(([t]) => t)),
                               `the times on the ${quantity} panel's ticks, from left to right (+ actual), do not rise `
                               + "(- expected): time must grow to the right");
    }],
    [`the ${quantity} panel: a point for each row where its axes put the row, joined by its line in the rows' order`,
     (layout, { shown }) => {
         const rows = printedRows(shown.table);
         const { points, line } = layout[quantity];
         assert.ok(rows.length > 0 && points.length === rows.length,
                   `the ${quantity} panel has ${points.length} points for ${rows.length} rows of the table`);
         assert.deepStrictEqual(inOrder(points.map(([x], i) => [i, x])), rows.map((row, i) => i),
                                `the ${quantity} panel's points, from left to right (+ actual), are not in the rows' `
                                + "order (- expected)");
         assert.deepStrictEqual(line.map((at, i) => corner(nearly(at, points[i] ?? at, 0.5))), points.map(corner),
                                `the ${quantity} panel's line's corners (+ actual) are not its points in the rows' `
                                + "order (- expected), on screen");
         const { across, up } = axesOf(layout[quantity], quantity);
         const placed = rows.map((row) => [across(row.t), up(row[quantity])]);
         assert.deepStrictEqual(points.map((at, i) => `${rows[i].t} s: ${corner(nearly(at, placed[i], 0.5))}`),
                                placed.map((at, i) => `${rows[i].t} s: ${corner(at)}`),
                                `the ${quantity} panel's points (+ actual) are not where its axes put the rows' times `
                                + "and values (- expected), on screen");
     }],
    [`the ${quantity} panel: each grid line and tick is labelled with its value`, (layout) => {
        const { grid, ticks } = layout[quantity];
        const numbers = layout.texts.filter((text) => text.panel === quantity && !text.upward
                                                      && text.text.trim() !== "" && Number.isFinite(Number(text.text)));
        const axisAt = Math.min(...ticks.map(([, x]) => x)), bottom = Math.max(...grid.map(([, y]) => y));
        const label = (found) => (found ? `labelled "${found.text}"` : "with no label");
        none([...grid.flatMap(([value, y]) => {
            const found = numbers.find((text) => text.right <= axisAt + 0.5 && text.top <= y && y <= text.bottom);
            return found && Number(found.text) === value ? []
                : [`the grid line of ${value} ${units[quantity]}, ${label(found)} beside it on the left`];
        }), ...ticks.flatMap(([t, x]) => {
            const found = numbers.find((text) => text.top >= bottom && text.left <= x && x <= text.right);
            return found && Number(found.text) === t ? [] : [`the tick of ${t} s, ${label(found)} under it`];
        })], `the ${quantity} panel's axes do not say what each grid line and tick stands for`);
    }],
    [`the ${quantity} panel: its axis is labelled ${quantity} and its unit, as the data table's column is`,
     (layout, { shown }) => {
         const want = headers(shown)[quantity === "height" ? 1 : 2];
         const labels = layout.texts.filter((text) => text.panel === quantity && text.upward).map((text) => text.text);
         assert.deepStrictEqual(labels, [want], `the ${quantity} panel's labels along its axis (+ actual) are not `
                                + `the one of its column in the data table (- expected)`);
     }],
    [quantity === "height" ? "the height panel: its ground line lies at height 0, its \"ground\" label by it"
        : "the velocity panel: its line across at velocity 0 lies at 0", (layout) => {
        const panel = layout[quantity], { up } = axesOf(panel, quantity);
        const ticks = panel.ticks.map(([, x]) => x), span = Math.max(...ticks) - Math.min(...ticks);
        const across = panel.lines.filter((line) => Math.abs(line.from[1] - line.to[1]) < 0.5
                                                    && Math.abs(line.to[0] - line.from[0]) > span / 2);
        const what = quantity === "height" ? "ground line" : "line across at velocity 0";
        assert.strictEqual(across.length, 1, `the ${quantity} panel has ${across.length} lines across it besides `
                           + `its grid (${across.map((line) => line.name).join(", ")}): want one, its ${what}`);
        const [line] = across, y = line.from[1], off = y - up(0);
        assert.ok(Math.abs(off) < 0.5, `the ${quantity} panel's ${what} (${line.name}) lies at `
                  + `${round(up.valueAt(y))} ${units[quantity]} on its axis, ${round(Math.abs(off))} px `
                  + `${off > 0 ? "below" : "above"} where the axis puts ${quantity} 0`);
        if (quantity !== "height") return;
        const label = layout.texts.find((text) => text.panel === "height" && text.text.trim() === "ground");
        assert.ok(label, 'the height panel has no "ground" label');
        const apart = Math.max(label.top - y, y - label.bottom, 0);
        const [start, end] = [line.from[0], line.to[0]].sort((a, b) => a - b);
        assert.ok(apart <= label.size / 2 && label.left >= start - 0.5 && label.right <= end + 0.5,
                  `the "ground" label (${corner([label.left, label.top])} to ${corner([label.right, label.bottom])}) `
                  + `is not by its line (${line.name}, at y ${round(y)} from x ${round(start)} to ${round(end)}): `
                  + `${round(apart)} px from it, want half its size, ${round(label.size / 2)} px, or less`);
    }],
];

const layoutChecks = [
    ...panelChecks("height"),
    ...panelChecks("velocity"),
    ["the plot's time axis is labelled time and its unit, as the data table's column is", (layout, { shown }) => {
        const want = headers(shown)[0];
        const ticks = layout.velocity.ticks.map(([, x]) => x);
        const lowest = Math.max(...layout.texts.filter((text) => text.panel === "velocity").map((text) => text.bottom));
        const below = layout.texts.filter((text) => text.top >= lowest - 0.5 && !text.upward);
        const under = below.filter((text) => (text.left + text.right) / 2 >= Math.min(...ticks)
                                             && (text.left + text.right) / 2 <= Math.max(...ticks));
        assert.deepStrictEqual(under.map((text) => text.text), [want],
                               "the labels under the lowest panel's time axis (+ actual) are not the one of the "
                               + "time column in the data table (- expected)");
    }],
    ["each line, point and axis of the plot can be seen: 1 px wide or more, points 4 px across, inside the plot, "
     + "3:1 against the background", (layout, { looks }) => {
        const { plot } = layout;
        const seen = new Map();
        for (const mark of looks.marks) {
            const faults = [];
            if (!mark.shown) faults.push("not rendered");
            const wanted = /^(.*panel's )?circle/.test(mark.element) ? 4 : 1;
            if (mark.size < wanted * 0.95) faults.push(`${round(mark.size)} px ${wanted > 1 ? "across" : "wide"}, under ${wanted} px`);
            const { ratio, says } = against(mark.colour, mark.background);
            if (ratio < 3) faults.push(`contrast ${says}, under 3:1`);
            const reach = mark.size / 2 + 0.5, { box } = mark;
            if (box.left < plot.left - reach || box.right > plot.right + reach || box.top < plot.top - reach
                || box.bottom > plot.bottom + reach) faults.push("reaches out of the plot's box");
            // One line for the marks drawn alike (a panel's points).
            if (faults.length) {
                const said = `${mark.element}: ${faults.join("; ")}`;
                seen.set(said, (seen.get(said) ?? 0) + 1);
            }
        }
        none([...seen].map(([said, count]) => (count > 1 ? `${count} × ${said}` : said)),
             "marks of the plot that a reader cannot make out");
    }],
    ["every word on the page can be read: "
     + `${smallestWord} px or more on screen, 4.5:1 or more against its background, nothing over it`, (layout, { looks }) => {
        none(looks.words.flatMap((word) => {
            const faults = [];
            if (word.size < smallestWord - 0.01) faults.push(`${round(word.size)} px, under ${smallestWord} px`);
            const { ratio, says } = against(word.colour, word.background);
            if (ratio < 4.5) faults.push(`contrast ${says}, under 4.5:1`);
            if (word.over.length) faults.push(`${word.over.join(", ")} over it`);
            const text = word.text.length > 30 ? word.text.slice(0, 29) + "…" : word.text;
            return faults.length ? [`${word.element} "${text}": ${faults.join("; ")}`] : [];
        }), "words that a reader cannot read");
    }],
    ["every text of the plot lies inside the plot's box", (layout) => {
        const { plot } = layout;
        const outside = (text) => [
            [plot.left - text.left, "left of"], [text.right - plot.right, "right of"],
            [plot.top - text.top, "above"], [text.bottom - plot.bottom, "below"],
        ].filter(([by]) => by > 0.5).map(([by, where]) => `"${text.text}": ${round(by)} px ${where} the plot`);
        assert.ok(layout.texts.length, "the plot has no texts");
        none(layout.texts.flatMap(outside), "texts of the plot reach out of the plot's box");
    }],
    ["no text of the plot overlaps another", (layout) => {
        const shows = layout.texts.filter((text) => text.right > text.left && text.bottom > text.top);
        none(shows.flatMap((one, i) => shows.slice(i + 1).flatMap((other) => {
            const across = Math.min(one.right, other.right) - Math.max(one.left, other.left);
            const down = Math.min(one.bottom, other.bottom) - Math.max(one.top, other.top);
            return across > 0 && down > 0 ? [`"${one.text}" and "${other.text}" by ${round(across)} × ${round(down)} px`]
                : [];
        })), "texts of the plot that overlap");
    }],
    ["no text of the plot is smaller on screen than the figure's caption", (layout) => {
        assert.notStrictEqual(layout.caption, null, "the page has no caption for the plot");
        none(layout.texts.filter((text) => text.size < layout.caption - 0.01)
            .map((text) => `"${text.text}": ${round(text.size)} px`),
             `texts of the plot smaller on screen than the caption's ${round(layout.caption)} px`);
    }],
    ["the table shows every printed row", (layout, { shown }) => {
        assert.strictEqual(tableOf(layout).labels.length, printedRows(shown.table).length,
                           "the table's rows on screen (actual) are not as many as the printed rows (expected)");
    }],
    ["the table's columns (\"cas:\", \"x:\", \"v:\") start at the same left edge in every row", (layout) => {
        const { labels } = tableOf(layout);
        ["cas:", "x:", "v:"].forEach((label, column) => {
            const first = labels[0]?.[column];
            assert.deepStrictEqual(labels.map((lefts, row) => `row ${row}: ${round(nearly(lefts[column], first, 1))} px`),
                                   labels.map((lefts, row) => `row ${row}: ${round(first)} px`),
                                   `the table's "${label}" (+ actual) does not start where row 0's does (- expected) `
                                   + "in every row");
        });
    }],
    ["the table's box is as wide as its text, or as the page and scrolling", (layout) => {
        const table = tableOf(layout);
        if (table.scrolls) return;
        assert.strictEqual(round(nearly(table.contentWidth, table.textWidth, 1)), round(table.textWidth),
                           "the table's box (actual) is not as wide as its text (expected), in px");
    }],
    ["the table's box leaves no empty strip under its last row", (layout) => {
        const table = tableOf(layout), strip = table.contentBottom - table.lastRow;
        assert.ok(strip < table.lineHeight, `the table's box leaves an empty strip of ${round(strip)} px below its `
                  + `last row, as tall as a line (${round(table.lineHeight)} px) or more`);
    }],
];

// In Chromium's accessibility tree (the nodes of Accessibility.getFullAXTree):
// a table with the column headers and the printed rows, and a figure whose
// name is the caption that `shown` found.
function accessibility(nodes, shown) {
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
    const rows = printedRows(shown.table).map((row) => row.printed);
    // Each table as its rows of cells' names, the headers' cells in brackets.
    const cell = (node) => (role(node) === "columnheader" ? `[${name(node)}]` : name(node));
    const tables = nodes.filter((node) => role(node) === "table" && !node.ignored).map((table) =>
        below(table, (node) => role(node) === "row").map((row) => below(row, (node) =>
            ["columnheader", "rowheader", "cell", "gridcell"].includes(role(node))).map(cell)));
    const want = [columns.map((column) => `[${column}]`), ...rows];
    assert.deepStrictEqual(tables.find((table) => table[0]?.[0] === want[0][0]) ?? tables, want,
                           "the accessibility tree has no table (+ actual) of the column headers (in brackets) and "
                           + "the printed rows (- expected)");
    const caption = shown.figure?.caption;
    const figures = nodes.filter((node) => role(node) === "figure" && !node.ignored).map(name);
    assert.ok(caption && figures.includes(caption), "the accessibility tree has no figure named by the plot's "
              + `caption, ${JSON.stringify(caption ?? null)}; its figures are named ${JSON.stringify(figures)}`);
}

module.exports = { prepare, ended, state, shown, layout, looks, pageChecks, layoutChecks, accessibility };
