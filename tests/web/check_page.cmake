# Opens the page as a user does and checks what it shows:
#
#   cmake -DPAGE=<page> -DBROWSER=<chromium> -DTABLE=<expected table> -P check_page.cmake
#
# - the page matches its .sha256 file;
# - copied alone into an empty folder and opened from disk, with every host
#   unreachable, its <pre> holds the program's standard output byte for byte
#   and nothing appears as standard error;
# - the plot has one point of height and one of velocity per row;
# - it asks for nothing but itself and what it holds (data: and blob: URLs).
#
# The browser works in web.page/ of the current directory.

cmake_minimum_required(VERSION 3.20)
if(NOT DEFINED PAGE OR NOT DEFINED TABLE)
    message(FATAL_ERROR "check_page.cmake: give -DPAGE=<page>, -DBROWSER=<chromium> and -DTABLE=<expected table>")
endif()
if(NOT BROWSER)
    message(FATAL_ERROR "no Chromium or Chrome was found to open the page in (Debian: apt-get install chromium)")
endif()
get_filename_component(name "${PAGE}" NAME)

file(SHA256 "${PAGE}" hash)
file(READ "${PAGE}.sha256" recorded)
if(NOT recorded STREQUAL "${hash}  ${name}\n")
    message(FATAL_ERROR "${name}.sha256 does not hold the page's SHA-256 (${hash}):\n${recorded}")
endif()
file(SIZE "${PAGE}" size)
message(STATUS "${name}: ${size} bytes, SHA-256 ${hash}")

set(work "${CMAKE_CURRENT_BINARY_DIR}/web.page")
file(REMOVE_RECURSE "${work}")
file(MAKE_DIRECTORY "${work}/alone")
file(COPY "${PAGE}" DESTINATION "${work}/alone")

# Headless, with a profile of its own, without the browser's own background
# traffic, every host name unresolvable, and the network log kept; neither
# sandboxed nor in /dev/shm, which a container may keep small. The time budget
# lets the page run its scripts to the end before the DOM is dumped.
execute_process(
    COMMAND "${BROWSER}" --headless --no-sandbox --disable-dev-shm-usage --disable-gpu --no-first-run
            --disable-background-networking --disable-component-update --disable-sync --disable-quic
            "--host-resolver-rules=MAP * ~NOTFOUND"
            "--user-data-dir=${work}/profile" "--log-net-log=${work}/net.json" --virtual-time-budget=10000
            --dump-dom "file://${work}/alone/${name}"
    OUTPUT_VARIABLE dom
    ERROR_VARIABLE browser_errors
    RESULT_VARIABLE status
    TIMEOUT 120)
file(WRITE "${work}/dom.html" "${dom}")
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${BROWSER} failed (${status}):\n${browser_errors}")
endif()

# The text of the element <pre id="`id`"...>, its entities decoded, into `var`.
function(pre_text id var)
    if(NOT dom MATCHES "<pre id=\"${id}\"[^>]*>([^<]*)</pre>")
        message(FATAL_ERROR "the page shows no <pre id=\"${id}\"> (the DOM is in ${work}/dom.html)")
    endif()
    set(text "${CMAKE_MATCH_1}")
    foreach(entity IN ITEMS "&lt;=<" "&gt;=>" "&quot;=\"" "&#39;='" "&amp;=&")
        string(REGEX MATCH "^([^=]*)=(.*)$" pair "${entity}")
        string(REPLACE "${CMAKE_MATCH_1}" "${CMAKE_MATCH_2}" text "${text}")
    endforeach()
    set(${var} "${text}" PARENT_SCOPE)
endfunction()

# Compared as hex, so that every byte counts.
file(READ "${TABLE}" table HEX)
pre_text(output shown)
string(HEX "${shown}" shown_hex)
if(NOT shown_hex STREQUAL table)
    message(FATAL_ERROR "the page's table differs from the program's standard output.\n--- shown:\n${shown}\n"
                        "--- shown (hex):\n${shown_hex}\n--- expected (hex):\n${table}")
endif()
pre_text(errors shown_errors)
if(NOT shown_errors STREQUAL "")
    message(FATAL_ERROR "the page shows something on standard error:\n${shown_errors}")
endif()

# One point per row, for each quantity.
string(REGEX MATCHALL "\n cas:" rows "\n${shown}")
list(LENGTH rows row_count)
foreach(quantity IN ITEMS height velocity)
    string(REGEX MATCHALL "<circle class=\"${quantity} point\"" points "${dom}")
    list(LENGTH points point_count)
    if(NOT point_count EQUAL row_count OR row_count EQUAL 0)
        message(FATAL_ERROR "the plot has ${point_count} points of ${quantity} for ${row_count} rows of the table")
    endif()
endforeach()

# Every request made for the page (those of the browser itself have no origin)
# is for the page itself or for what it holds.
file(STRINGS "${work}/net.json" page_requests REGEX "\"network_isolation_key\":\"file://")
string(REGEX MATCHALL "\"url\":\"[^\"]*\"" urls "${page_requests}")
list(REMOVE_DUPLICATES urls)
foreach(url IN LISTS urls)
    if(NOT url MATCHES "^\"url\":\"(file|data|blob):")
        message(FATAL_ERROR "the page asks for more than itself: ${url}")
    endif()
endforeach()
