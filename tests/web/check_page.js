// The page's test in one engine: web.page.chromium, web.page.firefox and
// web.page.webkit (the engine of Safari and of every iPhone and iPad), each
// .light and .dark. It opens the page as a user does, headless with no host
// name to resolve, in the colour scheme given (both where none is), with
// scripts on and with scripts off, and checks what a reader gets from it at
// 320, 360, 390, 500, 768 and 1280 px wide, and printed. Without scripts, as a
// browser first shows it, the page is also laid out at every width from 320
// to 1280 px, one px apart, beside an overlay and beside a classic
// scrollbar, in a frame of its own origin (in_page.js's sweep), where the
// table's rows and the plot must fit as at the widths above.
//
//   node --test-reporter=./report.js check_page.js <engine> <page> <browser> <xvfb-run> <expected table> <version> <work folder> [light|dark]
//
// <engine> is chromium, firefox or webkit; <browser> is the browser's program,
// or for WebKit WebKitWebDriver, which runs under <xvfb-run>.
//
// Scripts off: a browser with scripts off shows the page as its HTML stands,
// without running its <script> elements (the page has no <noscript>). The
// test opens a copy of the page without them, which shows that in every
// engine alike; turning scripts off in the browser would also stop the
// drivers' own questions to the page in some of them.
//
// Each check is a test of node:test, named for what it checks, in a suite for
// each scheme, scripts on or off, and width: those names are the list of
// checks (node's spec reporter lists them all). page_checks.js holds the
// checks, each an entry of a table; in_page.js what they ask the page, in one
// snapshot for each width. A check that fails names the engine, scheme,
// scripts and width, and the file of a screenshot of the page as it was then,
// in the work folder; nothing is saved when all pass. report.js, the
// reporter that ctest runs it with, says each distinct fault once, with each
// place where it shows, and counts the checks that pass. Where the page cannot
// be opened, laid out at a width or printed, the first check that needs it
// fails with why, and the others say that they were not checked.
//
// The browser starts first. One that does not start, ends, or does not
// answer within its limit (drivers.js, limits.json) ends the test there, with
// one report, whose first line names the engine, where the test was, what the
// browser was asked and what it said; so does a test that runs past its own
// limit. A page that does not reach its end within its limit is reported
// where it stopped, to be mended; a wait that fails while the page is at its
// end, or before its limit, is the driver's or the browser's failure, and its
// report names them and their versions instead.
//
// WebKit's window is no narrower than about 447 px: from the first width it
// cannot reach on, the page is laid out there in a frame of the width, in a
// wider window (webkit.js). WebDriver does not tell WebKit's test what a page
// throws: a page that throws before its end is seen there as one that never
// reaches it. Nor does any engine see a request made after half a second
// without one, once the program has ended, nor a last line of standard error
// without a line end, which Emscripten never hands on. What an engine's
// driver cannot do its report says, as a skipped check, and the other engines
// judge: Chromium and Firefox print the page to PDF, whose sheets and words
// pdf.js reads with pdfjs-dist, WebKitWebDriver cannot; only Chromium lays it
// out for print (WebDriver BiDi emulates no media type). In the dark scheme,
// that is a print started from a screen in the dark scheme.
//
// axe-core, injected like in_page.js, judges the page at a phone's and a
// desktop's width against WCAG 2.2 A/AA and best practice; what it cannot
// decide (the contrast of words drawn in SVG) it lists in the report, and the
// page's own checks judge.
//
// Where the browser, xvfb-run or the tests' library (puppeteer-core and
// axe-core, which the test web.library installs) is missing, the test says
// so and exits with 77, which ctest counts as skipped; under CI (the variable
// CI set to anything but "false" or "0", as hosted CI and .ci/run set it)
// that is a failure instead.
"use strict";
const assert = require("assert");
const { execFileSync } = require("child_process");
const fs = require("fs");
const { describe, it, before, after } = require("node:test");
const os = require("os");
const path = require("path");
const checks = require("./page_checks");
const drivers = require("./drivers");
const pdf = require("./pdf");

