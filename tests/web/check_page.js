// Opens the page as a user does and checks what it shows:
//
//   node check_page.js <page> <browser> <expected table> <work folder>
//
// - the page matches its .sha256 file;
// - copied alone into an empty folder and opened from disk in headless
//   Chromium, with every host name unresolvable, it runs the program to its
//   end within 60 s (the page marks its body then);
// - its table, on screen, holds the program's standard output byte for byte,
//   and nothing shows as standard error;
// - the plot has one point of height and one of velocity per row, each where
//   its panel's axes put the row's time and value (each grid line and tick
//   carries the value it stands for);
// - the page asks for nothing but itself and the data it holds (data: URLs),
//   and throws no error.
//
// The browser is driven through the DevTools protocol over a pipe, so that the
// test waits for the page itself rather than for a fixed time.
"use strict";
const { spawn } = require("child_process");
const crypto = require("crypto");
const fs = require("fs");
const path = require("path");

const [page, browser, expectedTable, work] = process.argv.slice(2);
if (!work) fail("give <page> <browser> <expected table> <work folder>");
if (!browser) fail("no Chromium or Chrome was found to open the page in (Debian: apt-get install chromium)");

let chromium;
let finished = false;
function fail(message) {
    console.error("check_page: " + message);
    if (chromium) chromium.kill();
    process.exit(1);
}

// The page and its SHA-256 file, as they were built.
const name = path.basename(page);
const bytes = fs.readFileSync(page);
const hash = crypto.createHash("sha256").update(bytes).digest("hex");
const recorded = fs.readFileSync(page + ".sha256", "utf8");
if (recorded !== `${hash}  ${name}\n`) fail(`${name}.sha256 does not hold the page's SHA-256 (${hash}): ${recorded}`);
console.log(`${name}: ${bytes.length} bytes, SHA-256 ${hash}`);

// Alone in an empty folder.
fs.rmSync(work, { recursive: true, force: true });
fs.mkdirSync(path.join(work, "alone"), { recursive: true });
const copy = path.join(work, "alone", name);
fs.copyFileSync(page, copy);
const url = "file://" + copy;

// Headless, with a profile of its own, without the browser's own background
// traffic and with every host name unresolvable; neither sandboxed nor in
// /dev/shm, which a container may keep small. It reads the protocol's
// messages on descriptor 3 and writes its own on 4, each ended by a NUL.
chromium = spawn(browser, [
    "--headless", "--no-sandbox", "--disable-dev-shm-usage", "--disable-gpu", "--no-first-run",
    "--disable-background-networking", "--disable-component-update", "--disable-sync", "--disable-quic",
    "--host-resolver-rules=MAP * ~NOTFOUND", "--user-data-dir=" + path.join(work, "profile"),
    "--remote-debugging-pipe", "about:blank"], { stdio: ["ignore", "ignore", "pipe", "pipe", "pipe"] });
let browserErrors = "";
chromium.stderr.on("data", (data) => { browserErrors += data; });
chromium.on("exit", (code) => {
    if (!finished) fail(`${browser} ended early (${code}):\n${browserErrors}`);
});
const deadline = setTimeout(() => fail("the page did not run the program to its end within 60 s"), 60000);

let nextId = 1;
const pending = new Map();
const requests = [];
const exceptions = [];
let received = "";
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
        } else if (message.method === "Network.requestWillBeSent") {
            requests.push(message.params.request.url);
        } else if (message.method === "Runtime.exceptionThrown") {
            exceptions.push(message.params.exceptionDetails.exception?.description
                            ?? message.params.exceptionDetails.text);
        }
    }
});

function send(method, params = {}, sessionId = undefined) {
    const id = nextId++;
    chromium.stdio[3].write(JSON.stringify({ id, method, params, sessionId }) + "\0");
    return new Promise((resolve, reject) => pending.set(id, { resolve, reject, method }));
}

