// What the page's program takes in place of a part of Emscripten's JavaScript
// library (the build links it with --js-library).
//
// vrh never formats a date or a time, but the C++ streams bring in the time
// facets of the locale, and with them strftime_l: Emscripten's is 7 KB of
// script that the page would carry and parse for nothing. This one writes
// nothing and returns 0, as strftime_l does when the text does not fit.
mergeInto(LibraryManager.library, {
    strftime_l__deps: [],
    strftime_l: function (/* s, maxsize, format, tm, locale */) {
        return 0;
    },
});
