// The page's speed against its floor, run by name and never as a test:
//
//   cmake --build --preset dist-web --target page_benchmark
//   node bench_page.js <page> <Chromium> <work folder> [<runs>]
//
// The floor is the page's own final DOM without its scripts: what a user sees,
// with nothing to run. The benchmark opens the page once, alone from disk in
// headless Chromium, waits for it to mark the program ended, and writes its
// document then (with the mark, without <script> elements) beside the copy
// of the page, as <name>.floor.html. Then, in fresh tabs with the cache off,
// it opens the page and the floor in turn, <runs> times each (21 unless told;
// one more of each first, not counted, to warm the browser), and takes from
// each run the time from navigation start until the document is parsed whole
// and its body is marked program ended.
//
// It prints the medians, their ratio and the page's size, beside the goals
// (ratio at most 1.5, page at most 180,000 bytes). It compares nothing itself:
// the figures are for the reader, on whatever machine runs it.
"use strict";
const fs = require("fs");
const path = require("path");
const chromium = require("./chromium");
const checks = require("./page_checks");

const [page, browser, work, runsGiven = "21"] = process.argv.slice(2);
const runs = Number(runsGiven);
if (!work || !(runs >= 1)) fail("give <page> <Chromium> <work folder> [<runs>, 21 unless told]");

let chrome;
function fail(message) {
    console.error("bench_page: " + message);
    if (chrome) chrome.kill();
    process.exit(1);
}

// Runs in each document before its own scripts: notes the time, from
// navigation start, when the document is first both parsed whole and marked.
const stopwatch = `(() => {
    const check = () => {
        if (window.endedAt === undefined && document.readyState !== "loading"
            && document.body?.dataset.program === "ended") window.endedAt = performance.now();
    };
    new MutationObserver(check).observe(document, { subtree: true, childList: true, attributes: true,
                                                    attributeFilter: ["data-program"] });
    document.addEventListener("readystatechange", check);
})()`;

// The page's document once the program has ended, without its scripts.
const withoutScripts = `(() => {
    const copy = document.documentElement.cloneNode(true);
    copy.querySelectorAll("script").forEach((script) => script.remove());
    return "<!doctype html>\\n" + copy.outerHTML + "\\n";
})()`;

// One run: a fresh tab with the cache off opens the URL; the time it took.
async function timed(url) {
    const tab = await chrome.openTab();
    await tab.send("Network.setCacheDisabled", { cacheDisabled: true });
    await tab.send("Page.enable");
    await tab.send("Page.addScriptToEvaluateOnNewDocument", { source: stopwatch });
    await tab.open(url);
    const ms = await tab.waitFor("window.endedAt", 60000, checks.state).catch((error) => {
        throw new Error(`${url} did not mark the program ended:\n${error.message}`);
    });
    await tab.close();
    return ms;
}

const median = (values) => {
    const sorted = [...values].sort((a, b) => a - b), middle = sorted.length >> 1;
    return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

(async () => {
    const opened = checks.prepare(page, work);
    chrome = chromium.launch(browser, path.join(work, "profile"));
    const { product } = await chrome.send("Browser.getVersion");

    const tab = await chrome.openTab();
    await tab.open(opened.url);
    await tab.waitFor(checks.ended, 60000, checks.state).catch((error) => {
        throw new Error("the page did not run the program to its end:\n" + error.message);
    });
    const floor = opened.copy.replace(/\.html$/, "") + ".floor.html";
    fs.writeFileSync(floor, await tab.evaluate(withoutScripts));
    await tab.close();
    const floorUrl = "file://" + floor;

    await timed(opened.url);
    await timed(floorUrl);
    const times = { page: [], floor: [] };
    for (let run = 0; run < runs; ++run) {
        times.page.push(await timed(opened.url));
        times.floor.push(await timed(floorUrl));
    }
    await chrome.close();

    const ms = (value) => `${value.toFixed(1)} ms`;
    const pageMedian = median(times.page), floorMedian = median(times.floor);
    const size = (file) => fs.statSync(file).size.toLocaleString("en");
    console.log(`${product}, ${runs} runs of each, alternating, from navigation start to the program's end:
  page   ${ms(pageMedian)} median (${ms(Math.min(...times.page))} to ${ms(Math.max(...times.page))})  ${opened.copy}
  floor  ${ms(floorMedian)} median (${ms(Math.min(...times.floor))} to ${ms(Math.max(...times.floor))})  ${floor}
  ratio  ${(pageMedian / floorMedian).toFixed(2)}    goal: at most 1.5
  page   ${size(opened.copy)} bytes    goal: at most 180,000 bytes (the floor: ${size(floor)})`);
    process.exit(0);
})().catch((error) => fail(error.message));