const [engine, page, program, xvfbRun, expectedTable, version, work, schemeGiven] = process.argv.slice(2);
function fail(message) {
    console.error(`check_page ${engine ?? ""}: ${message}`);
    process.exit(1);
}

const about = drivers.engines[engine];
const schemes = schemeGiven ? [schemeGiven] : ["light", "dark"];
if (!work || !about || !schemes.every((scheme) => ["light", "dark"].includes(scheme))) {
    fail(
        "give chromium|firefox|webkit <page> <browser> <xvfb-run> <expected table> <version> <work folder> [light|dark]",
    );
}

const found = (file) => file && !file.endsWith("-NOTFOUND") && fs.existsSync(file);
const programs = [[program, engine === "webkit" ? "WebKitWebDriver" : about.name, about.debian]];
if (engine === "webkit") programs.push([xvfbRun, "xvfb-run", "xvfb"]);
const notThere = programs
    .filter(([file]) => !found(file))
    .map(([, name, debian]) => `${name} not found (Debian: apt-get install ${debian}, then configure again)`);
const packages = engine === "webkit" ? ["axe-core"] : ["puppeteer-core", "axe-core"];
const notInstalled = packages.filter((name) => !drivers.installed(name));
if (notInstalled.length) {
    notThere.push(
        `${notInstalled.join(" and ")} not installed (the test web.library installs the tests' library ` +
            "with npm ci: run it where npm reaches its registry; Debian: apt-get install npm)",
    );
}
if (notThere.length) {
    const underCI = !["", "false", "0"].includes(process.env.CI ?? "");
    if (underCI) fail(`${notThere.join("; ")}: CI must test the page in ${about.name}`);
    console.log(`check_page ${engine}: skipped, the page is not tested in ${about.name}: ${notThere.join("; ")}`);
    process.exit(77);
}

// The oldest Firefox that the tests drive: the puppeteer-core that
// package-lock.json pins cannot start a session in Firefox ESR 115, whose
// WebDriver BiDi answers in an older form; ESR 140's it drives. An older
// Firefox is refused here, before it fails in ways that say nothing of the
// page.
const oldestFirefox = 140;
if (engine === "firefox") {
    let said;
    try {
        said = execFileSync(program, ["--version"], { encoding: "utf8", timeout: drivers.limits.answer * 1000 });
    } catch (error) {
        fail(`${program} --version failed: ${error.message.split("\n")[0]}`);
    }
    const release = /\bFirefox (\d+)\S*/.exec(said);
    if (release && Number(release[1]) < oldestFirefox) {
        fail(
            `${release[0]} is older than Firefox ${oldestFirefox}, the oldest that the page's tests can drive ` +
                `(${program}): install Firefox ESR ${oldestFirefox} or newer, then configure again`,
        );
    }
}

// Where the browsers keep what they keep (settings, caches, downloads): the
// work folder, which a run starts afresh, and not the user's home, where a
// browser that is stopped would leave it behind. Their temporary files and
// xvfb-run's go in a folder of their own, which the test removes; not in the
// work folder, which can lie too deep for the sockets that Chromium puts
// there (a socket's path is at most 107 bytes long).
function keepToWork() {
    fs.rmSync(work, { recursive: true, force: true });
    for (const [variable, folder] of [
        ["HOME", "home"],
        ["XDG_CONFIG_HOME", "home/.config"],
        ["XDG_CACHE_HOME", "home/.cache"],
        ["XDG_DATA_HOME", "home/.local/share"],
    ]) {
        process.env[variable] = path.join(work, folder);
        fs.mkdirSync(process.env[variable], { recursive: true });
    }
    process.env.TMPDIR = fs.mkdtempSync(path.join(os.tmpdir(), "vrh-page-"));
    process.on("exit", () => fs.rmSync(process.env.TMPDIR, { recursive: true, force: true, maxRetries: 3 }));
}

