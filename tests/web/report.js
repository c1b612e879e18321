// The page's tests' report, as a person reads it whole: each distinct fault
// once, first, with where it shows (engines, schemes, scripts, widths), then
// how many checks passed and were skipped, and why they were skipped. Passing
// checks are counted, not listed.
//
// As node:test's reporter of check_page.js (node --test-reporter=./report.js),
// it also writes the faults, the counts and the checks' notes (their
// diagnostics) as JSON to the file that the variable VRH_PAGE_REPORT names,
// where it is set. As a program, it merges such files, one for each engine and
// scheme, into one report across engines, and ends with 1 where they hold a
// fault; it names those missing (their tests were not run, were skipped, or
// were stopped, as their own output says):
//
//   node report.js <report.json>...
//
// check_page.js marks each failure with where it shows ({ engine, scheme,
// scripts, at }) and what it says there (fault), which names the part that
// is wrong: failures that say the same are one fault. A failure without those
// marks counts as a fault of its own.
"use strict";
const fs = require("fs");
const path = require("path");

// Where a fault shows, in few words: for each engine, its schemes, scripts
// and places (a width, a print, a frame; "as opened" for the page as a whole),
// those alike written once.
function whereSaid(places) {
    const engines = new Map();
    for (const { engine = "?", scheme, scripts, at } of places) {
        if (!engines.has(engine)) engines.set(engine, new Map());
        const schemes = engines.get(engine);
        const key = scheme ?? "";
        if (!schemes.has(key)) schemes.set(key, new Map());
        const byScripts = schemes.get(key);
        const scriptsKey = scripts ?? "";
        if (!byScripts.has(scriptsKey)) byScripts.set(scriptsKey, new Set());
        byScripts.get(scriptsKey).add(at ?? "as opened");
    }
    const and = (words) => (words.length > 1 ? `${words.slice(0, -1).join(", ")} and ${words.at(-1)}` : words[0]);
    // The places, widths first and in order, then the rest, each once.
    const atSaid = (ats) => {
        const widths = [...ats]
            .map((at) => /^(\d+) px wide$/.exec(at)?.[1])
            .filter(Boolean)
            .map(Number)
            .sort((a, b) => a - b);
        const others = [...ats].filter((at) => !/^\d+ px wide$/.test(at)).sort();
        return and([...(widths.length ? [`${widths.join(", ")} px wide`] : []), ...others]);
    };
    // Entries of `map` (key → what is said of it) whose saying is the same, joined.
    const joined = (map, name) => {
        const said = new Map();
        for (const [key, text] of map) {
            if (!said.has(text)) said.set(text, []);
            said.get(text).push(key);
        }
        return [...said].map(([text, keys]) => {
            const named = keys.filter(Boolean);
            return named.length ? `${name(named)}${text ? `, ${text}` : ""}` : text;
        });
    };
    const perEngine = new Map(
        [...engines].map(([engine, schemes]) => {
            const perScheme = new Map(
                [...schemes].map(([scheme, byScripts]) => {
                    const perScripts = new Map([...byScripts].map(([scripts, ats]) => [scripts, atSaid(ats)]));
                    return [scheme, joined(perScripts, (keys) => `scripts ${and(keys)}`).join("; ")];
                }),
            );
            return [engine, joined(perScheme, (keys) => `${and(keys)} scheme${keys.length > 1 ? "s" : ""}`).join("; ")];
        }),
    );
    return joined(perEngine, and).join(" | ");
}

// The faults of failures (with their marks, see above), each once, in the
// order they first failed: what it says, the checks that said it, where, and
// the screenshots of the page as it was.
function faultsOf(failures) {
    const faults = new Map();
    for (const { check, fault, where, screenshot } of failures) {
        if (!faults.has(fault)) faults.set(fault, { fault, checks: [], where: [], screenshots: [] });
        const one = faults.get(fault);
        if (!one.checks.includes(check)) one.checks.push(check);
        one.where.push(where ?? {});
        if (screenshot && !one.screenshots.includes(screenshot)) one.screenshots.push(screenshot);
    }
    return [...faults.values()];
}

