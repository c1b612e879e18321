# The tests' library (puppeteer-core, axe-core, pdfjs-dist), as package-lock.json pins
# it, installed with npm ci into <LIBRARY>/node_modules, once per change of
# the lockfile; it never downloads a browser. The test web.library runs it
# before the page's tests, and the target page_benchmark before its run:
#
#   cmake -DNPM=<npm> -DSOURCE=<tests/web> -DLIBRARY=<folder> -P install_library.cmake
#
# Where npm is missing or cannot install it (offline, say), it says why and
# ends well, and the tests that need the library are skipped and say so;
# under CI (the variable CI set to anything but "false" or "0") it fails.
# npm ci may take as long as limits.json's "install" gives it, in seconds.
cmake_minimum_required(VERSION 3.20)
foreach(needed IN ITEMS NPM SOURCE LIBRARY)
    if(NOT DEFINED ${needed})
        message(FATAL_ERROR "give -DNPM=<npm> -DSOURCE=<tests/web> -DLIBRARY=<folder>")
    endif()
endforeach()

file(READ "${SOURCE}/limits.json" limits)
string(JSON install_limit GET "${limits}" install)
file(SHA256 "${SOURCE}/package-lock.json" lock_hash)
set(stamp "${LIBRARY}/node_modules/.installed-from-lock")
if(EXISTS "${stamp}")
    file(READ "${stamp}" installed_hash)
    if(installed_hash STREQUAL lock_hash)
        message(STATUS "The tests' library is installed, as package-lock.json pins it: ${LIBRARY}")
        return()
    endif()
endif()

set(why "")
if(NOT NPM OR NPM MATCHES "-NOTFOUND$" OR NOT EXISTS "${NPM}")
    set(why "npm is not there (Debian: apt-get install npm, then configure again)")
else()
    file(REMOVE_RECURSE "${LIBRARY}")
    file(COPY "${SOURCE}/package.json" "${SOURCE}/package-lock.json" DESTINATION "${LIBRARY}")
    # What is fetched, said before it is.
    include("${SOURCE}/library.cmake")
    vrh_tests_library_said(library "${SOURCE}/package-lock.json")
    message(STATUS "The tests' library: npm ci fetches ${library}, as package-lock.json pins them, into ${LIBRARY}")
    # Offline, npm's own retries would wait a minute and more before it gives
    # up: one retry, soon, and no request waits more than 15 s.
    # pdfjs-dist's optional canvas renders pages, which the tests never do.
    execute_process(COMMAND "${NPM}" ci --prefer-offline --no-audit --no-fund --ignore-scripts --omit=optional
                            --loglevel=error --no-update-notifier --fetch-retries=1
                            --fetch-retry-mintimeout=1000 --fetch-retry-maxtimeout=3000 --fetch-timeout=15000
                    WORKING_DIRECTORY "${LIBRARY}" RESULT_VARIABLE failed ERROR_VARIABLE said TIMEOUT ${install_limit})
    if(failed)
        # What npm said, without its stack trace.
        string(REGEX MATCHALL "[^\n]+" said "${said}")
        list(FILTER said EXCLUDE REGEX "^npm error +at |^ *$")
        list(LENGTH said count)
        if(count GREATER 3)
            list(SUBLIST said 0 3 said)
        endif()
        list(JOIN said "; " said)
        set(why "npm ci failed (${failed}): ${said}")
    else()
        file(WRITE "${stamp}" "${lock_hash}")
        return()
    endif()
endif()

set(message "The tests' library (puppeteer-core, axe-core, pdfjs-dist, as tests/web/package-lock.json pins them) is not "
            "installed: ${why}. Run the tests again where npm reaches its registry, or has the packages in its cache.")
if(NOT "$ENV{CI}" STREQUAL "" AND NOT "$ENV{CI}" STREQUAL "false" AND NOT "$ENV{CI}" STREQUAL "0")
    message(FATAL_ERROR ${message} " CI must test the page.")
endif()
message(WARNING ${message} " The page's tests are skipped.")
