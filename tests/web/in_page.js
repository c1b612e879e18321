// What the page's tests ask the page, in one script that runs in it:
// check_page.js injects it once into each document it opens (and once into
// the frame that lays the page out narrower than WebKit's window), through
// the driver's inject, as the driver's own code, which the page's
// Content-Security-Policy does not judge. It leaves one global, __vrhTests, whose snapshot() answers,
// in one call, everything that the checks at one width need (page_checks.js
// judges the answers in Node.js); everything it returns survives JSON.
//
// The plot is the image (role="img") of the figure that the caption
// "plot-caption" names, one drawing for every width: each panel (.panel.<its
// quantity>) draws its data in an svg, whose grid lines and ticks carry the
// value and time they stand for (data-value, data-time), its line a polyline
// and its points marks of class point; its words, and the plot's, are text of
// the page or of the svg, wherever the page's style puts them.
"use strict";
(() => {
    const root = document.documentElement,
        body = document.body;
    const byId = (id) => document.getElementById(id);
    const style = (element) => getComputedStyle(element);

    // Helpers that more than one answer needs.

    const box = (element) => {
        const { left, top, right, bottom } = element.getBoundingClientRect();
        return { left, top, right, bottom };
    };
    // Two boxes share more than a pixel each way.
    const overlap = (one, other) =>
        Math.min(one.right, other.right) - Math.max(one.left, other.left) > 1 &&
        Math.min(one.bottom, other.bottom) - Math.max(one.top, other.top) > 1;
    // A box cut down to what `within` lets show, along the axes it cuts
    // (`cuts(css)` of the element that holds it: [across, down]); null once nothing is left.
    const cut = (inner, within, [across, down]) => {
        let { left, top, right, bottom } = inner;
        if (across) [left, right] = [Math.max(left, within.left), Math.min(right, within.right)];
        if (down) [top, bottom] = [Math.max(top, within.top), Math.min(bottom, within.bottom)];
        return right - left < 1 || bottom - top < 1 ? null : { left, top, right, bottom };
    };
    const classNames = (element) => (element.getAttribute("class") ?? "").trim().split(/\s+/).filter(Boolean);
    // An element as a selector names it: tag#id.class.
    const name = (element) =>
        element.tagName.toLowerCase() +
        (element.id ? "#" + element.id : "") +
        classNames(element)
            .map((one) => "." + one)
            .join("");
    // Shows nothing of itself to the eye, as the data table for screen readers does.
    const clipsWhole = (css) =>
        css.clipPath === "inset(50%)" ||
        (/^(absolute|fixed)$/.test(css.position) && /^rect\(0px,? 0px,? 0px,? 0px\)$/.test(css.clip));
    const visible = (element) => element.checkVisibility({ opacityProperty: true, visibilityProperty: true });
    // Hidden from screen readers: aria-hidden on it or on what holds it.
    const ariaHidden = (element) => !!element.closest('[aria-hidden="true"]');
    const text = (element) => element.textContent.replace(/\s+/g, " ").trim();

    // The figure that the plot's caption names, its images, and the one rendered.
    const imagesOf = (figure) => (figure ? Array.from(figure.querySelectorAll('[role="img"]')) : []);
    function thePlot() {
        const caption = byId("plot-caption"),
            figure = caption?.closest("figure") ?? null;
        const plots = imagesOf(figure);
        const rendered = plots.filter((plot) => plot.getClientRects().length > 0 && visible(plot));
        return { caption, figure, plots, rendered, plot: rendered[0] ?? null };
    }
    // Each element of the plot that holds words, with the box of its words
    // as drawn (not of the element, which may be an empty slot that they
    // overflow), its panel, whether they run upward, and their size on
    // screen: the font size through the scale of an svg's text.
    // The plot may be in the frame that sweep() lays out.
    function wordsOf(plot) {
        if (!plot) return [];
        const doc = plot.ownerDocument;
        const found = [],
            range = doc.createRange();
        const walker = doc.createTreeWalker(plot, NodeFilter.SHOW_TEXT);
        for (let node; (node = walker.nextNode());) {
            const element = node.parentElement;
            if (!node.data.trim() || element.closest("title, desc") || !visible(element)) continue;
            const css = doc.defaultView.getComputedStyle(element);
            const svgText = element.namespaceURI === "http://www.w3.org/2000/svg";
            let upward, size;
            if (svgText) {
                const scale = element.getScreenCTM();
                upward = Math.abs(scale.b) > Math.abs(scale.a);
                size = parseFloat(css.fontSize) * Math.hypot(scale.a, scale.b);
            } else {
                upward = /^(vertical|sideways)/.test(css.writingMode);
                size = parseFloat(css.fontSize);
            }
            range.selectNodeContents(node);
            found.push({
                text: node.data.trim(),
                ...box(svgText ? element : range),
                panel: element.closest(".panel")?.classList[1] ?? null,
                upward,
                size,
            });
        }
        return found;
    }

    // What the page is, before and after its script: its head, where its
    // content stands, what it shows, and what screen readers get.
    function shown() {
        const output = byId("output"),
            errors = byId("errors"),
            rows = byId("rows"),
            version = byId("version");
        const footer = version?.closest("footer") ?? null,
            licence = byId("licence");
        const { caption, figure, plots, rendered, plot } = thePlot();
        const main = document.querySelector("main");
        const cells = (row) =>
            Array.from(row.cells, (cell) => ({
                tag: cell.tagName.toLowerCase(),
                scope: cell.getAttribute("scope"),
                text: cell.textContent,
            }));
        const head = Array.from(document.head.children);
        const firstCode = head.findIndex((element) => /^(style|script)$/i.test(element.tagName));
        const before = (element) => element && (firstCode < 0 || head.indexOf(element) < firstCode);
        const policy = document.querySelector('meta[http-equiv="Content-Security-Policy" i]');
        const description = document.querySelector('meta[name="description"]');
        return {
            scheme: matchMedia("(prefers-color-scheme: dark)").matches ? "dark" : "light",
            head: {
                policy: policy?.content ?? null,
                policyFirst: !!before(policy),
                policyInHead: !!policy && policy.parentElement === document.head,
                description: description?.content ?? null,
                icons: Array.from(document.querySelectorAll('link[rel~="icon" i]'), (link) =>
                    link.getAttribute("href"),
                ),
            },
            main: main && {
                count: document.querySelectorAll("main").length,
                inBody: main.parentElement === body,
                holds: Object.fromEntries(
                    ["h1", "p", "#output", "#errors", "#rows", "figure"].map((selector) => [
                        selector,
                        !!document.querySelector(selector) && !!main.querySelector(selector),
                    ]),
                ),
                footerAfter:
                    !!footer &&
                    footer.parentElement === body &&
                    !!(main.compareDocumentPosition(footer) & Node.DOCUMENT_POSITION_FOLLOWING),
            },
            noscripts: document.querySelectorAll("noscript").length,
            // What its elements would load from outside the page: not data:
            // URLs, nor the page itself (its fragments), nor where a link leads.
            outside: Array.from(document.querySelectorAll("[src], [href], [srcset], [poster], [data], [action]"))
                .filter((element) => !element.matches("a, area"))
                .flatMap((element) =>
                    ["src", "href", "srcset", "poster", "data", "action"]
                        .filter((attribute) => element.hasAttribute(attribute))
                        .map((attribute) => [name(element), attribute, element.getAttribute(attribute)]),
                )
                .filter(([, , value]) => {
                    const url = new URL(value.trim().split(/\s+/)[0], location.href);
                    return url.protocol !== "data:" && url.href.split("#")[0] !== location.href.split("#")[0];
                })
                .map(([element, attribute, value]) => `${element} ${attribute}="${value}"`),
            table: output?.textContent ?? null,
            tableVisible: output ? visible(output) : false,
            outputHiddenFromReaders: output ? ariaHidden(output) : null,
            errors: errors?.textContent ?? null,
            rows: rows && {
                tag: rows.tagName.toLowerCase(),
                rendered: visible(rows),
                hidden: (() => {
                    const edge = rows.getBoundingClientRect();
                    return (edge.width <= 1 && edge.height <= 1) || clipsWhole(style(rows));
                })(),
                hiddenFromReaders: ariaHidden(rows),
                caption: rows.caption?.textContent ?? null,
                head: rows.tHead ? Array.from(rows.tHead.rows, cells) : null,
                body: Array.from(rows.tBodies ?? [], (part) => Array.from(part.rows, cells)).flat(),
            },
            figure: caption && {
                captionTag: caption.tagName.toLowerCase(),
                inFigure: !!figure,
                labelledBy: figure?.getAttribute("aria-labelledby") ?? null,
                plots: plots.length,
                rendered: rendered.length,
                plot: plot && {
                    role: plot.getAttribute("role"),
                    title: plot.getAttribute("aria-label") ?? plot.querySelector(":scope > title")?.textContent ?? null,
                    hiddenFromReaders: ariaHidden(plot),
                },
                caption: text(caption),
            },
            footer: version && { tag: (footer ?? version).tagName.toLowerCase(), text: text(version) },
            // The licence: where it stands, what its summary says, and its text.
            licence: licence && {
                tag: licence.tagName.toLowerCase(),
                inFooter: !!footer?.contains(licence),
                summary: text(licence.querySelector("summary") ?? licence),
                text: Array.from(licence.childNodes)
                    .filter((node) => node.nodeName !== "SUMMARY")
                    .map((node) => node.textContent)
                    .join(" ")
                    .replace(/\s+/g, " ")
                    .trim(),
            },
        };
    }

    // The plot and the table as they are laid out, in the viewport's pixels:
    // the plot's texts (wordsOf), its box, what it draws (the box of its
    // panels) and each panel's points, line, grid, ticks and other lines (its
    // axis, its line at 0); the table's box, its text's extent and the left
    // edge of each row's labels.
    function layout() {
        const { caption, plot } = thePlot();
        // A point of an SVG element's own coordinates, on screen.
        const onScreen = (element, x, y) => {
            const point = new DOMPoint(x, y).matrixTransform(element.getScreenCTM());
            return [point.x, point.y];
        };
        const number = (element, attribute) => Number(element.getAttribute(attribute));
        const panel = (quantity) => {
            const all = (selector) => (plot ? Array.from(plot.querySelectorAll(`.panel.${quantity} ${selector}`)) : []);
            const line = all("polyline")[0];
            // A point: a circle by its centre, a stroke of no length by where it starts.
            const at = (point) => {
                if (point.tagName === "circle") return onScreen(point, number(point, "cx"), number(point, "cy"));
                const start = point.getPointAtLength(0);
                return onScreen(point, start.x, start.y);
            };
            return {
                points: all(".point").map(at),
                line: line ? Array.from(line.points, (point) => onScreen(line, point.x, point.y)) : [],
                grid: all("line.grid").map((grid) => [
                    number(grid, "data-value"),
                    onScreen(grid, number(grid, "x1"), number(grid, "y1"))[1],
                ]),
                ticks: all("line.tick").map((tick) => [
                    number(tick, "data-time"),
                    onScreen(tick, number(tick, "x1"), number(tick, "y1"))[0],
                ]),
                lines: all("line:not(.grid):not(.tick):not(.point)").map((other) => ({
                    name: name(other).replace(/^line#[^.]*/, "line"),
                    from: onScreen(other, number(other, "x1"), number(other, "y1")),
                    to: onScreen(other, number(other, "x2"), number(other, "y2")),
                })),
            };
        };
        const texts = wordsOf(plot);
        const panels = plot ? Array.from(plot.querySelectorAll(".panel"), box) : [];
        const drawn = panels.length
            ? {
                  left: Math.min(...panels.map((one) => one.left)),
                  right: Math.max(...panels.map((one) => one.right)),
                  top: Math.min(...panels.map((one) => one.top)),
                  bottom: Math.max(...panels.map((one) => one.bottom)),
              }
            : null;

        const output = byId("output");
        let table = null;
        if (output) {
            const css = style(output),
                range = document.createRange();
            const labels = [];
            let lastRow = null;
            const walker = document.createTreeWalker(output, NodeFilter.SHOW_TEXT);
            for (let node; (node = walker.nextNode());) {
                for (const match of node.data.matchAll(/(cas:)[^\t\n]*\t (x:)[^\t\n]*\t (v:)/dg)) {
                    labels.push(
                        match.indices.slice(1).map(([start, end]) => {
                            range.setStart(node, start);
                            range.setEnd(node, end);
                            const label = range.getBoundingClientRect();
                            lastRow = label.bottom;
                            return label.left;
                        }),
                    );
                }
            }
            range.selectNodeContents(output);
            const lines = Array.from(range.getClientRects()).filter((line) => line.width > 0);
            table = {
                labels,
                lastRow,
                ...box(output),
                textWidth: lines.length
                    ? Math.max(...lines.map((line) => line.right)) - Math.min(...lines.map((line) => line.left))
                    : 0,
                contentWidth: output.clientWidth - parseFloat(css.paddingLeft) - parseFloat(css.paddingRight),
                contentBottom:
                    output.getBoundingClientRect().top +
                    output.clientTop +
                    output.clientHeight -
                    parseFloat(css.paddingBottom),
                scrolls: output.scrollWidth > output.clientWidth,
                lineHeight: parseFloat(css.lineHeight) || 1.2 * parseFloat(css.fontSize),
            };
        }
        return {
            viewportWidth: root.clientWidth,
            documentWidth: root.scrollWidth,
            caption: caption ? parseFloat(style(caption).fontSize) : null,
            plot: plot ? { name: name(plot), ...box(plot) } : null,
            drawn,
            texts,
            height: panel("height"),
            velocity: panel("velocity"),
            table,
        };
    }

    // What each word and each mark of the plot looks like, from the styles as
    // laid out: its colour and the colour under it, as [r, g, b, alpha] in
    // sRGB, its size on screen (a word's font size, a line's width, a point's
    // diameter), for a word what lies over it, and for a mark its box; and the
    // canvas, the colour that the page paints wherever none of its elements
    // has a background. The colour under a thing is what the page paints
    // there: the backgrounds of the elements it lies in, over the canvas.
    // Words clipped away whole (the data table for screen readers) and
    // elements not rendered are left out; so is the plot's grid, a faint
    // guide whose values its labels give.
    function looks() {
        const { plot } = thePlot();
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
        const over = ([r, g, b, a], [r0, g0, b0]) => [
            r * a + r0 * (1 - a),
            g * a + g0 * (1 - a),
            b * a + b0 * (1 - a),
            1,
        ];

        // The canvas: the root's background, or the body's carried up to it,
        // over the browser's own background for the page's colour scheme.
        const probe = document.createElement("meta");
        probe.style.color = "Canvas";
        document.head.append(probe);
        const browserCanvas = rgba(style(probe).color);
        probe.remove();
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
        const place = (element) => {
            const panel = plot && element.closest(".panel");
            return panel && plot.contains(panel)
                ? `the ${panel.classList[1]} panel's `
                : plot?.contains(element)
                  ? "the plot's "
                  : "";
        };
        // Clipped away whole: by what holds it, where that clips what
        // overflows it, or shows nothing of itself.
        const clipsOverflow = (css) =>
            [css.overflowX, css.overflowY].map((overflow) => /^(hidden|clip)$/.test(overflow));
        const clippedAway = (element, rect) => {
            let left = rect;
            for (let at = element; at && at !== root && left; at = at.parentElement) {
                const css = style(at);
                if (clipsWhole(css)) return true;
                if (at !== element) left = cut(left, at.getBoundingClientRect(), clipsOverflow(css));
            }
            return !left;
        };
        // The parts of an element's lines of words that show within the boxes
        // they scroll in, in the document's coordinates.
        const scrolls = (css) => [css.overflowX !== "visible", css.overflowY !== "visible"];
        const shownLines = (element, lines) =>
            lines.flatMap((line) => {
                let left = line;
                for (let at = element.parentElement; at && at !== body && at !== root && left; at = at.parentElement) {
                    left = cut(left, at.getBoundingClientRect(), scrolls(style(at)));
                }
                return left
                    ? [
                          {
                              left: left.left + scrollX,
                              top: left.top + scrollY,
                              right: left.right + scrollX,
                              bottom: left.bottom + scrollY,
                          },
                      ]
                    : [];
            });
        // What lies over the middle of a line, scrolled into view, if it is
        // not the element or what holds it, as a pointer would find it.
        const [scrolledX, scrolledY] = [scrollX, scrollY];
        const pointedAt = (element, lines) => {
            for (const line of lines) {
                scrollTo(scrolledX, line.top - 50);
                const found = document.elementFromPoint(
                    (line.left + line.right) / 2 - scrollX,
                    (line.top + line.bottom) / 2 - scrollY,
                );
                if (found && !element.contains(found) && !found.contains(element)) return place(found) + name(found);
            }
            return null;
        };

        // Each element that holds words, once, with its first words.
        const words = [];
        const seen = new Set(),
            range = document.createRange();
        const walker = document.createTreeWalker(body, NodeFilter.SHOW_TEXT);
        for (let node; (node = walker.nextNode());) {
            const element = node.parentElement;
            if (
                !node.data.trim() ||
                seen.has(element) ||
                element.closest("script, style, noscript, template, title, desc") ||
                !visible(element)
            )
                continue;
            const svgText = element instanceof SVGElement;
            range.selectNodeContents(node);
            const rect = (svgText ? element : range).getBoundingClientRect();
            if (clippedAway(element, rect)) continue;
            seen.add(element);
            const css = style(element);
            const colour = rgba(svgText ? css.fill : css.color);
            colour[3] *= opacity(element) * (svgText ? parseFloat(css.fillOpacity) : 1);
            const lines = shownLines(
                element,
                svgText
                    ? [rect]
                    : Array.from(element.childNodes)
                          .filter((child) => child.nodeType === Node.TEXT_NODE)
                          .flatMap((child) => {
                              range.selectNodeContents(child);
                              return Array.from(range.getClientRects());
                          }),
            );
            words.push({
                element: place(element) + name(element),
                text: text(element),
                size: parseFloat(css.fontSize) * scaleOf(element),
                colour,
                background: under(element),
                over: [],
                node: element,
                lines,
            });
        }
        // Over a word outside the plot: another word, the plot, or what a pointer finds there.
        const plotBox = plot && shownLines(plot, [plot.getBoundingClientRect()]);
        for (const word of words.filter((one) => !plot?.contains(one.node))) {
            const apart = (other) => !word.node.contains(other.node) && !other.node.contains(word.node);
            word.over.push(
                ...words
                    .filter(
                        (other) =>
                            other !== word &&
                            apart(other) &&
                            word.lines.some((line) => other.lines.some((o) => overlap(line, o))),
                    )
                    .map((other) => `${other.element} "${other.text.slice(0, 20)}"`),
            );
            if (plotBox?.length && word.lines.some((line) => overlap(line, plotBox[0])))
                word.over.push(`the plot, ${name(plot)}`);
            const pointed = word.over.length ? null : pointedAt(word.node, word.lines);
            if (pointed) word.over.push(pointed);
        }
        scrollTo(scrolledX, scrolledY);

        // Each mark of the plot: a line is seen by its stroke, a point by its
        // fill or, without one, its stroke. A stroke of no length has, as its
        // box, where it stands, as a circle has its geometry's: engines bound
        // its stroke each in its own way.
        const where = (element) => {
            const { x, y } = element.getPointAtLength(0).matrixTransform(element.getScreenCTM());
            return { left: x, top: y, right: x, bottom: y };
        };
        const marks = plot
            ? Array.from(
                  plot.querySelectorAll(":is(line, polyline, polygon, path, circle, ellipse, rect):not(.grid)"),
                  (element) => {
                      const css = style(element),
                          scale = scaleOf(element);
                      const fill = rgba(css.fill),
                          stroke = rgba(css.stroke);
                      const filled =
                          !/^(line|polyline)$/.test(element.tagName) && fill[3] * parseFloat(css.fillOpacity) > 0;
                      const colour = filled ? fill : stroke;
                      colour[3] *= opacity(element) * parseFloat(filled ? css.fillOpacity : css.strokeOpacity);
                      // A stroke that keeps its width however its plot stretches
                      // is as wide on screen as the style says; any other, as
                      // wide as its plot's narrower scale makes it.
                      const matrix = element.getScreenCTM();
                      const stretch =
                          css.vectorEffect === "non-scaling-stroke"
                              ? 1
                              : Math.min(Math.hypot(matrix.a, matrix.b), Math.hypot(matrix.c, matrix.d));
                      const strokeWidth = css.stroke === "none" ? 0 : parseFloat(css.strokeWidth) * stretch;
                      // A point: a circle, or a stroke of no length, which shows as
                      // a dot as wide as the stroke only with round or square ends.
                      const dot = element.tagName === "circle" || element.classList.contains("point");
                      const size =
                          element.tagName === "circle"
                              ? 2 * element.r.baseVal.value * scale + strokeWidth
                              : dot && css.strokeLinecap === "butt"
                                ? 0
                                : strokeWidth;
                      return {
                          element: place(element) + name(element),
                          point: dot,
                          shown: visible(element),
                          colour,
                          size,
                          background: under(element),
                          box: dot && element.tagName !== "circle" ? where(element) : box(element),
                      };
                  },
              )
            : [];
        const main = document.querySelector("main");
        return {
            words: words.map(({ node, lines, ...word }) => word),
            marks,
            canvas: canvasColour,
            underContent: under(main ?? body),
        };
    }

    // How the table's rows and the plot fit the width that `doc` is laid out
    // at: the table's box (the inner edges of its border, whether it scrolls
    // sideways) and each row's extent and lines; how many plots the figure
    // renders, the first one's box, width and words (wordsOf), its figure's
    // width and the caption's font size; and how far the page's content
    // reaches to the right, against the width left for it. `room` is that
    // width, where the root's border stands for a scrollbar (sweep).
    function fit(doc = document, room = doc.documentElement.clientWidth) {
        const view = doc.defaultView,
            output = doc.getElementById("output");
        let table = null;
        if (output) {
            const css = view.getComputedStyle(output),
                edge = output.getBoundingClientRect(),
                range = doc.createRange();
            const rows = [];
            for (const node of Array.from(output.childNodes).filter((child) => child.nodeType === Node.TEXT_NODE)) {
                for (const row of node.data.matchAll(/ cas:[^\n]*/g)) {
                    range.setStart(node, row.index);
                    range.setEnd(node, row.index + row[0].length);
                    const rects = Array.from(range.getClientRects()).filter((rect) => rect.width > 0);
                    rows.push({
                        text: row[0],
                        left: Math.min(...rects.map((rect) => rect.left)),
                        right: Math.max(...rects.map((rect) => rect.right)),
                        lines: new Set(rects.map((rect) => Math.round(rect.top))).size,
                    });
                }
            }
            table = {
                left: edge.left + parseFloat(css.borderLeftWidth),
                right: edge.right - parseFloat(css.borderRightWidth),
                scrolls: output.scrollWidth > output.clientWidth,
                scrollWidth: output.scrollWidth,
                clientWidth: output.clientWidth,
                rows,
            };
        }
        const caption = doc.getElementById("plot-caption"),
            figure = caption?.closest("figure");
        const rendered = imagesOf(figure).filter(
            (plot) => plot.getClientRects().length > 0 && plot.checkVisibility({ visibilityProperty: true }),
        );
        const body = doc.body;
        return {
            table,
            room,
            reach: body.getBoundingClientRect().left + body.scrollWidth,
            plot: figure && {
                rendered: rendered.length,
                width: rendered[0]?.getBoundingClientRect().width ?? 0,
                figure: figure.clientWidth,
                box: rendered[0] ? box(rendered[0]) : null,
                caption: caption ? parseFloat(view.getComputedStyle(caption).fontSize) : null,
                texts: wordsOf(rendered[0]).map(({ text, left, top, right, bottom, size }) => ({
                    text,
                    left,
                    top,
                    right,
                    bottom,
                    size,
                })),
            },
        };
    }

    // The page (`html`, as a string) in a frame of this document, which is
    // the document's own origin, so that it can be laid out at any width
    // without a round trip to the browser for each (sweep); resolves once it
    // has loaded.
    let framed = null;
    function frame(html) {
        return new Promise((resolve) => {
            framed = document.createElement("iframe");
            framed.style.cssText = "display: block; border: 0; width: 1280px; height: 900px";
            framed.title = "the page";
            framed.addEventListener("load", () => resolve(true), { once: true });
            framed.srcdoc = html;
            body.append(framed);
        });
    }
    // fit() at each width from `from` to `to` px, one px apart, of the frame,
    // whose own scrollbar never shows: with `scrollbar` px of the root's
    // border in its place, which takes from the layout what a classic
    // scrollbar takes, while the page's media queries see the whole width.
    function sweep(from, to, scrollbar) {
        const doc = framed.contentDocument,
            root = doc.documentElement;
        root.style.scrollbarWidth = "none";
        root.style.borderRight = scrollbar ? `${scrollbar}px solid transparent` : "";
        const found = [];
        for (let width = from; width <= to; ++width) {
            framed.style.width = `${width}px`;
            found.push({ width, viewport: root.clientWidth, ...fit(doc, root.clientWidth - scrollbar) });
        }
        return JSON.parse(JSON.stringify(found));
    }

    // The width that the page is laid out at (its window's, or its frame's),
    // the viewport's within it, and the document's, wider where the reader
    // must scroll sideways.
    const width = () => ({ laidOut: innerWidth, viewport: root.clientWidth, document: root.scrollWidth });

    // Everything the checks at one width need, or the parts named. As
    // JSON, because WebDriver BiDi hands an object that is answered twice
    // (a colour shared by two words) over only once.
    const answers = { shown, layout, looks, fit, width };
    const snapshot = (parts = Object.keys(answers)) =>
        JSON.parse(JSON.stringify(Object.fromEntries(parts.map((part) => [part, answers[part]()]))));
    // The same, once the page has been laid out anew: after the next frame.
    const settled = (parts) =>
        new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => resolve(snapshot(parts)))));

    // The page's Content-Security-Policy at work: an outside script and an
    // image from another origin, added to the page now, and what the policy
    // refused of them (its securitypolicyviolation events), once both have
    // been refused, or have loaded or failed and `seconds` have gone by
    // without their events.
    function refused(seconds) {
        const events = [];
        const record = (event) =>
            events.push({
                blockedURI: event.blockedURI,
                violatedDirective: event.violatedDirective,
                effectiveDirective: event.effectiveDirective,
            });
        document.addEventListener("securitypolicyviolation", record);
        const tries = [
            ["script", "http://scripts.example/added-on-purpose.js"],
            ["img", "http://images.example/added-on-purpose.png"],
        ];
        return Promise.all(
            tries.map(
                ([tag, url]) =>
                    new Promise((resolve) => {
                        const element = document.createElement(tag);
                        element.addEventListener("load", () => resolve(`${tag} loaded`));
                        element.addEventListener("error", () => resolve(`${tag} failed`));
                        element.src = url;
                        (tag === "script" ? document.head : body).append(element);
                    }),
            ),
        ).then(
            (outcomes) =>
                new Promise((resolve) => {
                    // The events are queued as a task: wait for them, within the limit.
                    const started = Date.now();
                    const done = () => {
                        if (events.length < tries.length && Date.now() - started < seconds * 1000)
                            return setTimeout(done, 50);
                        document.removeEventListener("securitypolicyviolation", record);
                        resolve({ tried: tries.map(([, url]) => url), outcomes, events });
                    };
                    done();
                }),
        );
    }

    // axe-core's judgement of the page, where check_page.js has injected it:
    // each violation and each result it cannot decide, by rule and elements.
    async function accessibilityRules(tags) {
        const results = await window.axe.run(document, {
            runOnly: { type: "tag", values: tags },
            resultTypes: ["violations", "incomplete"],
        });
        const summary = (rule) => ({
            id: rule.id,
            help: rule.help,
            impact: rule.impact,
            nodes: rule.nodes.map((node) => ({ target: node.target.join(" "), summary: node.failureSummary ?? "" })),
        });
        return {
            version: window.axe.version,
            violations: results.violations.map(summary),
            incomplete: results.incomplete.map(summary),
        };
    }

    window.__vrhTests = { snapshot, settled, refused, accessibilityRules, frame, sweep };
})();