// The report's lines: the faults first, then the counts and why checks were skipped.
function said({ faults, passed, skipped, failed }, missing = []) {
    const lines = [];
    for (const { fault, checks, where, screenshots } of faults) {
        const [first, ...rest] = fault.split("\n").filter((line) => line.trim());
        lines.push(`✖ ${first}`, ...rest.map((line) => `  ${line}`));
        lines.push(`  where: ${whereSaid(where)} (${where.length} × failed)`);
        lines.push(...checks.map((check) => `  check: ${check}`));
        if (screenshots.length) {
            lines.push(`  ${screenshots[0]}` + (screenshots.length > 1 ? ` (and ${screenshots.length - 1} more)` : ""));
        }
        lines.push("");
    }
    const count = Object.values(skipped).reduce((sum, n) => sum + n, 0);
    lines.push(
        `${passed} checks passed, ${count} skipped, ${failed} failed` +
            (failed ? `: ${faults.length} distinct fault${faults.length === 1 ? "" : "s"}, above` : ""),
    );
    for (const [why, n] of Object.entries(skipped)) lines.push(`  skipped ${n} ×: ${why}`);
    if (missing.length) {
        lines.push(`no report from ${missing.join(", ")}: not run, skipped or stopped, as its own output says`);
    }
    return lines;
}

// node:test's reporter: the events of a run of check_page.js.
async function* reporter(source) {
    const failures = [],
        notes = [],
        skipped = {};
    let passed = 0;
    for await (const { type, data } of source) {
        if (type === "test:pass") {
            if (data.skip !== undefined) {
                const why = typeof data.skip === "string" ? data.skip : "skipped";
                skipped[why] = (skipped[why] ?? 0) + 1;
            } else if (data.details?.type !== "suite") {
                ++passed;
            }
        } else if (type === "test:fail") {
            const error = data.details?.error;
            // A suite fails with its checks: they say why.
            if (error?.failureType === "subtestsFailed") continue;
            const cause = error?.cause instanceof Error ? error.cause : error;
            failures.push({
                check: data.name,
                fault: cause?.fault ?? cause?.stack ?? String(cause),
                where: cause?.where ?? null,
                screenshot: cause?.screenshot ?? null,
            });
        } else if (type === "test:diagnostic" && data.nesting > 0) {
            notes.push(data.message);
        }
    }
    const run = { faults: faultsOf(failures), passed, skipped, failed: failures.length };
    const file = process.env.VRH_PAGE_REPORT;
    if (file) {
        fs.mkdirSync(path.dirname(file), { recursive: true });
        fs.writeFileSync(file, JSON.stringify({ ...run, notes }, null, 2) + "\n");
    }
    yield said(run).join("\n") + "\n";
    if (file) yield `(as JSON, with the checks' notes: ${file})\n`;
}

// The reports of several runs as one: each fault once, where it shows in any.
function merge(files) {
    const failures = [],
        missing = [],
        skipped = {};
    let passed = 0,
        failed = 0;
    for (const file of files) {
        let run;
        try {
            run = JSON.parse(fs.readFileSync(file, "utf8"));
        } catch (error) {
            if (error.code !== "ENOENT") throw error;
            missing.push(path.basename(path.dirname(file)));
            continue;
        }
        passed += run.passed;
        failed += run.failed;
        for (const [why, n] of Object.entries(run.skipped)) skipped[why] = (skipped[why] ?? 0) + n;
        for (const fault of run.faults) {
            for (const where of fault.where) {
                failures.push({
                    check: fault.checks[0],
                    fault: fault.fault,
                    where,
                    screenshot: fault.screenshots[0],
                });
            }
            // Every check that said it, not only the first.
            for (const check of fault.checks.slice(1)) failures.push({ check, fault: fault.fault, skip: true });
        }
    }
    const faults = faultsOf(failures.filter((one) => !one.skip));
    for (const { check, fault } of failures.filter((one) => one.skip)) {
        const one = faults.find((each) => each.fault === fault);
        if (!one.checks.includes(check)) one.checks.push(check);
    }
    return { run: { faults, passed, skipped, failed }, missing };
}

if (require.main === module) {
    const files = process.argv.slice(2);
    if (!files.length) {
        console.error("report: give the reports (JSON) of the page's tests to merge");
        process.exit(2);
    }
    const { run, missing } = merge(files);
    console.log(said(run, missing).join("\n"));
    process.exitCode = run.failed ? 1 : 0;
}

module.exports = reporter;
module.exports.whereSaid = whereSaid;
