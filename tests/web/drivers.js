// The three browsers that the page's tests open it in, behind one interface:
// Chromium (DevTools protocol) and Firefox (WebDriver BiDi) through
// puppeteer-core, WebKit through webkit.js. Each opens the page in the colour
// scheme it is given, light or dark.
//
//   const browser = await start(<engine>, <program>, { profile, xvfbRun, scheme });
//   await browser.open(<url>);                      // fails at once if it cannot be opened
//   await browser.inject(<script's source>);       // runs it in the page, as the driver's own code
//   const value = await browser.evaluate(<function>, ...<arguments>);
//   const answer = await browser.waitFor(<function>);  // its first truthy answer
//   await browser.idle();                           // no request for half a second
//   await browser.setWidth(<px>, <frame>);          // lays the page out <px> wide, which in_page.js
//                                                   // measures; <frame> for WebKit, below its window's
//                                                   // least width (webkit.js)
//   await browser.emulatePrint?.(<px>);             // Chromium only: laid out for print, <px> wide
//   const pdf = await browser.printToPDF?.(<sheet>); // Chromium and Firefox: printed, as PDF bytes
//   await browser.screenshot(<file>);               // the page as it is now, as PNG
//   browser.requests, browser.problems              // what the page asked for, threw and logged
//                                                   // (problems: null where the browser cannot tell)
//   await browser.accessibility?.();                // Chromium only: its accessibility tree, as
//                                                   // puppeteer's snapshot, every node
//   await browser.close();  browser.kill();
//
// The questions are functions that run in the page: they take only their
// arguments, which, like what they return, must survive JSON. waitFor fails
// at once, with an error marked fromPage, when the page throws, logs an error
// or makes a request that fails, where the browser tells.
//
// How long each wait may last, in seconds, is in limits.json, and nowhere
// else: "start" for a browser (for WebKit, its X server and WebKitWebDriver)
// to start and answer; "answer" for any one answer of a browser or its
// driver; "page" for the page to reach the state that a test waits for
// (waitFor, and open); "test" for a whole test, which check_page.js and ctest
// hold it to ("install", for npm ci, is install_library.cmake's). puppeteer
// holds Chromium and Firefox to them, with its own limits: its launch's
// timeout, the timeouts of its waits, and its protocolTimeout for any one
// answer, which is "answer" and "page" together, as a question may wait for
// the page. Each is many times what a busy machine takes: a slow machine
// makes the tests slower, never red. A browser that does not start within
// its limit, ends, or does not answer one question within its limit is lost:
// it is killed, and start and every call from then on throw a Lost error, whose
// message says which browser, what it was asked, and what it said last.
//
// The benchmark, which needs more of Chromium than this, takes puppeteer's
// own browser from launch(<engine>, <program>, <profile>). installed(<package>)
// is a package of the tests' library, or null where it is not installed.
"use strict";
const limits = require("./limits.json");

const engines = {
    chromium: { name: "Chromium", debian: "chromium" },
    firefox: { name: "Firefox", debian: "firefox-esr" },
    webkit: { name: "WebKit", debian: "webkit2gtk-driver" },
};

// A browser that can be asked nothing more.
class Lost extends Error {
    get name() {
        return "Lost";
    }
}

// What a browser or its driver said, on standard output and error: its last
// lines, for the report of a browser that is lost.
function heard() {
    let text = "";
    return {
        add(data) {
            text = (text + data).slice(-8000);
        },
        saying() {
            const lines = text
                .split("\n")
                .map((line) => line.trim())
                .filter(Boolean)
                .slice(-8)
                .map((line) => (line.length > 240 ? line.slice(0, 239) + "…" : line));
            return lines.length ? `; it said: ${lines.join("\n")}` : "; it said nothing";
        },
    };
}

// A package of the tests' library as the test web.library installed it into
// the build tree (NODE_PATH), or null where it is not there.
function installed(name) {
    try {
        return require(name);
    } catch (error) {
        if (error.code !== "MODULE_NOT_FOUND") throw error;
        return null;
    }
}

// Chromium or Firefox as puppeteer-core starts it: headless, with a profile
// of its own in `profile`; Firefox shows pages in `scheme`, light unless told.
// `signal` ends it, once aborted.
function launch(engine, program, profile, scheme = "light", signal = undefined) {
    const puppeteer = installed("puppeteer-core");
    if (!puppeteer) throw new Error("puppeteer-core is not installed: the test web.library installs it, with npm");
    const chromium = engine === "chromium";
    return puppeteer.launch({
        browser: chromium ? "chrome" : "firefox",
        executablePath: program,
        headless: true,
        userDataDir: profile,
        defaultViewport: { width: 1280, height: 900 },
        signal,
        // How long the browser may take to start, and to answer any one
        // question: one that waits for the page waits its limit first.
        timeout: limits.start * 1000,
        protocolTimeout: (limits.answer + limits.page) * 1000,
        // No host name resolves and nothing is fetched behind the page's back:
        // the network of a CI machine may refuse every connection, or hang.
        args: chromium
            ? [
                  "--no-sandbox",
                  "--disable-dev-shm-usage",
                  "--disable-gpu",
                  "--no-first-run",
                  "--disable-background-networking",
                  "--disable-component-update",
                  "--disable-sync",
                  "--disable-quic",
                  "--host-resolver-rules=MAP * ~NOTFOUND",
              ]
            : [],
        extraPrefsFirefox: {
            "network.proxy.type": 1,
            "network.proxy.http": "127.0.0.1",
            "network.proxy.http_port": 9,
            "network.proxy.ssl": "127.0.0.1",
            "network.proxy.ssl_port": 9,
            "network.proxy.no_proxies_on": "",
            "network.proxy.allow_hijacking_localhost": true,
            "network.dns.disablePrefetch": true,
            // What pages are told of the reader's colour scheme: 0 dark, 1 light.
            "layout.css.prefers-color-scheme.content-override": scheme === "dark" ? 0 : 1,
        },
    });
}