const inPage = fs.readFileSync(path.join(__dirname, "in_page.js"), "utf8");
const axe = fs.readFileSync(require.resolve("axe-core/axe.min.js"), "utf8");
const expected = fs.readFileSync(expectedTable, "utf8");
const widths = [320, 360, 390, 500, 768, 1280];
const axeWidths = [320, 1280]; // a phone's and a desktop's
// Between those widths, no sideways scrolling either: every 40 px.
const sweep = Array.from({ length: (1280 - 320) / 40 + 1 }, (_, i) => 320 + 40 * i);

// A browser that is lost (drivers.js) can be asked nothing more: the test
// ends there, with one report that names the engine, where the test was, what
// the browser was asked and what it said, and no more; so does a test that
// runs past its limit. Every browser started is killed first.
const sessions = new Map(schemes.map((scheme) => [scheme, {}]));
let now = "starting"; // where the test is, for a test that runs past its limit
function stopHere(where, message) {
    console.error(`check_page ${engine}: ${where ? `${where}: ` : ""}${message}`);
    for (const { browser } of sessions.values()) browser?.kill();
    process.exit(1);
}
setTimeout(
    () =>
        stopHere(
            null,
            `the test ran past its limit of ${drivers.limits.test} s (tests/web/limits.json), ` + `at ${now}`,
        ),
    drivers.limits.test * 1000,
).unref();

const programEnded = "the program ended, the plot drawn, the page loaded whole";
// The first truthy answer of `ready`, once the page reaches its end, which
// `end` names. A wait that fails is the page's fault where the page threw or
// logged an error on the way, or is not at its end when the whole of its
// limit has gone by: the report sends the reader to mend the page. Where the
// page is at its end all the same, or the wait failed before its limit, the
// driver failed: the report names the driver and the browser, with their
// versions, and not the page.
async function reach(browser, ready, end) {
    const began = performance.now();
    try {
        return await browser.waitFor(ready);
    } catch (error) {
        if (error instanceof drivers.Lost) throw error;
        const waited = performance.now() - began;
        const unanswered = (problem) => {
            if (problem instanceof drivers.Lost) throw problem;
            return problem.message.split("\n")[0];
        };
        const at = await browser.evaluate(checks.state).then(JSON.stringify, unanswered);
        const atEnd = await browser.evaluate(ready).catch((problem) => !unanswered(problem));
        const why = error.message + (error.cause ? ` (${error.cause.message ?? error.cause})` : "");
        // A limit's timer may end a wait a hair early.
        const timedOut = waited >= (drivers.limits.page - 1) * 1000;
        if (error.fromPage || (timedOut && !atEnd)) {
            throw new Error(
                (error.fromPage
                    ? why
                    : `the page did not reach its end (${end}) within ${drivers.limits.page} s: ${why}`) +
                    `\nThe page was at ${at}. Mend src/vrh.html or the program: this shows where it stopped.`,
            );
        }
        const driver =
            engine === "webkit"
                ? "WebKitWebDriver"
                : `puppeteer-core ${require("puppeteer-core/package.json").version} ` +
                  `(${engine === "chromium" ? "DevTools protocol" : "WebDriver BiDi"})`;
        throw new Error(
            `${driver} failed to wait for the page in ${browser.version}, ` +
                (atEnd
                    ? `though the page had reached its end (${end})`
                    : `${Math.round(waited)} ms into the page's ${drivers.limits.page} s`) +
                `: ${why}\nThe page was at ${at}. That is the driver's or the browser's failure, not the page's: ` +
                "CONTRIBUTING.md gives the browsers' versions that the page's tests need.",
        );
    }
}

