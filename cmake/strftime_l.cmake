# The page's script, as Emscripten linked it (SCRIPT), carries none of
# Emscripten's strftime in JavaScript, which src/vrh_page.js's strftime_l
# keeps out: 7 KB that vrh never runs. A release whose program imports it
# under another name, past that replacement, fails here.
#
#   cmake -DSCRIPT=<vrh_web.js> -P cmake/strftime_l.cmake
file(READ "${SCRIPT}" script)
# Its name, and the tables of its conversions, which no rename takes away.
if(script MATCHES "_strftime[^_A-Za-z0-9]|EXPANSION_RULES_[0-9]")
    message(FATAL_ERROR "${SCRIPT} carries Emscripten's strftime in JavaScript (\"${CMAKE_MATCH_0}\"), 7 KB that "
                        "src/vrh_page.js's strftime_l keeps out: this Emscripten's program imports it by another "
                        "way. Find the name it imports (the functions that the script hands the WebAssembly), and "
                        "replace that in src/vrh_page.js.")
endif()
