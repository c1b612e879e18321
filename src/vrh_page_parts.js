// The parts of the page made from what vrh printed, as markup: the table as
// printed, the data table for screen readers and the plot. The build makes
// them from its own run of vrh (cmake/fill_page.js, under Node.js, where there
// is no DOM); the page makes them again from the run in the browser. One
// code for both, so that what a reader gets does not hang on which made it.
/* exported vrhParts */
var vrhParts = (function () {
    "use strict";

    // Each row that vrh printed: " cas:<t>\t x: <x>\t v: <v>", as printed and as numbers.
    function rows(text) {
        var found = [];
        var row = /^ cas:(\S+)\t x: (\S+)\t v: (\S+)$/gm;
        for (var match; (match = row.exec(text));) {
            found.push({ printed: match.slice(1), t: Number(match[1]), x: Number(match[2]), v: Number(match[3]) });
        }
        return found;
    }

    function escaped(text) {
        return text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");
    }

    // What goes into the <pre>: the text byte for byte, and the empty lines
    // that end it in a span of their own, which the page does not show: they
    // would only draw an empty strip under the last row. A line end first in a
    // <pre> is dropped by the HTML parser, so one more stands before it.
    function output(text) {
        var shown = text.replace(/\n\n+$/, "\n");
        return (
            (text.charAt(0) === "\n" ? "\n" : "") +
            escaped(shown) +
            '<span class="trailing">' +
            text.slice(shown.length) +
            "</span>"
        );
    }

    // The rows of the data table's body, each number as printed.
    function table(data) {
        return data
            .map(function (row) {
                return (
                    "<tr>" +
                    row.printed
                        .map(function (number) {
                            return "<td>" + escaped(number) + "</td>";
                        })
                        .join("") +
                    "</tr>"
                );
            })
            .join("\n");
    }

    // A step of 1, 2, 2.5 or 5 times a power of ten that cuts the span into at most `most` parts.
    function step(span, most) {
        var power = Math.pow(10, Math.floor(Math.log10(span / most)));
        var multiples = [1, 2, 2.5, 5, 10];
        for (var i = 0; i < multiples.length; ++i) {
            if (span / (multiples[i] * power) <= most) return multiples[i] * power;
        }
        return 10 * power;
    }

    // The values from the multiple of `by` at or below `low` to the one at or above `high`.
    function ticks(low, high, by) {
        var values = [];
        for (var value = Math.floor(low / by) * by; value < high + by - by / 1e6; value += by) {
            values.push((Math.round((value / by) * 1e6) / 1e6) * by);
        }
        return values;
    }

    // Coordinates to a hundredth of a pixel: the same markup from every run.
    function number(value) {
        return String(Math.round(value * 100) / 100);
    }

    function element(name, attributes, text) {
        var markup = "<" + name;
        for (var key in attributes) {
            markup +=
                " " +
                key +
                '="' +
                (typeof attributes[key] === "number" ? number(attributes[key]) : attributes[key]) +
                '"';
        }
        return markup + (text === undefined ? "/>" : ">" + text + "</" + name + ">");
    }

    // The plot as an <svg> of id `id`, `width` px wide with words of `font` px,
    // each as wide as 0.6 em a character at most: the margins make room for the
    // widest word, and the steps of the axes keep their labels apart. Its height
    // is a multiple of `font` alone, whatever its width: a plot drawn anew at
    // another width moves nothing below it.
    function plot(data, width, font, id) {
        var em = function (count) {
            return count * font;
        };
        var wide = function (text) {
            return em(0.6 * String(text).length);
        };
        var last = data[data.length - 1].t || 1;
        var panels = [
            {
                key: "x",
                quantity: "height",
                label: "height (m)",
                height: em(11.8),
                zeroClass: "ground",
                zeroLabel: "ground",
            },
            {
                key: "v",
                quantity: "velocity",
                label: "velocity (m/s)",
                height: em(11.1),
                zeroClass: "axis",
                zeroLabel: "",
            },
        ];
        panels.forEach(function (panel) {
            var values = data.map(function (row) {
                return row[panel.key];
            });
            var low = Math.min(0, Math.min.apply(null, values)),
                high = Math.max(0, Math.max.apply(null, values));
            panel.values = ticks(low, high, step(high - low, Math.max(2, Math.floor(panel.height / em(2)))));
        });
        var labelsWide = Math.max.apply(
            null,
            panels.map(function (panel) {
                return Math.max.apply(null, panel.values.map(wide));
            }),
        );
        var left = em(1.2) + em(0.6) + labelsWide + em(0.75),
            right = width - em(1);
        var x = function (t) {
            return left + ((right - left) * t) / last;
        };
        // As many steps of time as leave a word's width between two labels.
        var times;
        for (var most = Math.min(8, Math.max(1, Math.floor((right - left) / em(1)))); most >= 1; --most) {
            times = ticks(0, last, step(last, most)).filter(function (t) {
                return t <= last;
            });
            var apart = x(times[1] === undefined ? last : times[1]) - x(times[0]);
            if (times.length < 2 || apart >= Math.max.apply(null, times.map(wide)) + em(1)) break;
        }

        var inside = "<title>Height and velocity over time, from the rows of the table</title>";
        var top = em(0.75),
            tick = em(0.28);
        panels.forEach(function (panel) {
            var bottom = top + panel.height,
                low = panel.values[0],
                high = panel.values[panel.values.length - 1];
            var y = function (value) {
                return bottom - (panel.height * (value - low)) / (high - low);
            };
            inside += '<g class="panel ' + panel.quantity + '">';
            // Each grid line and tick carries the value it stands for.
            panel.values.forEach(function (value) {
                inside +=
                    element("line", {
                        class: "grid",
                        "data-value": value,
                        x1: left,
                        x2: right,
                        y1: y(value),
                        y2: y(value),
                    }) +
                    element("text", { x: left - em(0.75), y: y(value), dy: "0.35em", "text-anchor": "end" }, value);
            });
            times.forEach(function (t) {
                inside +=
                    element("line", {
                        class: "axis tick",
                        "data-time": t,
                        x1: x(t),
                        x2: x(t),
                        y1: bottom,
                        y2: bottom + tick,
                    }) + element("text", { x: x(t), y: bottom + em(0.42), dy: "0.9em", "text-anchor": "middle" }, t);
            });
            inside +=
                element("line", { class: "axis", x1: left, x2: left, y1: top, y2: bottom }) +
                element("line", { class: panel.zeroClass, x1: left, x2: right, y1: y(0), y2: y(0) });
            if (panel.zeroLabel) {
                inside += element(
                    "text",
                    { class: "ground-label", x: left + em(0.4), y: y(0) - em(0.4) },
                    panel.zeroLabel,
                );
            }
            // A little in from the edge, where some engines' glyphs reach past 1 em.
            var middle = top + panel.height / 2,
                inset = em(0.2);
            inside +=
                element(
                    "text",
                    {
                        x: inset,
                        y: middle,
                        dy: "1em",
                        "text-anchor": "middle",
                        transform: "rotate(-90 " + number(inset) + " " + number(middle) + ")",
                    },
                    panel.label,
                ) +
                element("polyline", {
                    class: panel.quantity,
                    points: data
                        .map(function (row) {
                            return number(x(row.t)) + "," + number(y(row[panel.key]));
                        })
                        .join(" "),
                });
            data.forEach(function (row) {
                inside += element("circle", {
                    class: panel.quantity + " point",
                    cx: x(row.t),
                    cy: y(row[panel.key]),
                    r: em(0.28),
                });
            });
            inside += "</g>";
            top = bottom + em(0.42) + em(1.5) + em(1.25); // the time labels, then a gap
        });
        var height = top - em(1.25) + em(1.75);
        inside += element("text", { x: (left + right) / 2, y: height - em(0.5), "text-anchor": "middle" }, "time (s)");
        return element(
            "svg",
            {
                id: id,
                role: "img",
                viewBox: "0 0 " + number(width) + " " + number(height),
                width: width,
                height: height,
                "font-size": font,
            },
            inside,
        );
    }

    return { rows: rows, output: output, table: table, plot: plot };
})();