// A check's failure as its report: the engine, scheme, scripts and width,
// then what the check says, then the screenshot of the page as it was then,
// saved once for each of them in the work folder.
const screenshots = new Map();
const place = ({ scheme, scripts, at }) => `${about.name}, ${scheme} scheme, scripts ${scripts}${at ? `, ${at}` : ""}`;
async function reported(error, where) {
    const { browser, scheme, scripts, at } = where(),
        said = place(where());
    if (error instanceof drivers.Lost) stopHere(said, error.message);
    let shot;
    try {
        const slug = [engine, scheme, `scripts-${scripts}`, ...(at ? [at.replace(/\W+/g, "-")] : [])].join("-");
        const file = path.join(work, `${slug}.png`);
        if (!screenshots.has(file)) screenshots.set(file, browser.screenshot(file));
        await screenshots.get(file);
        shot = `the page as it was: ${file}`;
    } catch (problem) {
        if (problem instanceof drivers.Lost) stopHere(said, problem.message);
        shot = `no screenshot: ${problem.message.split("\n")[0]}`;
    }
    const failure = new Error(`${said}: ${error.message}\n(${shot})`);
    // What node:assert said is the report, with where the check stands; any
    // other error keeps its whole stack.
    const frames = (error.stack ?? "").split("\n").filter((line) => /^ +at /.test(line));
    const ours = frames.filter((line) => line.includes(__dirname));
    const trace = error instanceof assert.AssertionError ? ours.slice(0, 1) : frames;
    failure.stack = [`${error.name}: ${failure.message}`, ...trace].join("\n");
    // For report.js, which says each fault once, with every place it shows.
    return Object.assign(failure, {
        fault: [error.message, ...trace.map((line) => line.trim())].join("\n"),
        where: { engine: about.name, scheme, scripts, at },
        screenshot: shot,
    });
}

// What the checks of a part of the run need done first (the page opened, laid
// out at a width, printed): done in a hook, where a failure is kept, not
// thrown, so that the first check that needs it fails with what went wrong,
// and the others say that they were not checked, rather than each failing
// again.
const step = (doing) => ({ doing, failure: null, told: false });
async function prepared(done, where, work) {
    now = `${done.doing} (${place(where())})`;
    try {
        await work();
    } catch (error) {
        done.failure = await reported(error, where);
    }
}
// A test's function that runs its check once what it needs is done, and
// reports its failure so.
const judged = (where, steps, check) => async (t) => {
    for (const done of steps) {
        if (!done.failure) continue;
        if (done.told) return t.skip(`not checked: ${done.doing} failed above`);
        done.told = true;
        throw done.failure;
    }
    try {
        await check(t);
    } catch (error) {
        throw await reported(error, where);
    }
};

// First the browsers, each in its scheme: one that does not start ends the test at once.
before(async () => {
    keepToWork();
    for (const [scheme, session] of sessions) {
        now = `starting ${about.name} in the ${scheme} scheme`;
        const started = performance.now();
        try {
            session.browser = await drivers.start(engine, program, {
                profile: path.join(work, `profile-${scheme}`),
                xvfbRun,
                scheme,
            });
            session.started = (performance.now() - started) / 1000;
        } catch (error) {
            stopHere(null, error instanceof drivers.Lost ? error.message : error.stack);
        }
    }
});
after(async () => {
    for (const { browser } of sessions.values()) {
        await browser?.close();
        browser?.kill();
    }
});

let opened;
const pagePrepared = step("preparing the page");
it("the page is the one its .sha256 file names (sha256sum -c)", (t) => {
    try {
        opened = checks.prepare(page, work);
    } catch (error) {
        pagePrepared.failure = Object.assign(error, { where: { engine: about.name } });
        pagePrepared.told = true;
        throw error;
    }
    t.diagnostic(`${opened.name}: ${opened.bytes.length} bytes, SHA-256 ${opened.hash}`);
});

