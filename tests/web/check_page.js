// The page's test in one engine: web.page (Chromium), web.page.firefox and
// web.page.webkit (the engine of Safari and of every iPhone and iPad). It
// opens the page as a user does and checks what it shows.
//
//   node check_page.js <engine> <page> <browser> <xvfb-run> <expected table> <version> <work folder>
//
// <engine> is chromium, firefox or webkit; <browser> is the browser's program,
// or for WebKit WebKitWebDriver, which runs under <xvfb-run>.
//
// It makes page_checks.js's checks: `prepare`, then, opened headless with no
// host name to resolve, `ended` within 60 s, `shown`, and `layout` at 320,
// 390, 500, 768 and 1280 px wide; in Chromium, `accessibilityFaults` too. And
// the page asks for nothing but itself and the data it holds (data: URLs);
// what it throws or logs as an error stops the test at once and is shown.
//
// WebDriver does not tell WebKit's test what a page throws: a page that throws
// before its end is seen there as one that never reaches it. Nor does any
// engine see a request made later than half a second after the program has
// ended, nor a last line of standard error without a line end, which
// Emscripten never hands on.
//
// Where the browser, xvfb-run or puppeteer-core (which configure installs) is
// missing, the test says so and exits with 77, which ctest counts as skipped;
// under CI (the variable CI set to anything but "false" or "0", as hosted CI
// and .ci/run set it) that is a failure instead.
"use strict";
const fs = require("fs");
const os = require("os");
const path = require("path");
const checks = require("./page_checks");
const drivers = require("./drivers");

const [engine, page, program, xvfbRun, expectedTable, version, work] = process.argv.slice(2);
let browser;
function fail(message) {
    console.error(`check_page ${engine ?? ""}: ${message}`);
    if (browser) browser.kill();
    process.exit(1);
}

const about = drivers.engines[engine];
if (!work || !about) {
    fail("give chromium|firefox|webkit <page> <browser> <xvfb-run> <expected table> <version> <work folder>");
}

const found = (file) => file && !file.endsWith("-NOTFOUND") && fs.existsSync(file);
const missing = [[program, about.debian === "webkit2gtk-driver" ? "WebKitWebDriver" : about.name, about.debian]];
if (engine === "webkit") missing.push([xvfbRun, "xvfb-run", "xvfb"]);
const lacking = missing.filter(([file]) => !found(file))
    .map(([, name, debian]) => `${name} not found (Debian: apt-get install ${debian}, then configure again)`);
if (engine !== "webkit" && !drivers.library()) {
    lacking.push("puppeteer-core not found (configure installs it with npm ci: configure again where npm reaches "
                 + "its registry; Debian: apt-get install npm)");
}
if (lacking.length) {
    const underCI = !["", "false", "0"].includes(process.env.CI ?? "");
    if (underCI) fail(`${lacking.join("; ")}: CI must test the page in ${about.name}`);
    console.log(`check_page ${engine}: skipped, the page is not tested in ${about.name}: ${lacking.join("; ")}`);
    process.exit(77);
}

(async () => {
    const opened = checks.prepare(page, work);
    console.log(`${opened.name}: ${opened.bytes.length} bytes, SHA-256 ${opened.hash}`);
    // What the browsers keep (settings, caches, downloads) stays in the work
    // folder, which a run starts afresh: a browser that is stopped leaves it
    // behind, in the user's home.
    for (const [variable, folder] of [["HOME", "home"], ["XDG_CONFIG_HOME", "home/.config"],
                                      ["XDG_CACHE_HOME", "home/.cache"], ["XDG_DATA_HOME", "home/.local/share"]]) {
        process.env[variable] = path.join(work, folder);
        fs.mkdirSync(process.env[variable], { recursive: true });
    }
    // Their temporary files and xvfb-run's go in a folder of their own, which
    // the test removes; not in the work folder, which can lie too deep for
    // the sockets that Chromium puts there (a socket's path is at most 107
    // bytes long).
    process.env.TMPDIR = fs.mkdtempSync(path.join(os.tmpdir(), "vrh-page-"));
    process.on("exit", () => fs.rmSync(process.env.TMPDIR, { recursive: true, force: true, maxRetries: 3 }));
    browser = await drivers.start(engine, program, { profile: path.join(work, "profile"), xvfbRun });
    console.log(`in ${browser.version}`);

    await browser.open(opened.url);
    const endedAfter = await drivers.waitFor(browser, checks.ended, 60000, checks.state).catch((error) => {
        throw new Error("the page did not reach its end (the program ended, the plot drawn, the page loaded whole):\n"
                        + error.message + "\nMend src/vrh.html or the program: what is said above shows where it stopped.");
    });
    console.log(`the program ran to its end ${Math.round(endedAfter)} ms after the page was opened`);
    await new Promise((resolve) => setTimeout(resolve, 500));  // a request made on the way out shows too
    const shown = await browser.evaluate(checks.shown);
    const faults = checks.shownFaults(shown, fs.readFileSync(expectedTable, "utf8"), version);
    if (browser.accessibility) faults.push(...checks.accessibilityFaults(await browser.accessibility(), shown));

    // Each fault once, with the widths it was found at.
    const widthsOf = new Map();
    for (const width of [320, 390, 500, 768, 1280]) {
        const reached = await browser.setWidth(width);
        if (reached !== width) console.log(`${about.name} lays the page out at ${reached} px, not ${width}, its narrowest`);
        // Laid out anew, after the next frame.
        await browser.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
        for (const fault of checks.layoutFaults(await browser.evaluate(checks.layout), shown.table)) {
            widthsOf.set(fault, [...new Set([...widthsOf.get(fault) ?? [], reached])]);
        }
    }
    for (const [fault, widths] of widthsOf) faults.push(`at ${widths.join(", ")} px wide, ${fault}`);
    await browser.close();

    const others = browser.requests.filter((request) => request !== opened.url && !request.startsWith("data:"));
    if (others.length) faults.push("the page asks for more than itself: " + others.join(", "));
    faults.push(...browser.problems ?? []);

    if (faults.length) fail(faults.join("\n"));
    process.exit(0);
})().catch((error) => fail(error.message));
