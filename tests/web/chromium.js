// Headless Chromium, driven through the DevTools protocol over a pipe, for the
// page's test (check_page.js) and its benchmark (bench_page.js):
//
//   const browser = launch(<Chromium>, <profile folder>);
//   const tab = await browser.openTab();        // a fresh tab, on about:blank
//   await tab.open(<url>);                      // fails at once if it cannot be opened
//   const ms = await tab.waitFor(<expression>, <deadline in ms>);
//   const value = await tab.evaluate(<expression>);
//   await tab.close(); await browser.close();
//
// The browser is headless, with a profile of its own, without its background
// traffic and with every host name unresolvable; neither sandboxed nor in
// /dev/shm, which a container may keep small. A tab records each request its
// page makes (`requests`) and each error it throws or logs (`problems`):
// waitFor stops at the first of those, or at a question the page cannot
// answer, rather than at its deadline.
"use strict";
const { spawn } = require("child_process");

// Protocol errors that mean only that the page being asked is being replaced by
// the next one: the question is asked again.
const navigating = /Cannot find context with specified id|Execution context was destroyed|Inspected target navigated or closed/;

function launch(executable, profile) {
    if (!executable || executable.endsWith("-NOTFOUND")) {
        throw new Error("no Chromium or Chrome was found to open the page in (Debian: apt-get install chromium, "
                        + "then configure again)");
    }
    const chromium = spawn(executable, [
        "--headless", "--no-sandbox", "--disable-dev-shm-usage", "--disable-gpu", "--no-first-run",
        "--disable-background-networking", "--disable-component-update", "--disable-sync", "--disable-quic",
        "--host-resolver-rules=MAP * ~NOTFOUND", "--user-data-dir=" + profile,
        // It reads the protocol's messages on descriptor 3 and writes its own
        // on 4, each ended by a NUL.
        "--remote-debugging-pipe", "about:blank"], { stdio: ["ignore", "ignore", "pipe", "pipe", "pipe"] });
    let closing = false, said = "", nextId = 1, received = "";
    const pending = new Map(), sessions = new Map();
    // Whoever waits on the browser hears at once that it is gone.
    let ended;
    const gone = new Promise((resolve, reject) => { ended = reject; });
    gone.catch(() => {});
    chromium.stderr.on("data", (data) => { said += data; });
    chromium.on("error", (error) => ended(new Error(`${executable} could not be started: ${error.message}`)));
    chromium.on("exit", (code, signal) => {
        const error = new Error(`${executable} ended (${code ?? signal}) while the page was being tested; it said:\n${said}`);
        for (const { reject } of pending.values()) reject(error);
        if (!closing) ended(error);
    });

    chromium.stdio[4].on("data", (data) => {
        received += data;
        let end;
        while ((end = received.indexOf("\0")) >= 0) {
            const message = JSON.parse(received.slice(0, end));
            received = received.slice(end + 1);
            if (message.id && pending.has(message.id)) {
                const { resolve, reject, method } = pending.get(message.id);
                pending.delete(message.id);
                if (message.error) reject(new Error(`${method}: ${message.error.message}`));
                else resolve(message.result);
            } else if (message.sessionId && sessions.has(message.sessionId)) {
                sessions.get(message.sessionId).heard(message.method, message.params);
            }
        }
    });

    function send(method, params = {}, sessionId = undefined) {
        const id = nextId++;
        chromium.stdio[3].write(JSON.stringify({ id, method, params, sessionId }) + "\0");
        return Promise.race([gone, new Promise((resolve, reject) => pending.set(id, { resolve, reject, method }))]);
    }

    return {
        send,
        async openTab() {
            const { targetId } = await send("Target.createTarget", { url: "about:blank" });
            const { sessionId } = await send("Target.attachToTarget", { targetId, flatten: true });
            const tab = new Tab(targetId, sessionId, send, gone);
            sessions.set(sessionId, tab);
            await tab.send("Network.enable");
            await tab.send("Runtime.enable");
            await tab.send("Log.enable");
            return tab;
        },
        async close() {
            closing = true;
            await send("Browser.close").catch(() => {});
            chromium.kill();
        },
        kill() {
            closing = true;
            chromium.kill();
        },
    };
}

