# The page's script, as Emscripten linked it (SCRIPT), carries src/vrh_page.js's
# strftime_l, and not Emscripten's strftime, which is what the replacement
# keeps out. A library entry that the program does not import is left out of
# the script without a word, so a program that stops importing strftime_l
# (a newer Emscripten or C++ library calling something else) fails here.
#
#   cmake -DSCRIPT=<vrh_web.js> -P cmake/strftime_l.cmake
file(READ "${SCRIPT}" script)
if(NOT script MATCHES "function _strftime_l\\([^)]*\\)[ \n]*{[ \n]*return 0;?[ \n]*}")
    message(FATAL_ERROR "${SCRIPT} lacks src/vrh_page.js's strftime_l: the program no longer imports it, so the "
                        "replacement was left out. Find what it imports in its place (the functions that the "
                        "script hands it), and replace that in src/vrh_page.js, or take the replacement out.")
endif()
if(script MATCHES "function _strftime\\(|var _strftime ?=")
    message(FATAL_ERROR "${SCRIPT} carries Emscripten's strftime (7 KB), which src/vrh_page.js's strftime_l "
                        "keeps out: the program now imports it by itself. Replace it in src/vrh_page.js too.")
endif()