for (const [scheme, session] of sessions)
    describe(`in the ${scheme} colour scheme`, () => {
        for (const scripts of ["on", "off"])
            describe(`with scripts ${scripts}`, () => {
                // What this visit of the page found when it opened it.
                const visit = { scheme, scripts, at: null };
                const where = () => ({ ...visit, browser: session.browser });
                const whereOpened = () => ({ ...visit, at: null, browser: session.browser });
                const context = { expected, version, scripts, scheme };
                const opening = step("opening the page");
                // Once the page is opened, or opened anew in a frame: wait until it
                // is whole, then give it what the tests ask.
                const arrive = async () => {
                    const { browser } = session;
                    visit.after =
                        scripts === "on"
                            ? await reach(browser, checks.ended, programEnded)
                            : await reach(
                                  browser,
                                  () => document.readyState === "complete" && performance.now(),
                                  "the page loaded whole",
                              );
                    await browser.inject(inPage);
                };
                before(() =>
                    prepared(opening, where, async () => {
                        if (!opened) {
                            Object.assign(opening, pagePrepared);
                            return;
                        }
                        const { browser } = session;
                        if (scripts === "on") {
                            visit.url = opened.url;
                        } else {
                            const copy = checks.withoutScripts(opened, work);
                            visit.url = copy.url;
                            visit.scriptsRemoved = copy.scripts;
                        }
                        visit.host = checks.frameHost(visit.url, work, `frame-scripts-${scripts}`);
                        visit.requestsFrom = browser.requests.length;
                        visit.problemsFrom = browser.problems?.length;
                        await browser.open(visit.url);
                        await arrive();
                        // A request made on the way out shows too.
                        await browser.idle();
                        visit.shown = (await browser.evaluate(() => window.__vrhTests.snapshot(["shown"]))).shown;
                    }),
                );

                it(
                    `the page is shown in the ${scheme} colour scheme`,
                    judged(where, [opening], (t) => {
                        t.diagnostic(
                            `${session.browser.version}, started in ${session.started.toFixed(1)} s of its ` +
                                `${drivers.limits.start}: ${
                                    scripts === "on"
                                        ? "the program ran to its end"
                                        : "loaded whole, " + `without its ${visit.scriptsRemoved} scripts,`
                                } ${Math.round(visit.after)} ms after the ` +
                                "page was opened",
                        );
                        assert.strictEqual(
                            visit.shown.scheme,
                            scheme,
                            `${about.name} did not tell the page that its reader prefers the ${scheme} scheme`,
                        );
                    }),
                );
                for (const [name, check, only] of checks.pageChecks) {
                    if (!only || only === scripts)
                        it(
                            name,
                            judged(where, [opening], () => check(visit.shown, context)),
                        );
                }
                if (engine === "chromium") {
                    it(
                        "Chromium's accessibility tree holds the data table and the figure named by its caption, the rows once",
                        judged(where, [opening], async () =>
                            checks.accessibility(await session.browser.accessibility(), visit.shown),
                        ),
                    );
                }

                for (const width of widths)
                    describe(`${width} px wide`, () => {
                        const at = {},
                            laidOut = step(`laying the page out ${width} px wide`);
                        before(() =>
                            prepared(laidOut, where, async () => {
                                visit.at = `${width} px wide`;
                                if (opening.failure) return;
                                await session.browser.setWidth(width, { host: visit.host, arrive });
                                Object.assign(at, await session.browser.evaluate(() => window.__vrhTests.settled()));
                            }),
                        );
                        const needs = [opening, laidOut];
                        it(
                            `the page is laid out ${width} px wide`,
                            judged(where, needs, () => {
                                assert.strictEqual(
                                    at.width.laidOut,
                                    width,
                                    `the page is laid out ${at.width.laidOut} px wide (its innerWidth), not ${width} px`,
                                );
                            }),
                        );
                        for (const [name, check] of checks.layoutChecks) {
                            it(
                                name,
                                judged(where, needs, () =>
                                    check(at.layout, { ...context, looks: at.looks, shown: at.shown, fit: at.fit }),
                                ),
                            );
                        }
                        if (axeWidths.includes(width)) {
                            it(
                                "axe-core finds no violation of WCAG 2.2 A/AA or best practice",
                                judged(where, needs, async (t) => {
                                    if (!(await session.browser.evaluate(() => !!window.axe)))
                                        await session.browser.inject(axe);
                                    const rules = await session.browser.evaluate(
                                        (tags) => window.__vrhTests.accessibilityRules(tags),
                                        checks.axeTags,
                                    );
                                    for (const rule of rules.incomplete) {
                                        t.diagnostic(
                                            `axe-core ${rules.version} cannot decide ${rule.id} (${rule.help}) at ` +
                                                `${rule.nodes.length} elements: ${rule.nodes
                                                    .slice(0, 3)
                                                    .map((node) => node.target)
                                                    .join(
                                                        ", ",
                                                    )}${rule.nodes.length > 3 ? ", …" : ""}; the checks above judge`,
                                        );
                                    }
                                    checks.noViolations(rules);
                                }),
                            );
                        }
                    });

                it(
                    `the page does not scroll sideways at any width from ${sweep[0]} to ${sweep.at(-1)} px (every 40 px)`,
                    judged(where, [opening], async () => {
                        visit.at = `every 40 px from ${sweep[0]} to ${sweep.at(-1)} px wide`;
                        now = `the sweep of widths (${place(where())})`;
                        const wider = [];
                        for (const width of sweep) {
                            await session.browser.setWidth(width, { host: visit.host, arrive });
                            const { laidOut, viewport, document } = (
                                await session.browser.evaluate(() => window.__vrhTests.settled(["width"]))
                            ).width;
                            if (laidOut !== width) {
                                wider.push(`${width} px: the page is laid out ${laidOut} px wide (its innerWidth)`);
                            } else if (document > viewport) {
                                wider.push(
                                    `${width} px: the document is ${document} px wide in a viewport of ${viewport} px`,
                                );
                            }
                        }
                        checks.assertNoFaults(
                            wider,
                            "widths at which the page is not laid out as asked, or the reader must scroll sideways",
                        );
                    }),
                );

                for (const sheet of checks.sheets)
                    describe(`printed on ${sheet.name}`, () => {
                        const printed = {},
                            printing = step(`printing the page on ${sheet.name}`);
                        const can = {}; // what the engine's driver can do for it
                        before(() =>
                            prepared(printing, where, async () => {
                                const { browser } = session;
                                visit.at = `printed on ${sheet.name}`;
                                can.pdf = !!browser.printToPDF;
                                can["print layout"] = !!browser.emulatePrint;
                                if (opening.failure) return;
                                if (browser.printToPDF) printed.pdf = await pdf.read(await browser.printToPDF(sheet));
                                if (browser.emulatePrint) {
                                    await browser.emulatePrint(sheet.width);
                                    Object.assign(
                                        printed,
                                        await browser.evaluate(() => window.__vrhTests.settled(["layout", "looks"])),
                                    );
                                    await browser.setWidth(1280);
                                }
                            }),
                        );
                        const cannot = {
                            pdf: `${about.name}'s driver cannot print the page`,
                            "print layout": `${about.name}'s driver cannot lay the page out for print`,
                        };
                        for (const [name, needs, check] of checks.printChecks) {
                            it(
                                name,
                                judged(where, [opening, printing], (t) => {
                                    if (!can[needs]) return t.skip(`${cannot[needs]}: the other engines judge this`);
                                    return check(printed, { sheet, shown: visit.shown });
                                }),
                            );
                        }
                    });

                it(
                    "the page asks for nothing but itself and the data it holds (data: URLs)",
                    judged(whereOpened, [opening], () => {
                        const others = session.browser.requests
                            .slice(visit.requestsFrom)
                            .filter((request) => request !== visit.url && !request.startsWith("data:"));
                        assert.deepStrictEqual(others, [], "the page asks for more than itself (+ actual)");
                    }),
                );
                it(
                    "the page throws nothing and logs no error",
                    judged(whereOpened, [opening], (t) => {
                        if (!session.browser.problems)
                            return t.skip("WebDriver does not tell what a page throws or logs");
                        assert.deepStrictEqual(
                            session.browser.problems.slice(visit.problemsFrom),
                            [],
                            "the page threw or logged an error (+ actual)",
                        );
                    }),
                );
            });

        // Every width, one px apart, laid out in a frame of the page's own origin
        // (in_page.js's sweep), with the page's scripts off, as a browser shows it
        // first: what fits at each of the widths above fits at each of these. No
        // colour scheme changes a size: only the light scheme's test sweeps them.
        if (scheme === "light")
            describe(`with scripts off, at every width from ${sweep[0]} to ${sweep.at(-1)} px in a frame`, () => {
                const visit = { scheme, scripts: "off", at: "in a frame" };
                const where = () => ({ ...visit, browser: session.browser });
                const sweeping = step("laying the page out at every width");
                const swept = {};
                before(() =>
                    prepared(sweeping, where, async () => {
                        if (!opened) {
                            Object.assign(sweeping, pagePrepared);
                            return;
                        }
                        const { browser } = session;
                        await browser.open(checks.sweepHost(work));
                        await browser.waitFor(() => document.readyState === "complete");
                        await browser.inject(inPage);
                        await browser.evaluate(
                            (html) => window.__vrhTests.frame(html),
                            fs.readFileSync(checks.withoutScripts(opened, work).copy, "utf8"),
                        );
                        for (const { name, px } of checks.scrollbars) {
                            swept[name] = [];
                            // A hundred widths at a time: each answer comes well within its limit.
                            for (let from = sweep[0]; from <= sweep.at(-1); from += 100) {
                                swept[name].push(
                                    ...(await browser.evaluate(
                                        (low, high, scrollbar) => window.__vrhTests.sweep(low, high, scrollbar),
                                        from,
                                        Math.min(from + 99, sweep.at(-1)),
                                        px,
                                    )),
                                );
                            }
                        }
                    }),
                );
                const phones = Object.keys(checks.phones);
                for (const { name } of checks.scrollbars) {
                    for (const [part, [fits, failing]] of Object.entries(checks.fitting)) {
                        it(
                            `${name}, at each width (the phones' ${phones.slice(0, -1).join(", ")} and ${phones.at(-1)} px ` +
                                `among them), ${fits}`,
                            judged(where, [sweeping], () => {
                                checks.fitsEveryWidth(swept[name], part, `${failing}, ${name}`);
                            }),
                        );
                    }
                }
            });

        // Last, as what the policy refuses is reported as an error, and late, in some engines.
        describe("with an outside script and an image from another origin added on purpose", () => {
            const visit = { scheme, scripts: "on", at: null };
            const where = () => ({ ...visit, browser: session.browser });
            const opening = step("opening the page");
            before(() =>
                prepared(opening, where, async () => {
                    if (!opened) {
                        Object.assign(opening, pagePrepared);
                        return;
                    }
                    await session.browser.open(opened.url);
                    await reach(session.browser, checks.ended, programEnded);
                    await session.browser.inject(inPage);
                }),
            );
            it(
                "its Content-Security-Policy refuses them, and says what it refused",
                judged(where, [opening], async (t) => {
                    const { tried, outcomes, events } = await session.browser.evaluate(
                        (seconds) => window.__vrhTests.refused(seconds),
                        drivers.limits.page,
                    );
                    for (const event of events)
                        t.diagnostic(`refused: ${event.blockedURI} (${event.violatedDirective})`);
                    // Some engines name only the origin of what they refuse.
                    const unrefused = tried.filter(
                        (url) =>
                            !events.some(
                                (event) => /^https?:\/\/./.test(event.blockedURI) && url.startsWith(event.blockedURI),
                            ),
                    );
                    assert.deepStrictEqual(
                        unrefused,
                        [],
                        "the page's Content-Security-Policy did not refuse these (+ actual), " +
                            `which were added to it on purpose; they ${outcomes.join(", ")}`,
                    );
                }),
            );
        });
    });
