// What a browser printed, read from its PDF: how many sheets, and each run of
// words it put on them, with its colour and size, as a reader of the paper
// sees them. Enough of PDF for what Chromium (Skia) and Firefox (cairo) write:
// objects, also those packed in object streams, streams deflated or not, and
// the page's content: its text and the graphics state that colours it.
//
//   const { pages, words } = require("./pdf").read(<PDF bytes>);
//   // words: [{ text, colour: [r, g, b] of 0 to 255, size: in pt }]
"use strict";
const zlib = require("zlib");

// Every object of the file, by number: its dictionary's text and its stream.
function objects(pdf) {
    const raw = pdf.toString("latin1"),
        found = new Map();
    const starts = Array.from(raw.matchAll(/(?<![\d.])(\d+)\s+\d+\s+obj\b/g));
    starts.forEach((start, i) => {
        const from = start.index + start[0].length;
        const body = raw.slice(from, i + 1 < starts.length ? starts[i + 1].index : raw.length);
        const opens = /\bstream\r?\n/.exec(body);
        let dict = body.slice(0, body.indexOf("endobj") < 0 ? body.length : body.indexOf("endobj")),
            stream = null;
        if (opens && !/\bendobj\b/.test(body.slice(0, opens.index))) {
            dict = body.slice(0, opens.index);
            const data = pdf.subarray(from + opens.index + opens[0].length, from + body.lastIndexOf("endstream"));
            try {
                stream = /\/FlateDecode/.test(dict) ? zlib.inflateSync(data) : data;
            } catch {
                stream = data;
            }
        }
        found.set(Number(start[1]), { dict, stream });
    });
    for (const { dict, stream } of [...found.values()]) {
        if (!/\/Type\s*\/ObjStm\b/.test(dict) || !stream) continue;
        const text = stream.toString("latin1"),
            first = Number(/\/First\s+(\d+)/.exec(dict)[1]);
        const pairs = text.slice(0, first).trim().split(/\s+/).map(Number);
        for (let i = 0; i < pairs.length; i += 2) {
            const end = i + 3 < pairs.length ? first + pairs[i + 3] : text.length;
            found.set(pairs[i], { dict: text.slice(first + pairs[i + 1], end), stream: null });
        }
    }
    return found;
}

// A content stream's or a CMap's tokens: numbers, names, strings (as their
// bytes), arrays, and operators; dictionaries are skipped whole.
function tokens(text) {
    const list = [];
    for (let at = 0; at < text.length;) {
        const c = text[at];
        if (/\s/.test(c)) {
            ++at;
        } else if (c === "%") {
            at = text.indexOf("\n", at) < 0 ? text.length : text.indexOf("\n", at);
        } else if (c === "(") {
            const bytes = [];
            let depth = 0;
            for (++at; at < text.length; ++at) {
                const d = text[at];
                if (d === "\\") {
                    const next = text[++at],
                        escapes = { n: 10, r: 13, t: 9, b: 8, f: 12 };
                    if (/[0-7]/.test(next)) {
                        const octal = /^[0-7]{1,3}/.exec(text.slice(at))[0];
                        bytes.push(parseInt(octal, 8) & 255);
                        at += octal.length - 1;
                    } else if (next in escapes) {
                        bytes.push(escapes[next]);
                    } else if (next !== "\n" && next !== "\r") {
                        bytes.push(next.charCodeAt(0));
                    }
                } else if (d === "(") {
                    ++depth;
                    bytes.push(40);
                } else if (d === ")") {
                    if (depth-- === 0) break;
                    bytes.push(41);
                } else {
                    bytes.push(d.charCodeAt(0));
                }
            }
            ++at;
            list.push({ bytes });
        } else if (text.startsWith("<<", at)) {
            let depth = 0;
            do {
                if (text.startsWith("<<", at)) (++depth, (at += 2));
                else if (text.startsWith(">>", at)) (--depth, (at += 2));
                else ++at;
            } while (depth > 0 && at < text.length);
        } else if (c === "<") {
            const end = text.indexOf(">", at);
            const hex = text.slice(at + 1, end).replace(/\s+/g, "");
            const pairs = (hex.length % 2 ? hex + "0" : hex).match(/../g) ?? [];
            list.push({ bytes: pairs.map((pair) => parseInt(pair, 16)), hex });
            at = end + 1;
        } else if (c === "[" || c === "]") {
            list.push(c);
            ++at;
        } else {
            const word = /^\/?[^\s()<>[\]{}/%]+|^\//.exec(text.slice(at, at + 200))[0];
            list.push(word.startsWith("/") ? { name: word.slice(1) } : /^[-+.\d]/.test(word) ? Number(word) : word);
            at += word.length;
        }
    }
    return list;
}

