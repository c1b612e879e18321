// WebKit, as WebKitGTK's WebDriver (WebKitWebDriver, which drives MiniBrowser)
// runs it under a virtual X server (xvfb-run), for the page's test in WebKit
// (check_page.js webkit), behind the interface that drivers.js describes. It
// speaks W3C WebDriver over HTTP with Node.js's own fetch: no library drives
// WebKitGTK's WebDriver better. WebDriver does not tell what a page throws or
// logs, so `problems` is null. Its dark scheme is GTK's dark theme, which
// WebKitGTK tells pages as their reader's colour scheme.
//
// The browser's proxy is a listener of this module's own on the loopback
// address, which answers nothing: no host name is resolved, nothing leaves the
// machine, and `requests` holds each request that the page made to anywhere
// but its own file and its data: URLs.
"use strict";
const { spawn } = require("child_process");
const fs = require("fs");
const net = require("net");

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// A port that nothing listens on now, from the system.
function freePort() {
    return new Promise((resolve, reject) => {
        const server = net.createServer().on("error", reject).listen(0, "127.0.0.1", () => {
            const { port } = server.address();
            server.close(() => resolve(port));
        });
    });
}

// The proxy: what each connection asks for, then the connection is closed
// unanswered; `idle` waits for half a second with no connection. For an https:
// URL, WebKit opens its connection to the proxy with TLS, and where the request
// was going cannot be read.
function recordingProxy(requests) {
    let last = Date.now();
    return new Promise((resolve, reject) => {
        const server = net.createServer((connection) => {
            last = Date.now();
            connection.once("data", (data) => {
                requests.push(data[0] === 0x16 ? "an https: request, its address encrypted"
                                               : data.toString("latin1").split(/\r?\n/)[0]);
                connection.destroy();
            }).on("error", () => {});
        }).on("error", reject).listen(0, "127.0.0.1", () => resolve(server));
        server.idle = async () => {
            for (let quiet; (quiet = Date.now() - last) < 500;) await sleep(500 - quiet);
        };
    });
}

