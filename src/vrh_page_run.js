// What the page does with scripts on. The build has put into it what vrh
// printed when the page was built: the table, the data table and the plot,
// which the first paint shows. After that paint (the page starts this script
// then), vrh runs here, in this browser, and its standard output is held
// against the built table. The same bytes: the page shows this run, and
// says so in its footer. Other bytes: it says so above the table, and shows
// them, in the table, the data table and the plot, drawn anew from them. A
// failure: it says so above the table. Once vrh has ended and the page shows
// its run, the body is marked program ended, for whatever waits on the page.
//
// The build links this before Emscripten's own script, which reads from
// Module what vrh's standard streams are, what follows its end and how its
// WebAssembly is made ready: from the page, never from a file beside it.
(function () {
    "use strict";
    var byId = document.getElementById.bind(document);
    var output = byId("output"),
        errors = byId("errors"),
        footer = byId("version");
    var caption = byId("plot-caption"),
        figure = caption.parentNode;
    var built = output.textContent,
        printed = "";

    function say(text) {
        errors.hidden = false;
        errors.textContent += text + "\n";
    }

    // The plot of other rows in place of the built one: drawn once, as the
    // build draws it, for every width.
    function draw(data) {
        figure.querySelectorAll(".plot").forEach(function (plot) {
            plot.remove();
        });
        if (data.length) caption.insertAdjacentHTML("beforebegin", vrhParts.plot(data));
    }

    // Once vrh has ended: its output, held against the built one, shown.
    function ended() {
        var same = printed === built,
            data = vrhParts.rows(printed);
        if (!same) {
            say(
                "vrh printed other bytes in this browser than when this page was built: the table, " +
                    "the data table and the plot show what it printed here.",
            );
            byId("rows").tBodies[0].innerHTML = vrhParts.table(data);
            draw(data);
        }
        output.innerHTML = vrhParts.output(printed);
        footer.textContent = footer.textContent.replace("when this page was built", "in this browser");
        document.body.dataset.program = "ended";
    }

    function failed(error) {
        say(
            "vrh could not run in this browser (" + error + "): the table is the one printed when this page was built.",
        );
    }

    // The program's WebAssembly, as the build put it into the page before this
    // script: deflated, then base64, in vrhProgram.
    function program() {
        var base64 = vrhProgram,
            bytes;
        if (Uint8Array.fromBase64) {
            bytes = Uint8Array.fromBase64(base64);
        } else {
            var binary = atob(base64);
            bytes = new Uint8Array(binary.length);
            for (var i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
        }
        return new Response(new Blob([bytes]).stream().pipeThrough(new DecompressionStream("deflate"))).arrayBuffer();
    }

    // In a browser there is no command interpreter, so "pause" does nothing.
    Module.print = function (line) {
        printed += line + "\n";
    };
    Module.printErr = say;
    Module.postRun = [ended];
    Module.instantiateWasm = function (imports, receive) {
        Promise.resolve()
            .then(program)
            .then(function (bytes) {
                return WebAssembly.instantiate(bytes, imports);
            })
            .then(function (made) {
                receive(made.instance);
            })
            .catch(failed);
        return {};
    };
})();
