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
const { limits, Lost, heard } = require("./drivers");

// The promise, or, once `seconds` have gone by, the error that late() makes:
// fetch's own signal ends a request, not the wait for its answer's body.
function within(seconds, promise, late) {
    promise.catch(() => {});
    let timer;
    const timeout = new Promise((resolve, reject) => {
        timer = setTimeout(() => reject(late()), seconds * 1000);
    });
    return Promise.race([promise, timeout]).finally(() => clearTimeout(timer));
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// A port that nothing listens on now, from the system.
function freePort() {
    return new Promise((resolve, reject) => {
        const server = net
            .createServer()
            .on("error", reject)
            .listen(0, "127.0.0.1", () => {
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
        const server = net
            .createServer((connection) => {
                last = Date.now();
                connection
                    .once("data", (data) => {
                        requests.push(
                            data[0] === 0x16
                                ? "an https: request, its address encrypted"
                                : data.toString("latin1").split(/\r?\n/)[0],
                        );
                        connection.destroy();
                    })
                    .on("error", () => {});
            })
            .on("error", reject)
            .listen(0, "127.0.0.1", () => resolve(server));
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
    const driver = spawn(xvfbRun, ["-a", "-s", "-screen 0 1600x1200x24", driverProgram, `--port=${port}`], {
        detached: true,
        stdio: ["ignore", "pipe", "pipe"],
        env: {
            ...process.env,
            WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS: "1",
            GTK_THEME: scheme === "dark" ? "Adwaita:dark" : "Adwaita",
        },
    });
    const output = heard();
    let ended = null,
        lost = null;
    driver.stdout.on("data", output.add);
    driver.stderr.on("data", output.add);
    driver.on("error", (error) => {
        ended = `could not be started: ${error.message}`;
    });
    driver.on("exit", (code, signal) => {
        ended = code === null ? `signal ${signal}` : `exit status ${code}`;
    });
    let stopped = false;
    const stop = () => {
        if (stopped) return;
        stopped = true;
        proxy.close();
        try {
            process.kill(-driver.pid, "SIGKILL");
        } catch {
            /* already gone */
        }
    };
    const lose = (why) => {
        if (!lost) {
            lost = Object.assign(new Lost(`WebKit ${why}${output.saying()}`), { why });
            stop();
        }
        return lost;
    };
    const base = `http://127.0.0.1:${port}`;

    // One WebDriver command, within `seconds`: its value, or an error that
    // says what the driver answered. A driver that ends, or does not answer,
    // is lost.
    async function command(what, method, path, body, seconds = limits.answer) {
        if (lost) throw lost;
        const asked = `${what} (${method} ${path.replace(/^\/session\/[^/]+/, "")})`;
        if (ended) throw lose(`had ended (WebKitWebDriver: ${ended}) when asked to ${asked}`);
        let response, value;
        try {
            ({ response, value } = await within(
                seconds,
                (async () => {
                    const answer = await fetch(base + path, {
                        method,
                        headers: { "content-type": "application/json" },
                        body: body === undefined ? undefined : JSON.stringify(body),
                        signal: AbortSignal.timeout(2 * seconds * 1000),
                    });
                    return { response: answer, value: (await answer.json()).value };
                })(),
                () => lose(`did not answer within ${seconds} s when asked to ${asked}`),
            ));
        } catch (error) {
            if (lost) throw lost;
            const how = ended
                ? `ended (WebKitWebDriver: ${ended})`
                : `could not be reached (${error.cause?.code ?? error.message})`;
            throw lose(`${how} when asked to ${asked}`);
        }
        if (!response.ok) {
            const error = new Error(`${value.error}: ${value.message}`);
            error.webdriver = value.error;
            throw error;
        }
        return value;
    }

    // The driver is ready once it answers, and its browser once it has a
    // session, within the limit for a browser to start.
    const late = new Error("late");
    let session;
    try {
        session = await within(
            limits.start,
            (async () => {
                for (;;) {
                    if (ended) throw new Error(`ended (${ended})`);
                    const status = await fetch(`${base}/status`).then(
                        (response) => response.json(),
                        () => null,
                    );
                    if (status?.value?.ready) break;
                    await sleep(100);
                }
                return command(
                    "start a session (and its browser)",
                    "POST",
                    "/session",
                    {
                        capabilities: {
                            alwaysMatch: {
                                proxy: { proxyType: "manual", httpProxy: proxyAddress, sslProxy: proxyAddress },
                                timeouts: { pageLoad: limits.page * 1000, script: limits.answer * 1000 },
                            },
                        },
                    },
                    limits.start,
                );
            })(),
            () => late,
        );
    } catch (error) {
        const how =
            error === late
                ? `it did not answer on ${base} within ${limits.start} s`
                : `it ${error.why ?? error.message}`;
        lost = null;
        lose(`did not start: asked to run ${driverProgram} --port=${port} under ${xvfbRun}, ${how}`);
        throw lost;
    }

    try {
        const at = `/session/${session.sessionId}`;
        const version = `${session.capabilities.browserName} ${session.capabilities.browserVersion}`;

        // A question is a function, sent as its source and applied to its arguments.
        const evaluate = async (question, ...args) => {
            try {
                return await command(
                    `answer a question in the page (${String(question).slice(0, 60)}…)`,
                    "POST",
                    `${at}/execute/sync`,
                    { script: `return (${question}).apply(null, arguments);`, args },
                );
            } catch (error) {
                if (error.webdriver !== "javascript error") throw error;
                throw new Error(
                    `a question to the page failed: ${error.message}\n` +
                        `--- it was:\n${String(question).split("\n").slice(0, 3).join("\n")}`,
                );
            }
        };
        // The answer, once truthy, asked again at each change of the
        // document, of its readiness and of the window's size, within the
        // page's limit.
        const waitFor = async (question, seconds = limits.page) => {
            const waiter = `const question = ${question}, args = arguments;
                return new Promise((resolve) => {
                    const check = () => {
                        const answer = question.apply(null, args);
                        if (!answer) return;
                        observer.disconnect();
                        document.removeEventListener("readystatechange", check);
                        removeEventListener("resize", check);
                        resolve(answer);
                    };
                    const observer = new MutationObserver(check);
                    observer.observe(document, { subtree: true, childList: true, attributes: true, characterData: true });
                    document.addEventListener("readystatechange", check);
                    addEventListener("resize", check);
                    check();
                });`;
            await command("set how long a script may run", "POST", `${at}/timeouts`, { script: seconds * 1000 });
            try {
                return await command(
                    "wait for the page",
                    "POST",
                    `${at}/execute/sync`,
                    { script: waiter, args: [] },
                    seconds + limits.answer,
                );
            } catch (error) {
                if (error.webdriver !== "script timeout") throw error;
                throw new Error(`${seconds} s went by (and WebDriver does not say what the page threw)`);
            } finally {
                if (!lost) {
                    await command("set how long a script may run", "POST", `${at}/timeouts`, {
                        script: limits.answer * 1000,
                    });
                }
            }
        };
        // The window is as much wider than the page's viewport as its frame
        // is; MiniBrowser's window keeps a width of its own at least (about
        // 447 px). The driver answers with the window's new size, and the page
        // is laid out at that, less the frame, once it has seen the change.
        // The page's width, once it is `width`: asked once, and waited for
        // only where the page has not seen it yet.
        const widthOf = async (width) => {
            const now = await evaluate(() => innerWidth);
            return now === width ? now : waitFor(new Function(`return innerWidth === ${width} && innerWidth;`));
        };
        let frame = null;
        const windowWidth = async (width) => {
            frame ??= await evaluate(() => outerWidth - innerWidth);
            const { width: reached } = await command(
                `resize its window to ${width + frame} px`,
                "POST",
                `${at}/window/rect`,
                { width: width + frame, height: 900 },
            );
            return widthOf(reached - frame);
        };
        // Narrower than the window can be, the page is laid out in a frame of
        // that width: <frame> is { host, arrive }, the file: URL of a page
        // whose one <iframe> holds the page, and what to do once the page has
        // been opened anew (wait for it, inject what the tests ask). The
        // commands that follow go to the page in the frame, until the page is
        // opened again.
        let framed = null,
            leastWindow = 0;
        const setWidth = async (width, frame) => {
            if (framed && framed.host !== frame?.host) {
                await command("go back from the frame to the page that holds it", "POST", `${at}/frame`, { id: null });
                framed = null;
            }
            if (!framed) {
                // Once the window has shown how narrow it can be, no need to try again.
                if (width >= leastWindow || !frame) {
                    const inner = await windowWidth(width);
                    if (inner === width || !frame) return inner;
                    leastWindow = inner;
                }
                await windowWidth(1400);
                await command("open the page in a frame", "POST", `${at}/url`, { url: frame.host }, limits.page);
                framed = { host: frame.host, arrived: false };
            } else {
                await command("go back from the frame to the page that holds it", "POST", `${at}/frame/parent`, {});
            }
            await evaluate((px) => {
                document.querySelector("iframe").style.width = `${px}px`;
            }, width);
            await command("go into the frame", "POST", `${at}/frame`, { id: 0 });
            if (!framed.arrived) {
                await frame.arrive(); // in the frame, as every command that follows
                framed.arrived = true;
            }
            return widthOf(width);
        };
        return {
            version,
            requests,
            problems: null,
            open: (url) => {
                framed = null;
                return command(`open ${url}`, "POST", `${at}/url`, { url }, limits.page + limits.answer);
            },
            inject: (source) =>
                command("run the tests' script in the page", "POST", `${at}/execute/sync`, {
                    script: source,
                    args: [],
                }),
            evaluate,
            waitFor,
            idle: () => proxy.idle(),
            async screenshot(file) {
                fs.writeFileSync(
                    file,
                    Buffer.from(await command("take a screenshot", "GET", `${at}/screenshot`), "base64"),
                );
            },
            setWidth,
            // WebKitWebDriver has neither print media to emulate nor Print Page.
            emulatePrint: null,
            printToPDF: null,
            async close() {
                if (!lost && !ended) await command("end its session", "DELETE", at).catch(() => {});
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