class Tab {
    constructor(targetId, sessionId, send, gone) {
        Object.assign(this, { targetId, sessionId, browserSend: send, gone });
        this.requests = [];   // each URL the page asked for
        this.problems = [];   // each error it threw or logged, as the console would show it
        this.listeners = [];
    }

    send(method, params = {}) {
        return this.browserSend(method, params, this.sessionId);
    }

    heard(method, params) {
        if (method === "Network.requestWillBeSent") {
            this.requests.push(params.request.url);
        } else if (method === "Runtime.exceptionThrown") {
            const details = params.exceptionDetails;
            this.problem("the page threw: " + (details.exception?.description ?? details.text)
                         + where(details.url, details.lineNumber, details.columnNumber, details.exception?.description));
        } else if (method === "Runtime.consoleAPICalled" && (params.type === "error" || params.type === "assert")) {
            const top = params.stackTrace?.callFrames?.[0];
            this.problem(`the page wrote an error to the console: `
                         + params.args.map((arg) => arg.value ?? arg.description ?? arg.type).join(" ")
                         + (top ? where(top.url, top.lineNumber, top.columnNumber) : ""));
        } else if (method === "Log.entryAdded" && params.entry.level === "error") {
            this.problem(`the browser logged an error for the page (${params.entry.source}): ${params.entry.text}`
                         + (params.entry.url ? ` (${params.entry.url})` : ""));
        }
    }

    problem(text) {
        this.problems.push(text);
        for (const listener of this.listeners) listener(text);
    }

    // Opens the URL; fails at once when the browser cannot.
    async open(url) {
        this.url = url;
        const { errorText } = await this.send("Page.navigate", { url });
        if (errorText) throw new Error(`the browser could not open ${url}: ${errorText}`);
    }

    // The value of a JavaScript expression in the page; what it threw, with the
    // expression's first line, when it throws.
    async evaluate(expression) {
        const { result, exceptionDetails } = await this.send("Runtime.evaluate", { expression, returnByValue: true });
        if (exceptionDetails) {
            throw new Error(`a question to the page failed: ${exceptionDetails.exception?.description ?? exceptionDetails.text}\n`
                            + `--- it was:\n${expression.trim().split("\n").slice(0, 3).join("\n")}`);
        }
        return result.value;
    }

    // Asks the expression again every 50 ms until it is truthy, and gives its
    // value. Stops at once when the page throws or logs an error, or when the
    // question fails other than because a new page is replacing the old; at the
    // deadline it says what `state`, an expression, last found.
    waitFor(expression, deadline, state) {
        return new Promise((resolve, reject) => {
            let settled = false;
            const settle = (then, value) => {
                if (settled) return;
                settled = true;
                clearTimeout(timer);
                this.listeners = [];
                then(value);
            };
            const stop = (error) => settle(reject, error);
            const timer = setTimeout(async () => {
                const found = await this.evaluate(state).then(JSON.stringify, (error) => error.message);
                stop(new Error(`${deadline / 1000} s went by, and nothing was thrown or logged; the page was at ${found}`));
            }, deadline);
            this.listeners.push((text) => stop(new Error(text)));
            if (this.problems.length) return stop(new Error(this.problems[0]));
            this.gone.catch(stop);
            const ask = () => {
                if (settled) return;
                this.evaluate(expression).then((value) => {
                    if (value) settle(resolve, value);
                    else setTimeout(ask, 50);
                }, (error) => {
                    if (navigating.test(error.message)) setTimeout(ask, 50);
                    else stop(error);
                });
            };
            ask();
        });
    }

    async close() {
        await this.browserSend("Target.closeTarget", { targetId: this.targetId });
    }
}

// " at <url>:<line>:<column>", unless the description already says where.
function where(url, line, column, description = "") {
    if (!url || description.includes(url)) return "";
    return ` (at ${url}:${line + 1}:${column + 1})`;
}

module.exports = { launch };
