// The page's test in one engine: web.page.chromium, web.page.firefox and
// web.page.webkit (the engine of Safari and of every iPhone and iPad). It
// opens the page as a user does, headless with no host name to resolve, in the
// light colour scheme and in the dark, and checks what a reader gets from it
// at 320, 390, 500, 768 and 1280 px wide.
//
//   node --test-reporter=spec check_page.js <engine> <page> <browser> <xvfb-run> <expected table> <version> <work folder>
//
// <engine> is chromium, firefox or webkit; <browser> is the browser's program,
// or for WebKit WebKitWebDriver, which runs under <xvfb-run>.
//
// Each check is a test of node:test, named for what it checks, in a suite for
// each scheme and width: the report lists them by name, and those names are
// the list of checks (page_checks.js holds them). A check that fails names
// the engine, scheme and width, and the file of a screenshot of the page as it
// was then, <engine>-<scheme>-<width>px.png in the work folder; nothing is
// saved when all pass.
//
// WebDriver does not tell WebKit's test what a page throws: a page that throws
// before its end is seen there as one that never reaches it. Nor does any
// engine see a request made after half a second without one, once the
// program has ended, nor a last line of standard error without a line end,
// which Emscripten never hands on.
//
// Where the browser, xvfb-run or puppeteer-core (which configure installs) is
// missing, the test says so and exits with 77, which ctest counts as skipped;
// under CI (the variable CI set to anything but "false" or "0", as hosted CI
// and .ci/run set it) that is a failure instead.
"use strict";
const assert = require("assert");
const fs = require("fs");
const { describe, it, after } = require("node:test");
const os = require("os");
const path = require("path");
const checks = require("./page_checks");
const drivers = require("./drivers");

