// The page's test in WebKit (web.page.webkit), the engine of Safari and of
// every iPhone and iPad: opens the page as a user does and checks what it
// shows, as web.page does in Chromium.
//
//   node check_page_webkit.js <page> <WebKitWebDriver> <xvfb-run> <expected table> <version> <work folder>
//
// - the page matches its .sha256 file;
// - copied alone into an empty folder and opened from disk in WebKitGTK's
//   MiniBrowser, through WebKitWebDriver under a virtual X server, with a proxy
//   that answers nothing, it runs the program to its end within 60 s (the page
//   marks its body then);
// - page_checks.js's `shown`, as web.page checks it in Chromium;
// - the page asks for nothing but itself and the data it holds: nothing
//   reaches the proxy.
//
// WebDriver does not tell what a page throws: a page that throws before its
// end is seen here as one that never reaches it, and one that throws after
// is not seen at all; web.page, in Chromium, names the error in either case.
//
// Where WebKitWebDriver or xvfb-run was not found, or is no longer there,
// the test says so and exits with 77, which ctest counts as skipped; under CI
// (the variable CI set to anything but "false" or "0", as hosted CI and .ci/run
// set it) that is a failure instead.
"use strict";
const fs = require("fs");
const checks = require("./page_checks");
const webkit = require("./webkit");

const [page, driver, xvfbRun, expectedTable, version, work] = process.argv.slice(2);
if (!work) fail("give <page> <WebKitWebDriver> <xvfb-run> <expected table> <version> <work folder>");

let browser;
function fail(message) {
    console.error("check_page_webkit: " + message);
    if (browser) browser.kill();
    process.exit(1);
}

const underCI = !["", "false", "0"].includes(process.env.CI ?? "");
const missing = [[driver, "WebKitWebDriver", "webkit2gtk-driver"], [xvfbRun, "xvfb-run", "xvfb"]]
    .filter(([program]) => !program || program.endsWith("-NOTFOUND") || !fs.existsSync(program));
if (missing.length) {
    const what = missing.map(([, name]) => name).join(" and ");
    const install = "Debian: apt-get install " + missing.map(([, , debian]) => debian).join(" ");
    if (underCI) fail(`${what} not found, and CI must test the page in WebKit (${install})`);
    console.log(`check_page_webkit: skipped: ${what} not found, so the page is not tested in WebKit (${install}, `
                + "then configure again)");
    process.exit(77);
}

(async () => {
    const opened = checks.prepare(page, work);
    console.log(`${opened.name}: ${opened.bytes.length} bytes, SHA-256 ${opened.hash}`);
    browser = await webkit.start(driver, xvfbRun);
    console.log(`in ${browser.version}`);
    const { faults } = await checks.openAndRead(browser, opened, expectedTable, version);
    await browser.quit();
    if (browser.requests.length) faults.push("the page asks for more than itself: " + browser.requests.join(", "));

    if (faults.length) fail(faults.join("\n"));
    process.exit(0);
})().catch((error) => fail(error.message));