// The question's first truthy answer, asked every 20 ms for `seconds`, or
// puppeteer's TimeoutError; `signal` ends the asking. Not puppeteer's
// waitForFunction: that rebuilds the question inside the page with
// Function(), which the page's Content-Security-Policy forbids, and Firefox
// ESR 140 holds the driver to that too. evaluate hands the question to the
// browser as it is.
async function poll(page, question, seconds, signal = undefined) {
    const { TimeoutError } = installed("puppeteer-core");
    const until = performance.now() + seconds * 1000;
    for (;;) {
        const answer = await page.evaluate(question);
        if (answer || signal?.aborted) return answer;
        if (performance.now() > until) throw new TimeoutError(`Waiting failed: ${seconds * 1000}ms exceeded`);
        await new Promise((resolve) => setTimeout(resolve, 20));
    }
}

async function startPuppeteer(engine, program, profile, scheme) {
    const chromium = engine === "chromium",
        { name } = engines[engine];
    const output = heard(),
        abort = new AbortController();
    let browser = null,
        lost = null,
        ended = null;
    const kill = () => {
        abort.abort();
        browser?.process()?.kill("SIGKILL");
    };
    // Lost: killed, and every call from now on says why.
    const lose = (why) => {
        if (!lost) {
            lost = new Lost(`${name} ${why}${output.saying()}`);
            kill();
        }
        return lost;
    };
    // One question to the browser. A browser that ends on the way, or fails
    // to answer within puppeteer's protocolTimeout (its ProtocolError), is
    // lost; puppeteer's TimeoutError, past a limit given for the page, is the
    // page's, as is any other error.
    const { ProtocolError } = installed("puppeteer-core");
    const ask = async (what, question) => {
        if (lost) throw lost;
        if (ended) throw lose(`had ended (${ended}) when asked to ${what}`);
        try {
            return await question();
        } catch (error) {
            if (lost) throw lost;
            if (ended || !browser.connected)
                throw lose(`ended (${ended ?? "its connection closed"}) when asked to ${what}`);
            if (error instanceof ProtocolError) {
                throw lose(
                    `did not answer when asked to ${what}, within ${limits.answer + limits.page} s ` +
                        `(limits.json's answer and page): ${error.message}`,
                );
            }
            throw error;
        }
    };

    const requests = [],
        problems = [],
        listeners = [];
    let page, cdp;
    // The media that Chromium tells the page of: screen or print, and the
    // reader's colour scheme, which must be told again with each.
    const media = async (type) => {
        if (chromium) {
            await cdp.send("Emulation.setEmulatedMedia", {
                media: type,
                features: [{ name: "prefers-color-scheme", value: scheme }],
            });
        }
    };
    try {
        browser = await launch(engine, program, profile, scheme, abort.signal);
    } catch (error) {
        kill();
        // puppeteer's own message says what the browser wrote as it ended.
        const { TimeoutError } = installed("puppeteer-core");
        if (!(error instanceof TimeoutError)) output.add(error.message);
        const how =
            error instanceof TimeoutError
                ? `it did not answer within ${limits.start} s`
                : "puppeteer-core could not start it";
        lost = new Lost(`${name} did not start: asked to start ${program} headless, ${how}${output.saying()}`);
        throw lost;
    }
    const child = browser.process();
    for (const stream of [child.stdout, child.stderr]) stream?.on("data", output.add);
    child.once("exit", (code, signal) => {
        ended ??= code === null ? `signal ${signal}` : `exit status ${code}`;
    });
    browser.once("disconnected", () => {
        ended ??= "its connection closed";
    });
    const version = await ask("open a tab", async () => {
        page = await browser.newPage();
        if (chromium) {
            cdp = await page.createCDPSession();
            await media("");
        }
        return browser.version();
    }).catch((error) => {
        throw error instanceof Lost ? new Lost(`${name} did not start: ${error.message}`) : error;
    });

    const problem = (text) => {
        problems.push(text);
        for (const listener of listeners) listener(text);
    };
    const at = (location) =>
        location?.url
            ? ` (at ${location.url}:${(location.lineNumber ?? 0) + 1}:` + `${(location.columnNumber ?? 0) + 1})`
            : "";
    page.on("request", (request) => requests.push(request.url()));
    // Firefox's message names the error already, and the stack names it again.
    page.on("pageerror", (error) =>
        problem("the page threw: " + (error.stack || error.message).replace(/^(\w*Error): (?=\w*Error: )/, "")),
    );
    page.on("console", (message) => {
        if (message.type() === "error" || message.type() === "assert") {
            problem("the page wrote an error to the console: " + message.text() + at(message.location()));
        }
    });
    page.on("requestfailed", (request) => {
        problem(`the page asks for more than itself: ${request.url()}, which failed (${request.failure()?.errorText})`);
    });
    if (chromium) {
        // What Chromium itself logs for the page (a blocked request, a policy
        // it broke) is the DevTools protocol's own.
        await ask("report what it logs", () => cdp.send("Log.enable"));
        cdp.on("Log.entryAdded", ({ entry }) => {
            if (entry.level === "error") {
                problem(
                    `the browser logged an error for the page (${entry.source}): ${entry.text}` +
                        (entry.url ? ` (${entry.url})` : ""),
                );
            }
        });
    }
    // What is waited for, or what the page throws or logs on the way, first.
    const fromPage = (text) => Object.assign(new Error(text), { fromPage: true });
    // Only what the page last opened does counts: not a problem made on purpose before.
    let seen = 0;
    const untilProblem = async (waiting) => {
        if (problems.length > seen) throw fromPage(problems[seen]);
        const stop = new Promise((resolve, reject) => listeners.push((text) => reject(fromPage(text))));
        stop.catch(() => {});
        try {
            return await Promise.race([waiting, stop]);
        } finally {
            listeners.length = 0;
        }
    };
    return {
        version,
        requests,
        problems,
        open: (url) => {
            seen = problems.length;
            return ask(`open ${url}`, () =>
                untilProblem(page.goto(url, { waitUntil: "domcontentloaded", timeout: limits.page * 1000 })),
            );
        },
        inject: (source) => ask("run the tests' script in the page", () => page.evaluate(source)),
        evaluate: (question, ...args) =>
            ask(`answer a question in the page (${String(question).slice(0, 60)}…)`, () =>
                page.evaluate(question, ...args),
            ),
        // Past the page's limit, puppeteer's TimeoutError: the page's fault, unless the browser is lost.
        waitFor: (question) =>
            ask("wait for the page", async () => {
                const waited = new AbortController();
                try {
                    return await untilProblem(poll(page, question, limits.page, waited.signal));
                } finally {
                    waited.abort();
                }
            }),
        idle: () =>
            ask("wait until the page asks for nothing for half a second", () =>
                page.waitForNetworkIdle({ idleTime: 500, timeout: limits.answer * 1000 }),
            ),
        screenshot: (file) => ask("take a screenshot", () => page.screenshot({ path: file, fullPage: true })),
        setWidth: (width) =>
            ask(`lay the page out ${width} px wide`, async () => {
                await media("");
                // With the viewport, puppeteer sets the screen's orientation,
                // for which Firefox ESR 140's WebDriver BiDi has no command:
                // the viewport is set all the same, once the page is that
                // wide, and laid out anew at that width in the frame after.
                await page.setViewport({ width, height: 900 }).catch(async (error) => {
                    const orientation = /\bunknown command\b.*\bemulation\.setScreenOrientationOverride\b/;
                    if (!(error instanceof ProtocolError && orientation.test(error.message))) throw error;
                    await poll(page, `innerWidth === ${width}`, limits.answer);
                    await page.evaluate(
                        () => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))),
                    );
                });
            }),
        // Firefox's WebDriver BiDi emulates no media type.
        emulatePrint: chromium
            ? (width) =>
                  ask(`lay the page out for print, ${width} px wide`, async () => {
                      await page.setViewport({ width, height: 900 });
                      await media("print");
                  })
            : null,
        printToPDF: ({ format, margin }) =>
            ask(`print the page to PDF on ${format}`, async () =>
                Buffer.from(
                    await page.pdf({
                        format,
                        margin: { top: margin, right: margin, bottom: margin, left: margin },
                        timeout: limits.answer * 1000,
                    }),
                ),
            ),
        // Every node, not only those puppeteer finds of interest: the rows' text among them.
        accessibility: chromium
            ? () => ask("give its accessibility tree", () => page.accessibility.snapshot({ interestingOnly: false }))
            : null,
        // Within protocolTimeout, which ends puppeteer's question to close; it kills the browser then.
        close: () => (lost || ended ? Promise.resolve() : browser.close().catch(() => {})),
        kill,
    };
}

async function start(engine, program, { profile, xvfbRun, scheme }) {
    if (engine === "webkit") return require("./webkit").start(program, xvfbRun, scheme);
    return startPuppeteer(engine, program, profile, scheme);
}

module.exports = { engines, limits, Lost, heard, installed, launch, start };