// A font's codes to text: through its ToUnicode CMap, or for a simple font
// without one, a byte a character.
function decoder(font, all) {
    const ref = /\/ToUnicode\s+(\d+)\s+\d+\s+R/.exec(font?.dict ?? "");
    const stream = ref && all.get(Number(ref[1]))?.stream;
    if (!stream) return (bytes) => String.fromCharCode(...bytes);
    const map = new Map();
    let width = 1,
        block = null;
    const hexOf = (code, digits) => code.toString(16).padStart(digits, "0");
    // A destination as text, its last UTF-16 unit moved on by `by` (a range's step).
    const utf16 = (token, by = 0) => {
        const units = (token.hex.match(/..../g) ?? []).map((unit) => parseInt(unit, 16));
        if (units.length) units[units.length - 1] += by;
        return String.fromCharCode(...units);
    };
    for (const token of tokens(stream.toString("latin1"))) {
        if (/^begin(codespacerange|bfchar|bfrange)$/.test(token)) {
            block = [];
        } else if (token === "endcodespacerange") {
            if (block[0]?.hex) width = block[0].bytes.length;
            block = null;
        } else if (token === "endbfchar") {
            for (let i = 0; i + 1 < block.length; i += 2) map.set(block[i].hex.toLowerCase(), utf16(block[i + 1]));
            block = null;
        } else if (token === "endbfrange") {
            // <low> <high> <first>, or <low> <high> [<each> ...]
            for (let i = 0; i + 2 < block.length;) {
                const [low, high] = [parseInt(block[i].hex, 16), parseInt(block[i + 1].hex, 16)];
                const digits = block[i].hex.length;
                i += 2;
                if (block[i] === "[") {
                    for (let code = low, j = i + 1; code <= high && block[j] !== "]"; ++code, ++j) {
                        map.set(hexOf(code, digits), utf16(block[j]));
                    }
                    i = block.indexOf("]", i) + 1;
                } else {
                    for (let code = low; code <= high; ++code)
                        map.set(hexOf(code, digits), utf16(block[i], code - low));
                    i += 1;
                }
            }
            block = null;
        } else {
            block?.push(token);
        }
    }
    return (bytes) => {
        let text = "";
        for (let i = 0; i + width <= bytes.length; i += width) {
            const code = bytes
                .slice(i, i + width)
                .map((byte) => byte.toString(16).padStart(2, "0"))
                .join("");
            text += map.get(code) ?? "";
        }
        return text;
    };
}

// A colour operator's operands as [r, g, b] of 0 to 255: gray, RGB or CMYK.
function colourOf(operands) {
    const [a, b, c, d] = operands.map((value) => value * 255);
    if (operands.length === 1) return [a, a, a];
    if (operands.length === 4)
        return [255 - Math.min(255, a + d), 255 - Math.min(255, b + d), 255 - Math.min(255, c + d)];
    return [a, b, c];
}

// The PDF's sheets, and each run of words shown on them: its text, the
// colour it is filled with, and its size in pt.
function read(pdf) {
    const all = objects(pdf),
        words = [];
    const dicts = [...all.values()].map((object) => object.dict);
    const pages = dicts.filter((dict) => /\/Type\s*\/Page(?![A-Za-z])/.test(dict));
    // The fonts by the names that the pages' resources give them.
    const fonts = new Map();
    for (const dict of dicts) {
        for (const found of dict.matchAll(/\/Font\s*(?:<<([^>]*)>>|(\d+)\s+\d+\s+R)/g)) {
            const entries = found[1] ?? all.get(Number(found[2]))?.dict ?? "";
            for (const [, name, number] of entries.matchAll(/\/([^\s/<>[\]]+)\s+(\d+)\s+\d+\s+R/g)) {
                fonts.set(name, decoder(all.get(Number(number)), all));
            }
        }
    }
    // Two matrices [a b c d e f], as PDF multiplies them.
    const multiply = (m, n) => [
        m[0] * n[0] + m[1] * n[2],
        m[0] * n[1] + m[1] * n[3],
        m[2] * n[0] + m[3] * n[2],
        m[2] * n[1] + m[3] * n[3],
        m[4] * n[0] + m[5] * n[2] + n[4],
        m[4] * n[1] + m[5] * n[3] + n[5],
    ];
    for (const page of pages) {
        const contents = /\/Contents\s*(?:(\d+)\s+\d+\s+R|\[([^\]]*)\])/.exec(page);
        const refs = !contents
            ? []
            : contents[1]
              ? [contents[1]]
              : Array.from(contents[2].matchAll(/(\d+)\s+\d+\s+R/g), (ref) => ref[1]);
        const text = refs.map((ref) => all.get(Number(ref))?.stream?.toString("latin1") ?? "").join("\n");
        let state = { fill: [0, 0, 0], ctm: [1, 0, 0, 1, 0, 0] };
        const saved = [];
        let font = null,
            fontSize = 0,
            matrix = [1, 0, 0, 1, 0, 0],
            operands = [];
        const show = (strings) => {
            const said = strings
                .map((bytes) => (fonts.get(font) ?? ((b) => String.fromCharCode(...b)))(bytes))
                .join("");
            const scale = multiply(matrix, state.ctm);
            const size = fontSize * Math.hypot(scale[2], scale[3]);
            if (said) words.push({ text: said, colour: state.fill, size });
        };
        for (const token of tokens(text)) {
            if (typeof token !== "string" || token === "[" || token === "]") {
                operands.push(token);
                continue;
            }
            const numbers = operands.filter((operand) => typeof operand === "number");
            switch (token) {
                case "q":
                    saved.push({ ...state });
                    break;
                case "Q":
                    state = saved.pop() ?? state;
                    break;
                case "cm":
                    state = { ...state, ctm: multiply(numbers, state.ctm) };
                    break;
                case "rg":
                case "g":
                case "k":
                case "sc":
                case "scn":
                    if (numbers.length) state = { ...state, fill: colourOf(numbers) };
                    break;
                case "BT":
                    matrix = [1, 0, 0, 1, 0, 0];
                    break;
                case "Tf":
                    font = operands.at(-2)?.name;
                    fontSize = numbers.at(-1);
                    break;
                case "Tm":
                    matrix = numbers;
                    break;
                case "Tj":
                case "'":
                case '"':
                    show([operands.at(-1)?.bytes ?? []]);
                    break;
                case "TJ":
                    show(operands.filter((operand) => operand?.bytes).map((operand) => operand.bytes));
                    break;
                default:
                    break;
            }
            operands = [];
        }
    }
    return { pages: pages.length, words };
}

module.exports = { read };
