// What the page's program takes in place of a part of Emscripten's JavaScript
// library (the build links it with --js-library).
//
// vrh never formats a date or a time, but the C++ streams bring in the time
// facets of the locale, and with them strftime_l. Emscripten 3.1.6 (Debian
// 12's) writes it in its JavaScript library, on top of strftime: 7 KB of
// script that the page would carry and parse for nothing. This one writes
// nothing and returns 0, as strftime_l does when the text does not fit.
// Later releases (Debian 13's 3.1.69) build strftime_l from C into the
// WebAssembly, and their library has no such entry: there is nothing to
// replace. Either way, the build fails if the page's script carries
// Emscripten's strftime (cmake/strftime_l.cmake), as it would if a release
// renamed what the program imports: then this replacement replaces nothing.
if ("strftime_l" in LibraryManager.library) {
    mergeInto(LibraryManager.library, {
        strftime_l__deps: [],
        strftime_l: function (/* s, maxsize, format, tm, locale */) {
            return 0;
        },
    });
}
