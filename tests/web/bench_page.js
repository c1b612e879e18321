// The page's speed against its floor, run by name and never as a test:
//
//   cmake --build --preset dist-web --target page_benchmark
//   node bench_page.js <page> <Chromium> <work folder> [<runs>]
//
// The floor is the page's own final DOM without its scripts: what a user sees,
// with nothing to run. The benchmark opens the page once, alone from disk in
// headless Chromium, waits for it to mark the program ended, and writes its
// document then (with the mark, without <script> elements, even those in a
// <template>) beside the copy of the page, as <name>.floor.html. Then, in
// fresh tabs with the cache off, it opens the page and the floor in turn,
// <runs> times each (41 unless told; one more of each first, not counted, to
// warm the browser), and takes from each run, from navigation start:
// - paint: the first contentful paint, which is what a person sees first: the
//   table, the data table and the plot as the build wrote them into the page,
//   before the program runs in the browser;
// - mark: until the document is parsed whole and its body is marked program
//   ended;
// - shift: the layout shift of the run, the sum of the values of Chromium's
//   own layout-shift entries from the start until two frames after the mark:
//   what moved when the browser's run took the place of the built output.
//
// For each it prints the medians with their quartiles and extremes, the ratio
// of the medians, and the median and quartiles of the ratio within each pair
// of runs; then the page's size. Beside them, the goals: a paint ratio of at
// most 1.1, no layout shift, a page of at most 180,000 bytes. It compares
// nothing itself: the figures are for the reader, on whatever machine runs it.
"use strict";
const fs = require("fs");
const path = require("path");
const { pathToFileURL } = require("url");
const drivers = require("./drivers");
const checks = require("./page_checks");

const [page, program, work, runsGiven = "41"] = process.argv.slice(2);
const runs = Number(runsGiven);
let chrome;
function fail(message) {
    console.error("bench_page: " + message);
    chrome?.process()?.kill("SIGKILL");
    process.exit(1);
}
if (!work || !(runs >= 1)) fail("give <page> <Chromium> <work folder> [<runs>, 41 unless told]");

// Runs in each document before its own scripts: notes the time, from
// navigation start, of the first contentful paint, and of when the document
// is first both parsed whole and marked; and adds up its layout shifts.
function stopwatch() {
    window.shifted = 0;
    new PerformanceObserver((entries) => {
        for (const entry of entries.getEntries()) window.shifted += entry.value;
    }).observe({ type: "layout-shift", buffered: true });
    const check = () => {
        if (
            window.endedAt === undefined &&
            document.readyState !== "loading" &&
            document.body?.dataset.program === "ended"
        )
            window.endedAt = performance.now();
    };
    new MutationObserver(check).observe(document, {
        subtree: true,
        childList: true,
        attributes: true,
        attributeFilter: ["data-program"],
    });
    document.addEventListener("readystatechange", check);
    new PerformanceObserver((entries) => {
        for (const entry of entries.getEntriesByName("first-contentful-paint")) window.paintAt = entry.startTime;
    }).observe({ type: "paint", buffered: true });
}

// The page's document once the program has ended, without its scripts,
// those held inert in a <template> too.
function withoutScripts() {
    const copy = document.documentElement.cloneNode(true);
    copy.querySelectorAll("script").forEach((script) => script.remove());
    copy.querySelectorAll("template").forEach((template) =>
        template.content.querySelectorAll("script").forEach((script) => script.remove()),
    );
    return "<!doctype html>\n" + copy.outerHTML + "\n";
}

// One run: a fresh tab with the cache off opens the URL; its two times, and
// its layout shift two frames after the mark, once Chromium has reported
// what the last frames moved.
async function timed(url) {
    const tab = await chrome.newPage();
    await tab.setCacheEnabled(false);
    await tab.evaluateOnNewDocument(stopwatch);
    await tab.goto(url, { waitUntil: "load", timeout: drivers.limits.page * 1000 });
    const times = await tab
        .waitForFunction(
            () =>
                window.endedAt !== undefined &&
                window.paintAt !== undefined && { paint: window.paintAt, mark: window.endedAt },
            { timeout: drivers.limits.page * 1000, polling: 50 },
        )
        .then((handle) => handle.jsonValue())
        .catch(async (error) => {
            throw new Error(
                `${url} did not paint and mark the program ended: ${error.message}; it was at ` +
                    JSON.stringify(await tab.evaluate(checks.state)),
            );
        });
    times.shift = await tab.evaluate(
        () =>
            new Promise((resolve) =>
                requestAnimationFrame(() =>
                    requestAnimationFrame(() => setTimeout(() => resolve(window.shifted), 100)),
                ),
            ),
    );
    await tab.close();
    return times;
}