const [engine, page, program, xvfbRun, expectedTable, version, work] = process.argv.slice(2);
function fail(message) {
    console.error(`check_page ${engine ?? ""}: ${message}`);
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

// Where the browsers keep what they keep (settings, caches, downloads): the
// work folder, which a run starts afresh, and not the user's home, where a
// browser that is stopped would leave it behind. Their temporary files and
// xvfb-run's go in a folder of their own, which the test removes; not in the
// work folder, which can lie too deep for the sockets that Chromium puts
// there (a socket's path is at most 107 bytes long).
function keepToWork() {
    for (const [variable, folder] of [["HOME", "home"], ["XDG_CONFIG_HOME", "home/.config"],
                                      ["XDG_CACHE_HOME", "home/.cache"], ["XDG_DATA_HOME", "home/.local/share"]]) {
        process.env[variable] = path.join(work, folder);
        fs.mkdirSync(process.env[variable], { recursive: true });
    }
    process.env.TMPDIR = fs.mkdtempSync(path.join(os.tmpdir(), "vrh-page-"));
    process.on("exit", () => fs.rmSync(process.env.TMPDIR, { recursive: true, force: true, maxRetries: 3 }));
}

// A failed check's report: the engine, scheme and width, and the screenshot
// of the page as it was then, saved once for each of them in the work
// folder, before what the check says.
const screenshots = new Map();
async function reported(error, visit) {
    let where = `${about.name}, ${visit.scheme}`, shot;
    if (!visit.browser) return new Error(`${where} (${about.name} did not start): ${error.message}`);
    try {
        const width = await visit.browser.evaluate(() => innerWidth);
        where += `, ${width} px wide`;
        const file = path.join(work, `${engine}-${visit.scheme}-${width}px.png`);
        if (!screenshots.has(file)) screenshots.set(file, visit.browser.screenshot(file));
        await screenshots.get(file);
        shot = `the page as it was: ${file}`;
    } catch (problem) {
        shot = `no screenshot: ${problem.message.split("\n")[0]}`;
    }
    const failure = new Error(`${where} (${shot}):\n${error.message}`);
    // What node:assert said is the report, with where the check stands; any
    // other error keeps its whole stack.
    const frames = (error.stack ?? "").split("\n").filter((line) => /^ +at /.test(line));
    const ours = frames.filter((line) => line.includes(__dirname));
    failure.stack = [`${error.name}: ${failure.message}`,
                     ...(error instanceof assert.AssertionError ? ours.slice(0, 1) : frames)].join("\n");
    return failure;
}

// A check of the page in one scheme, as a test of that name; skipped once
// the page could not be opened there.
function step(visit, name, check) {
    it(name, async (t) => {
        if (!visit.browser || !visit.ready) return t.skip(visit.why);
        try {
            await check(t);
        } catch (error) {
            throw await reported(error, visit);
        }
    });
}

const expected = fs.readFileSync(expectedTable, "utf8");
let opened;
it("the page is the one its .sha256 file names", (t) => {
    opened = checks.prepare(page, work);
    t.diagnostic(`${opened.name}: ${opened.bytes.length} bytes, SHA-256 ${opened.hash}`);
    keepToWork();
});

for (const scheme of ["light", "dark"]) describe(`in the ${scheme} colour scheme`, () => {
    const visit = { scheme, browser: null, ready: false, why: "the page was not opened" };
    after(async () => {
        const browser = visit.browser;
        if (!browser) return;
        const closing = browser.close();
        closing.catch(() => {});
        await Promise.race([closing, new Promise((resolve) => setTimeout(resolve, 10000).unref())]);
        browser.kill();
    });

    it("the page runs the program to its end within 60 s, throwing, logging and asking for nothing on the way",
       { timeout: 120000 }, async (t) => {
        if (!opened) return t.skip("the page is not there");
        visit.why = `the page did not reach its end in the ${scheme} scheme`;
        visit.browser = await drivers.start(engine, program, { profile: path.join(work, `profile-${scheme}`),
                                                                 xvfbRun, scheme });
        const { browser } = visit;
        try {
            await browser.open(opened.url);
            const endedAfter = await browser.waitFor(checks.ended, 60000).catch(async (error) => {
                const found = await browser.evaluate(checks.state).then(JSON.stringify, (problem) => problem.message);
                throw new Error((error.fromPage ? error.message
                    : "the page did not reach its end (the program ended, the plot drawn, the page loaded whole): "
                      + error.message) + `\nThe page was at ${found}. Mend src/vrh.html or the program: this `
                                       + "shows where it stopped.");
            });
            // A request made on the way out shows too.
            await browser.idle();
            visit.shown = await browser.evaluate(checks.shown);
            visit.ready = true;
            t.diagnostic(`${browser.version}: the program ran to its end ${Math.round(endedAfter)} ms after the `
                         + "page was opened");
        } catch (error) {
            throw await reported(error, visit);
        }
    });
    step(visit, `the page is shown in the ${scheme} colour scheme`, () => {
        assert.strictEqual(visit.shown.scheme, scheme,
                           `${about.name} did not tell the page that its reader prefers the ${scheme} scheme`);
    });
    for (const [name, check] of checks.pageChecks) {
        step(visit, name, () => check(visit.shown, { expected, version }));
    }
    if (engine === "chromium") {
        step(visit, "Chromium's accessibility tree holds the data table and the figure named by its caption",
             async () => checks.accessibility(await visit.browser.accessibility(), visit.shown));
    }

    for (const width of [320, 390, 500, 768, 1280]) describe(`${width} px wide`, () => {
        const at = {};
        step(visit, `the page is laid out ${width} px wide`, async (t) => {
            const reached = await visit.browser.setWidth(width);
            // Laid out anew, after the next frame.
            await visit.browser.evaluate(() => new Promise((resolve) =>
                requestAnimationFrame(() => requestAnimationFrame(resolve))));
            at.layout = await visit.browser.evaluate(checks.layout);
            at.looks = await visit.browser.evaluate(checks.looks);
            if (reached !== width && engine === "webkit") {
                t.skip(`WebKit's window is no narrower than ${reached} px: the checks below are made at ${reached} px`);
            } else {
                assert.strictEqual(reached, width, `${about.name} lays the page out at ${reached} px`);
            }
        });
        for (const [name, check] of checks.layoutChecks) {
            step(visit, name, () => {
                if (!at.layout) assert.fail(`the page could not be laid out at ${width} px`);
                check(at.layout, { looks: at.looks, shown: visit.shown });
            });
        }
    });

    step(visit, "the page asks for nothing but itself and the data it holds (data: URLs)", () => {
        const others = visit.browser.requests.filter((request) => request !== opened.url && !request.startsWith("data:"));
        assert.deepStrictEqual(others, [], "the page asks for more than itself (+ actual)");
    });
    step(visit, "the page throws nothing and logs no error", (t) => {
        if (!visit.browser.problems) return t.skip("WebDriver does not tell what a page throws or logs");
        assert.deepStrictEqual(visit.browser.problems, [], "the page threw or logged an error (+ actual)");
    });
});
