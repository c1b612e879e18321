// What a browser printed, read from its PDF by pdfjs-dist (Mozilla's PDF
// reader, which Firefox shows PDFs with): how many sheets, and each run of
// words on them, with the colour it is filled with and its size, as a reader
// of the paper sees them. pdfjs-dist decodes the file, its fonts and their
// colour spaces; this follows its drawing operations (its operator list) for
// the graphics state that colours and sizes each run.
//
//   const { pages, words } = await require("./pdf").read(<PDF bytes>);
//   // words: [{ text, colour: [r, g, b, alpha] (r, g, b of 0 to 255, alpha of 0 to 1),
//   //           or null where it is not one colour, size: in pt }]
"use strict";
const { pathToFileURL } = require("url");

// pdfjs-dist is a module of ECMAScript, which import() finds only by path:
// where require finds it, in the tests' library (NODE_PATH). Its legacy
// build is the one for Node.js 18.
let loading = null;
const pdfjs = () => (loading ??= import(pathToFileURL(require.resolve("pdfjs-dist/legacy/build/pdf.mjs")).href));

// Two matrices [a b c d e f], as PDF multiplies them.
const multiply = (m, n) => [
    m[0] * n[0] + m[1] * n[2],
    m[0] * n[1] + m[1] * n[3],
    m[2] * n[0] + m[3] * n[2],
    m[2] * n[1] + m[3] * n[3],
    m[4] * n[0] + m[5] * n[2] + n[4],
    m[4] * n[1] + m[5] * n[3] + n[5],
];
const identity = [1, 0, 0, 1, 0, 0];

// The runs of words of one page's operator list, each with the fill and the
// size it is drawn with: its colour, with the opacity of its own and of each
// group it is drawn in; null where it is not one colour (a pattern), or is
// seen only through a soft mask, whose shape it is. Text that the paper does
// not show is left out: in the invisible rendering mode (3, or 7, a clip) or
// fully transparent.
function wordsOf({ fnArray, argsArray }, OPS) {
    const words = [];
    let state = { fill: [0, 0, 0], alpha: 1, group: 1, masked: false, ctm: identity, font: 0, mode: 0 };
    let text = identity;
    const saved = [];
    fnArray.forEach((op, i) => {
        const args = argsArray[i] ?? [];
        switch (op) {
            case OPS.save:
                saved.push(state);
                break;
            case OPS.restore:
            case OPS.endGroup:
            case OPS.paintFormXObjectEnd:
                state = saved.pop() ?? state;
                break;
            case OPS.beginGroup:
                saved.push(state);
                state = {
                    ...state,
                    group: state.group * state.alpha,
                    alpha: 1,
                    masked: state.masked || !!args[0]?.smask,
                };
                break;
            case OPS.paintFormXObjectBegin:
                saved.push(state);
                if (args[0]) state = { ...state, ctm: multiply(args[0], state.ctm) };
                break;
            case OPS.transform:
                state = { ...state, ctm: multiply(args, state.ctm) };
                break;
            case OPS.setFillRGBColor:
                state = { ...state, fill: Array.from(args) };
                break;
            case OPS.setFillTransparent:
                state = { ...state, alpha: 0 };
                break;
            case OPS.setFillColorN:
            case OPS.shadingFill:
                state = { ...state, fill: null };
                break;
            case OPS.setGState:
                for (const [key, value] of args[0] ?? []) {
                    if (key === "ca") state = { ...state, alpha: value };
                    if (key === "SMask") state = { ...state, masked: !!value || saved.some((one) => one.masked) };
                }
                break;
            case OPS.setTextRenderingMode:
                state = { ...state, mode: args[0] };
                break;
            case OPS.beginText:
                text = identity;
                break;
            case OPS.setFont:
                state = { ...state, font: Math.abs(args[1]) };
                break;
            case OPS.setTextMatrix:
                text = Array.from(args);
                break;
            case OPS.showText: {
                const said = (args[0] ?? [])
                    .map((glyph) => (typeof glyph === "object" && glyph ? (glyph.unicode ?? "") : ""))
                    .join("");
                const alpha = state.group * state.alpha;
                if (!said || state.mode % 4 === 3 || alpha === 0) break;
                const scale = multiply(text, state.ctm);
                words.push({
                    text: said,
                    colour: state.fill && !state.masked ? [...state.fill, alpha] : null,
                    size: state.font * Math.hypot(scale[2], scale[3]),
                });
                break;
            }
            default:
                break;
        }
    });
    return words;
}

// The PDF's sheets, and each run of words shown on them.
async function read(bytes) {
    const { getDocument, OPS, VerbosityLevel } = await pdfjs();
    const document = await getDocument({
        data: new Uint8Array(bytes),
        verbosity: VerbosityLevel.ERRORS,
        isEvalSupported: false,
        disableFontFace: true,
        useSystemFonts: false,
    }).promise;
    try {
        const words = [];
        for (let number = 1; number <= document.numPages; ++number) {
            const page = await document.getPage(number);
            words.push(...wordsOf(await page.getOperatorList(), OPS));
        }
        return { pages: document.numPages, words };
    } finally {
        await document.destroy();
    }
}

module.exports = { read };