function quantile(values, q) {
    const sorted = [...values].sort((a, b) => a - b),
        at = (sorted.length - 1) * q,
        below = Math.floor(at);
    return sorted[below] + (sorted[Math.min(below + 1, sorted.length - 1)] - sorted[below]) * (at - below);
}

(async () => {
    if (!program || program.endsWith("-NOTFOUND")) fail("no Chromium was found (Debian: apt-get install chromium)");
    fs.rmSync(work, { recursive: true, force: true });
    const opened = checks.prepare(page, work);
    chrome = await drivers.launch("chromium", program, path.join(work, "profile"));

    const first = await chrome.newPage();
    await first.goto(opened.url);
    await first.waitForFunction(checks.ended, { timeout: drivers.limits.page * 1000, polling: 50 }).catch((error) => {
        throw new Error("the page did not run the program to its end: " + error.message);
    });
    const floor = opened.copy.replace(/\.html$/, "") + ".floor.html";
    fs.writeFileSync(floor, await first.evaluate(withoutScripts));
    await first.close();
    const floorUrl = pathToFileURL(floor).href;

    await timed(opened.url);
    await timed(floorUrl);
    const times = { page: [], floor: [] };
    for (let run = 0; run < runs; ++run) {
        times.page.push(await timed(opened.url));
        times.floor.push(await timed(floorUrl));
    }
    const version = await chrome.version();
    await chrome.close();

    const ms = (value) => `${value.toFixed(1)} ms`.padStart(8);
    const spread = (values) =>
        `median ${ms(quantile(values, 0.5))}, quartiles ${ms(quantile(values, 0.25))} to ` +
        `${ms(quantile(values, 0.75))}, all ${ms(Math.min(...values))} to ${ms(Math.max(...values))}`;
    const size = (file) => fs.statSync(file).size.toLocaleString("en");
    console.log(`${version}, ${runs} runs of each, alternating, from navigation start:`);
    for (const [measure, what, goal] of [
        ["paint", "first contentful paint", "at most 1.1"],
        ["mark", "the program's end marked", "none"],
    ]) {
        const page = times.page.map((run) => run[measure]),
            floor = times.floor.map((run) => run[measure]);
        const pairs = page.map((value, i) => value / floor[i]);
        console.log(
            `${what}:
  page   ${spread(page)}
  floor  ${spread(floor)}
  ratio  ${(quantile(page, 0.5) / quantile(floor, 0.5)).toFixed(2)} of the medians; within each pair, median ` +
                `${quantile(pairs, 0.5).toFixed(2)}, quartiles ${quantile(pairs, 0.25).toFixed(2)} to ` +
                `${quantile(pairs, 0.75).toFixed(2)}    goal: ${goal}`,
        );
    }
    const shifts = (values) =>
        `median ${quantile(values, 0.5).toFixed(4)}, quartiles ${quantile(values, 0.25).toFixed(4)} ` +
        `to ${quantile(values, 0.75).toFixed(4)}, all ${Math.min(...values).toFixed(4)} to ` +
        `${Math.max(...values).toFixed(4)}`;
    console.log(`layout shift, the sum of the layout-shift entries' values over a run, after the mark:
  page   ${shifts(times.page.map((run) => run.shift))}    goal: 0
  floor  ${shifts(times.floor.map((run) => run.shift))}`);
    console.log(`page   ${size(opened.copy)} bytes    goal: at most 180,000 bytes (the floor: ${size(floor)})
  ${opened.copy}
  ${floor}`);
    process.exit(0);
})().catch((error) => fail(error.message));