async function start(driverProgram, xvfbRun, scheme = "light") {
    const requests = [];
    const proxy = await recordingProxy(requests);
    const proxyAddress = `127.0.0.1:${proxy.address().port}`;
    const port = await freePort();
    // A process group of its own, so that the X server, the driver and the
    // browser all end with it. Not sandboxed, as Chromium in web.page.chromium.* is not:
    // a container may not let bubblewrap make its namespaces.
    const driver = spawn(xvfbRun, ["-a", "-s", "-screen 0 1600x1200x24", driverProgram, `--port=${port}`],
                         { detached: true, stdio: ["ignore", "pipe", "pipe"],
                           env: { ...process.env, WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS: "1",
                                  GTK_THEME: scheme === "dark" ? "Adwaita:dark" : "Adwaita" } });
    let said = "", exited = null;
    driver.stdout.on("data", (data) => { said += data; });
    driver.stderr.on("data", (data) => { said += data; });
    driver.on("error", (error) => { exited = `could not be started: ${error.message}`; });
    driver.on("exit", (code, signal) => { exited = `ended (${code ?? signal})`; });
    const stop = () => {
        proxy.close();
        try { process.kill(-driver.pid); } catch { /* already gone */ }
    };
    const base = `http://127.0.0.1:${port}`;

    // One WebDriver command: its value, or an error that says what the driver answered.
    async function command(method, path, body) {
        const response = await fetch(base + path, {
            method, headers: { "content-type": "application/json" },
            body: body === undefined ? undefined : JSON.stringify(body), signal: AbortSignal.timeout(90000) });
        const { value } = await response.json();
        if (!response.ok) {
            const error = new Error(`${value.error}: ${value.message}`);
            error.webdriver = value.error;
            throw error;
        }
        return value;
    }

    try {
        // The driver is ready once it answers; 30 s is plenty for an X server and it to start.
        for (let waited = 0; ; waited += 100) {
            if (exited) throw new Error(`${xvfbRun} ${driverProgram} ${exited}; it said:\n${said}`);
            if (waited >= 30000) throw new Error(`${driverProgram} did not answer on ${base} within 30 s; it said:\n${said}`);
            const status = await command("GET", "/status").catch(() => null);
            if (status?.ready) break;
            await sleep(100);
        }
        const session = await command("POST", "/session", { capabilities: { alwaysMatch: {
            proxy: { proxyType: "manual", httpProxy: proxyAddress, sslProxy: proxyAddress },
            timeouts: { pageLoad: 60000, script: 30000 } } } });
        const at = `/session/${session.sessionId}`;
        const version = `${session.capabilities.browserName} ${session.capabilities.browserVersion}`;

        // A question is a function, sent as its source and applied to its arguments.
        const evaluate = async (question, ...args) => {
            try {
                return await command("POST", `${at}/execute/sync`,
                                     { script: `return (${question}).apply(null, arguments);`, args });
            } catch (error) {
                if (error.webdriver !== "javascript error") throw error;
                throw new Error(`a question to the page failed: ${error.message}\n`
                                + `--- it was:\n${String(question).split("\n").slice(0, 3).join("\n")}`);
            }
        };
        // The window is as much wider than the page's viewport as its frame
        // is; MiniBrowser's window keeps a width of its own at least (about
        // 447 px). The window is resized after the driver answers: the page's
        // width is read once it is the one asked for, or has not changed for
        // half a second.
        const settled = (want) => new Promise((resolve) => {
            let timer;
            const settle = () => {
                clearTimeout(timer);
                if (innerWidth === want) done();
                else timer = setTimeout(done, 500);
            };
            const done = () => {
                clearTimeout(timer);
                removeEventListener("resize", settle);
                resolve(innerWidth);
            };
            addEventListener("resize", settle);
            settle();
        });
        const windowWidth = async (width) => {
            let frame = 0, inner;
            for (let tries = 0; tries < 3; ++tries) {
                await command("POST", `${at}/window/rect`, { width: width + frame, height: 900 });
                inner = await evaluate(settled, width);
                if (inner === width) break;
                frame += width - inner;
            }
            return inner;
        };
        // Narrower than the window can be, the page is laid out in a frame of
        // that width: <frame> is { host, arrive }, the file: URL of a page
        // whose one <iframe> holds the page, and what to do once the page has
        // been opened anew (wait for it, inject what the tests ask). The
        // commands that follow go to the page in the frame, until the page is
        // opened again.
        let framed = null, leastWindow = 0;
        const setWidth = async (width, frame) => {
            if (framed && framed.host !== frame?.host) framed = null;
            if (!framed) {
                // Once the window has shown how narrow it can be, no need to try again.
                if (width >= leastWindow || !frame) {
                    const inner = await windowWidth(width);
                    if (inner === width || !frame) return inner;
                    leastWindow = inner;
                }
                await windowWidth(1400);
                await command("POST", `${at}/url`, { url: frame.host });
                framed = { host: frame.host, arrived: false };
            } else {
                await command("POST", `${at}/frame/parent`, {});
            }
            await evaluate((px) => { document.querySelector("iframe").style.width = `${px}px`; }, width);
            await command("POST", `${at}/frame`, { id: 0 });
            if (!framed.arrived) {
                await frame.arrive();  // in the frame, as every command that follows
                framed.arrived = true;
            }
            return evaluate(settled, width);
        };
        // The answer, once truthy, asked again at each change of the document
        // and of its readiness, within the script's timeout.
        const waitFor = async (question, deadline) => {
            const waiter = `const question = ${question};
                return new Promise((resolve) => {
                    const check = () => {
                        const answer = question();
                        if (!answer) return;
                        observer.disconnect();
                        document.removeEventListener("readystatechange", check);
                        resolve(answer);
                    };
                    const observer = new MutationObserver(check);
                    observer.observe(document, { subtree: true, childList: true, attributes: true, characterData: true });
                    document.addEventListener("readystatechange", check);
                    check();
                });`;
            await command("POST", `${at}/timeouts`, { script: deadline });
            try {
                return await command("POST", `${at}/execute/sync`, { script: waiter, args: [] });
            } catch (error) {
                if (error.webdriver !== "script timeout") throw error;
                throw new Error(`${deadline / 1000} s went by (and WebDriver does not say what the page threw)`);
            } finally {
                await command("POST", `${at}/timeouts`, { script: 30000 });
            }
        };
        return {
            version,
            requests,
            problems: null,
            open: (url) => {
                framed = null;
                return command("POST", `${at}/url`, { url });
            },
            inject: (source) => command("POST", `${at}/execute/sync`, { script: source, args: [] }),
            evaluate,
            waitFor,
            idle: () => proxy.idle(),
            async screenshot(file) {
                fs.writeFileSync(file, Buffer.from(await command("GET", `${at}/screenshot`), "base64"));
            },
            setWidth,
            // WebKitWebDriver has neither print media to emulate nor Print Page.
            emulatePrint: null,
            printToPDF: null,
            async close() {
                await command("DELETE", at).catch(() => {});
                stop();
            },
            kill: stop,
        };
    } catch (error) {
        stop();
        throw error;
    }
}

module.exports = { start };