(async () => {
    const { targetId } = await send("Target.createTarget", { url: "about:blank" });
    const { sessionId } = await send("Target.attachToTarget", { targetId, flatten: true });
    const inPage = (method, params) => send(method, params, sessionId);
    const evaluate = async (expression) =>
        (await inPage("Runtime.evaluate", { expression, returnByValue: true })).result.value;
    await inPage("Network.enable");
    await inPage("Runtime.enable");
    await inPage("Page.navigate", { url });

    // The page marks its body once the program has ended and the plot is drawn.
    // While the page loads, the question may find no document to ask, and is
    // asked again.
    let shownAfter;
    while (!(shownAfter = await evaluate(
        "document.body.dataset.program === 'ended' && document.readyState === 'complete' && performance.now()")
        .catch(() => 0))) {
        if (exceptions.length) fail("the page throws: " + exceptions.join("\n"));
        await new Promise((resolve) => setTimeout(resolve, 50));
    }
    console.log(`the program ran to its end ${Math.round(shownAfter)} ms after the page was opened`);
    await new Promise((resolve) => setTimeout(resolve, 500));  // a request made on the way out shows too

    const shown = await evaluate(`(() => {
        const output = document.getElementById("output"), errors = document.getElementById("errors");
        const visible = (element) => element.checkVisibility({ opacityProperty: true, visibilityProperty: true });
        const numbers = (panel, selector, ...names) => Array.from(document.querySelectorAll(
            "#plot g.panel." + panel + " " + selector), (item) => names.map((name) => Number(item.getAttribute(name))));
        const panel = (name) => ({ points: numbers(name, "circle.point", "cx", "cy"),
                                   grid: numbers(name, "line.grid", "data-value", "y1"),
                                   ticks: numbers(name, "line.tick", "data-time", "x1") });
        return { table: output.textContent, tableVisible: visible(output), errors: errors.textContent,
                 height: panel("height"), velocity: panel("velocity") };
    })()`);
    finished = true;
    clearTimeout(deadline);
    await send("Browser.close").catch(() => {});

    const faults = [];
    const expected = fs.readFileSync(expectedTable, "utf8");
    if (shown.table !== expected) {
        faults.push("the page's table differs from the program's standard output:\n--- shown:\n"
                    + JSON.stringify(shown.table) + "\n--- expected:\n" + JSON.stringify(expected));
    }
    if (!shown.tableVisible) faults.push("the page's table is not visible");
    if (shown.errors !== "") faults.push("the page shows something on standard error:\n" + shown.errors);

    const rows = Array.from(shown.table.matchAll(/^ cas:(\S+)\t x: (\S+)\t v: (\S+)$/gm),
                            (match) => ({ t: Number(match[1]), height: Number(match[2]), velocity: Number(match[3]) }));
    // The straight line through the first and last of [value, position] pairs,
    // if every pair lies on it.
    const axis = (pairs) => {
        if (pairs.length < 2) return null;
        const [[v0, p0], [v1, p1]] = [pairs[0], pairs[pairs.length - 1]];
        const at = (value) => p0 + (p1 - p0) * (value - v0) / (v1 - v0);
        return pairs.every(([value, position]) => Math.abs(at(value) - position) < 0.5) ? at : null;
    };
    for (const quantity of ["height", "velocity"]) {
        const { points, grid, ticks } = shown[quantity];
        if (rows.length === 0 || points.length !== rows.length) {
            faults.push(`the plot has ${points.length} points of ${quantity} for ${rows.length} rows of the table`);
            continue;
        }
        const across = axis(ticks), up = axis(grid);
        if (!across || !up) {
            faults.push(`the ${quantity} panel's axes are not even: ticks ${JSON.stringify(ticks)}, grid ${JSON.stringify(grid)}`);
            continue;
        }
        rows.forEach((row, i) => {
            const [cx, cy] = points[i];
            if (Math.abs(across(row.t) - cx) >= 0.5 || Math.abs(up(row[quantity]) - cy) >= 0.5) {
                faults.push(`the ${quantity} point of the row at ${row.t} s is at (${cx}, ${cy}), where the axes put `
                            + `(${across(row.t)}, ${up(row[quantity])})`);
            }
        });
    }

    const others = requests.filter((request) => request !== url && !request.startsWith("data:"));
    if (others.length) faults.push("the page asks for more than itself: " + others.join(", "));
    if (exceptions.length) faults.push("the page throws: " + exceptions.join("\n"));

    if (faults.length) fail(faults.join("\n"));
    process.exit(0);
})().catch((error) => fail(error.stack));
