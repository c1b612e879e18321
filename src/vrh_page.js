// What the page's program takes in place of a part of Emscripten's JavaScript
// library (the build links it with --js-library).
//
// vrh never formats a date or a time, but the C++ streams bring in the time
// facets of the locale, and with them strftime_l: Emscripten's is 7 KB of
// script that the page would carry and parse for nothing. This one writes
// nothing and returns 0, as strftime_l does when the text does not fit.
//
// A replacement of a name that Emscripten's library no longer has would
// replace nothing, so the link fails here instead; and one that the program
// no longer imports is left out of the page without a word, so the build
// checks the linked script for it (cmake/strftime_l.cmake).
const replacements = {
    strftime_l__deps: [],
    strftime_l: function (/* s, maxsize, format, tm, locale */) {
        return 0;
    },
};
for (const name of Object.keys(replacements)) {
    if (!name.includes("__") && !(name in LibraryManager.library))
        throw new Error(
            `src/vrh_page.js replaces ${name}, which Emscripten's library no longer has: ` +
                "find what the page's program now imports in its place, and replace that",
        );
}
mergeInto(LibraryManager.library, replacements);
