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

    // Coordinates to a hundredth of a unit: the same markup from every run.
    function number(value) {
        return String(Math.round(value * 100) / 100);
    }

    // A mark of the data's svg, which keeps its stroke's width however far
    // the svg stretches: as an attribute, which HTML checkers know, where
    // their CSS does not know the property yet.
    function mark(name, attributes) {
        attributes["vector-effect"] = "non-scaling-stroke";
        return element(name, attributes);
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

    // Evenly spaced slots, each holding one word or none: as the axes' values
    // are evenly spaced from one end of the data to the other, the page's
    // style puts each word on its grid line or tick by the slot's place alone.
    function slots(name, words) {
        return (
            '<span class="' +
            name +
            '">' +
            words
                .map(function (word) {
                    return "<span>" + (word === "" ? "" : "<span>" + word + "</span>") + "</span>";
                })
                .join("") +
            "</span>"
        );
    }

    // The plot, drawn once for every width: each panel's data in an svg that
    // stretches with its box (the page's style sizes it), in coordinates from
    // 0 to 1000 each way, whose lines and points keep their width as it
    // stretches; the words around it are the page's own text, in slots that
    // the style places. Each axis runs from one value of its labels to
    // another, so that the labels fall evenly, and holds at most `most`
    // steps: as few as a narrow screen has room for, whatever the rows. The
    // classes and data attributes are what the page's style and its tests
    // (tests/web/in_page.js) read.
    function plot(data) {
        var most = 8,
            size = 1000;
        var end = data[data.length - 1].t || 1;
        var times = ticks(0, end, step(end, most));
        var last = times[times.length - 1];
        var x = function (t) {
            return (size * t) / last;
        };
        var panels = [
            { key: "x", quantity: "height", label: "height (m)", zero: "ground" },
            { key: "v", quantity: "velocity", label: "velocity (m/s)", zero: "axis" },
        ];
        var inside = panels
            .map(function (panel) {
                var values = data.map(function (row) {
                    return row[panel.key];
                });
                var low = Math.min(0, Math.min.apply(null, values)),
                    high = Math.max(0, Math.max.apply(null, values));
                var marks = ticks(low, high, step(high - low, 5));
                low = marks[0];
                high = marks[marks.length - 1];
                var y = function (value) {
                    return (size * (high - value)) / (high - low);
                };
                // Each grid line and tick carries the value it stands for.
                var drawn =
                    marks
                        .map(function (value) {
                            return mark("line", {
                                class: "grid",
                                "data-value": value,
                                x1: 0,
                                x2: size,
                                y1: y(value),
                                y2: y(value),
                            });
                        })
                        .join("") +
                    times
                        .map(function (t) {
                            return mark("line", {
                                class: "axis tick",
                                "data-time": t,
                                x1: x(t),
                                x2: x(t),
                                // Below the data, a fortieth of its height, which the style gives.
                                y1: size,
                                y2: size * 1.025,
                            });
                        })
                        .join("") +
                    mark("line", { class: "axis", x1: 0, x2: 0, y1: 0, y2: size }) +
                    mark("line", { class: panel.zero, x1: 0, x2: size, y1: y(0), y2: y(0) }) +
                    mark("polyline", {
                        class: panel.quantity,
                        points: data
                            .map(function (row) {
                                return number(x(row.t)) + "," + number(y(row[panel.key]));
                            })
                            .join(" "),
                    }) +
                    data
                        .map(function (row) {
                            return mark("path", {
                                class: panel.quantity + " point",
                                d: "M" + number(x(row.t)) + " " + number(y(row[panel.key])) + "h0",
                            });
                        })
                        .join("");
                var downward = marks.slice().reverse();
                return (
                    '<div class="panel ' +
                    panel.quantity +
                    '">' +
                    '<span class="quantity">' +
                    panel.label +
                    "</span>" +
                    slots("values", downward) +
                    element(
                        "svg",
                        { class: "data", viewBox: "0 0 " + size + " " + size, preserveAspectRatio: "none" },
                        drawn,
                    ) +
                    (panel.zero === "ground"
                        ? slots(
                              "zero",
                              downward.map(function (value) {
                                  return value === 0 ? "ground" : "";
                              }),
                          )
                        : "") +
                    slots("times", times) +
                    "</div>"
                );
            })
            .join("");
        return (
            '<div class="plot" role="img" aria-label="Height and velocity over time, from the rows of the table">' +
            inside +
            '<span class="time">time (s)</span></div>'
        );
    }

    return { rows: rows, output: output, table: table, plot: plot };
})();
