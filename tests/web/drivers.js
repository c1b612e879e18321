// The three browsers that the page's tests open it in, behind one interface:
// Chromium (DevTools protocol) and Firefox (WebDriver BiDi) through
// puppeteer-core, WebKit through webkit.js. Each opens the page in the colour
// scheme it is given, light or dark.
//
//   const browser = await start(<engine>, <program>, { profile, xvfbRun, scheme });
//   await browser.open(<url>);                      // fails at once if it cannot be opened
//   await browser.inject(<script's source>);       // runs it in the page, as the driver's own code
//   const value = await browser.evaluate(<function>, ...<arguments>);
//   const answer = await browser.waitFor(<function>, <deadline in ms>);  // its first truthy answer
//   await browser.idle();                           // no request for half a second
//   const px = await browser.setWidth(<px>, <frame>);  // the width that the page is laid out at; <frame>
//                                                   // for WebKit, below its window's least width (webkit.js)
//   await browser.emulatePrint?.(<px>);             // Chromium only: laid out for print, <px> wide
//   const pdf = await browser.printToPDF?.(<sheet>); // Chromium and Firefox: printed, as PDF bytes
//   await browser.screenshot(<file>);               // the page as it is now, as PNG
//   browser.requests, browser.problems              // what the page asked for, threw and logged
//                                                   // (problems: null where the browser cannot tell)
//   await browser.accessibility?.();                // Chromium only: its accessibility tree
//   await browser.close();  browser.kill();
//
// The questions are functions that run in the page: they take only their
// arguments, which, like what they return, must survive JSON. waitFor fails
// at once, with an error marked fromPage, when the page throws, logs an error
// or makes a request that fails, where the browser tells; and at the deadline. The benchmark, which needs more of Chromium than this,
// takes puppeteer's own browser from launch(<engine>, <program>, <profile>).
// installed(<package>) is a package of the tests' library, or null where it
// is not installed.
"use strict";

const engines = {
    chromium: { name: "Chromium", debian: "chromium" },
    firefox: { name: "Firefox", debian: "firefox-esr" },
    webkit: { name: "WebKit", debian: "webkit2gtk-driver" },
};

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
function launch(engine, program, profile, scheme = "light") {
    const puppeteer = installed("puppeteer-core");
    if (!puppeteer) throw new Error("puppeteer-core is not installed: the test web.library installs it, with npm");
    const chromium = engine === "chromium";
    return puppeteer.launch({
        browser: chromium ? "chrome" : "firefox", executablePath: program, headless: true, userDataDir: profile,
        pipe: chromium, defaultViewport: { width: 1280, height: 900 }, protocolTimeout: 90000,
        // No host name resolves and nothing is fetched behind the page's back:
        // the network of a CI machine may refuse every connection, or hang.
        args: chromium ? ["--no-sandbox", "--disable-dev-shm-usage", "--disable-gpu", "--no-first-run",
                          "--disable-background-networking", "--disable-component-update", "--disable-sync",
                          "--disable-quic", "--host-resolver-rules=MAP * ~NOTFOUND"] : [],
        extraPrefsFirefox: {
            "network.proxy.type": 1, "network.proxy.http": "127.0.0.1", "network.proxy.http_port": 9,
            "network.proxy.ssl": "127.0.0.1", "network.proxy.ssl_port": 9, "network.proxy.no_proxies_on": "",
            "network.proxy.allow_hijacking_localhost": true, "network.dns.disablePrefetch": true,
            // What pages are told of the reader's colour scheme: 0 dark, 1 light.
            "layout.css.prefers-color-scheme.content-override": scheme === "dark" ? 0 : 1,
        },
    });
}

async function startPuppeteer(engine, program, profile, scheme) {
    const chromium = engine === "chromium";
    const browser = await launch(engine, program, profile, scheme);
    const page = await browser.newPage();
    let cdp;
    // The media that Chromium tells the page of: screen or print, and the
    // reader's colour scheme, which must be told again with each.
    const media = async (type) => {
        if (chromium) {
            await cdp.send("Emulation.setEmulatedMedia", { media: type,
                                                           features: [{ name: "prefers-color-scheme", value: scheme }] });
        }
    };
    if (chromium) {
        cdp = await page.createCDPSession();
        await media("");
    }
    const version = await browser.version();
    const requests = [], problems = [], listeners = [];
    const problem = (text) => {
        problems.push(text);
        for (const listener of listeners) listener(text);
    };
    const at = (location) => (location?.url ? ` (at ${location.url}:${(location.lineNumber ?? 0) + 1}:`
                                              + `${(location.columnNumber ?? 0) + 1})` : "");
    page.on("request", (request) => requests.push(request.url()));
    // Firefox's message names the error already, and the stack names it again.
    page.on("pageerror", (error) => problem("the page threw: "
                                            + (error.stack || error.message).replace(/^(\w*Error): (?=\w*Error: )/, "")));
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
        // it broke), and its accessibility tree, are the DevTools protocol's own.
        await cdp.send("Log.enable");
        cdp.on("Log.entryAdded", ({ entry }) => {
            if (entry.level === "error") {
                problem(`the browser logged an error for the page (${entry.source}): ${entry.text}`
                        + (entry.url ? ` (${entry.url})` : ""));
            }
        });
    }
    browser.process()?.stderr?.resume();  // what it says is not read, and must not fill the pipe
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
        version, requests, problems,
        open: (url) => {
            seen = problems.length;
            return untilProblem(page.goto(url, { waitUntil: "domcontentloaded", timeout: 60000 }));
        },
        inject: (source) => page.evaluate(source),
        evaluate: (question, ...args) => page.evaluate(question, ...args),
        waitFor: (question, deadline) => untilProblem(
            page.waitForFunction(question, { timeout: deadline }).then((handle) => handle.jsonValue())),
        idle: () => page.waitForNetworkIdle({ idleTime: 500, timeout: 30000 }),
        screenshot: (file) => page.screenshot({ path: file, fullPage: true }),
        async setWidth(width) {
            await media("");
            await page.setViewport({ width, height: 900 });
            return width;
        },
        // Firefox's WebDriver BiDi emulates no media type.
        emulatePrint: chromium ? async (width) => {
            await page.setViewport({ width, height: 900 });
            await media("print");
        } : null,
        printToPDF: async ({ format, margin }) => Buffer.from(await page.pdf({
            format, margin: { top: margin, right: margin, bottom: margin, left: margin }, timeout: 60000 })),
        accessibility: cdp && (async () => {
            await cdp.send("Accessibility.enable");
            return (await cdp.send("Accessibility.getFullAXTree")).nodes;
        }),
        close: () => browser.close(),
        kill: () => browser.process()?.kill("SIGKILL"),
    };
}

async function start(engine, program, { profile, xvfbRun, scheme }) {
    if (engine === "webkit") return require("./webkit").start(program, xvfbRun, scheme);
    return startPuppeteer(engine, program, profile, scheme);
}

module.exports = { engines, installed, launch, start };
