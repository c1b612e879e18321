// The page's test in Chromium (web.page): opens the page as a user does and
// checks what it shows.
//
//   node check_page.js <page> <Chromium> <expected table> <version> <work folder>
//
// - the page matches its .sha256 file;
// - copied alone into an empty folder and opened from disk in headless
//   Chromium, with every host name unresolvable, it runs the program to its
//   end within 60 s (the page marks its body then); what the page throws or
//   logs as an error, or a question it cannot answer, stops the test at once
//   and is shown;
// - page_checks.js's `shown`, as web.page.webkit checks it too; its
//   `accessibilityFaults`, in Chromium's accessibility tree; and its `layout`
//   at 320, 390, 500, 768 and 1280 px wide;
// - the page asks for nothing but itself and the data it holds (data: URLs),
//   and throws no error and logs none.
//
// It does not see a request that the page makes later than half a second
// after the program has ended, nor a last line of standard error without a
// line end, which Emscripten never hands on.
//
// The browser is driven through the DevTools protocol (chromium.js), so that
// the test waits for the page itself rather than for a fixed time.
"use strict";
const path = require("path");
const chromium = require("./chromium");
const checks = require("./page_checks");

const [page, browser, expectedTable, version, work] = process.argv.slice(2);
if (!work) fail("give <page> <Chromium> <expected table> <version> <work folder>");

let chrome;
function fail(message) {
    console.error("check_page: " + message);
    if (chrome) chrome.kill();
    process.exit(1);
}

(async () => {
    const opened = checks.prepare(page, work);
    console.log(`${opened.name}: ${opened.bytes.length} bytes, SHA-256 ${opened.hash}`);
    chrome = chromium.launch(browser, path.join(work, "profile"));
    const tab = await chrome.openTab();
    const { shown, faults } = await checks.openAndRead(tab, opened, expectedTable, version);

    await tab.send("Accessibility.enable");
    const { nodes } = await tab.send("Accessibility.getFullAXTree");
    faults.push(...checks.accessibilityFaults(nodes, shown));

    for (const width of [320, 390, 500, 768, 1280]) {
        await tab.send("Emulation.setDeviceMetricsOverride", { width, height: 900, deviceScaleFactor: 1, mobile: false });
        // Laid out anew, after the next frame.
        await tab.send("Runtime.evaluate", {
            expression: "new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)))",
            awaitPromise: true });
        faults.push(...checks.layoutFaults(await tab.evaluate(checks.layout)));
    }
    await chrome.close();

    const others = tab.requests.filter((request) => request !== opened.url && !request.startsWith("data:"));
    if (others.length) faults.push("the page asks for more than itself: " + others.join(", "));
    faults.push(...tab.problems);

    if (faults.length) fail(faults.join("\n"));
    process.exit(0);
})().catch((error) => fail(error.message));
