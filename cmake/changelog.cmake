# CHANGELOG.md's headings, where each release names its version and day: a
# heading is a line that starts with "##" but not "###", and a release's reads
# "## <version> - <YYYY-MM-DD>". release.cmake takes the newest release from
# here, and .ci/readme checks every heading through it:
#
#   cmake -DCHANGELOG=<file> -DOUT=<file> -P cmake/changelog.cmake
#
# writes "<line>:<version>:<day>:<heading>" for each heading into OUT, the
# version and the day empty where the heading is not a release's.

# vrh_changelog_headings(<file>) sets, in the caller, vrh_headings to how many
# headings the file has, and for each, numbered from 1, newest first:
# vrh_heading_<n>_line, _text, and _version and _day (empty unless it is a release's).
function(vrh_changelog_headings file)
    file(READ "${file}" text)
    set(count 0)
    set(line 0)
    while(NOT text STREQUAL "")
        math(EXPR line "${line} + 1")
        string(FIND "${text}" "\n" end)
        if(end EQUAL -1)
            set(row "${text}")
            set(text "")
        else()
            string(SUBSTRING "${text}" 0 ${end} row)
            math(EXPR end "${end} + 1")
            string(SUBSTRING "${text}" ${end} -1 text)
        endif()
        if(NOT row MATCHES "^##([^#]|$)")
            continue()
        endif()
        math(EXPR count "${count} + 1")
        set(version "")
        set(day "")
        if(row MATCHES "^## ([0-9]+([.][0-9]+)+) - ([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])$")
            set(version "${CMAKE_MATCH_1}")
            set(day "${CMAKE_MATCH_3}")
        endif()
        set(vrh_heading_${count}_line "${line}" PARENT_SCOPE)
        set(vrh_heading_${count}_text "${row}" PARENT_SCOPE)
        set(vrh_heading_${count}_version "${version}" PARENT_SCOPE)
        set(vrh_heading_${count}_day "${day}" PARENT_SCOPE)
    endwhile()
    set(vrh_headings ${count} PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    vrh_changelog_headings("${CHANGELOG}")
    set(out "")
    foreach(n RANGE 1 ${vrh_headings})
        if(n GREATER vrh_headings)  # none: RANGE 1 0 still gives 1
            break()
        endif()
        string(APPEND out "${vrh_heading_${n}_line}:${vrh_heading_${n}_version}:${vrh_heading_${n}_day}:"
                          "${vrh_heading_${n}_text}\n")
    endforeach()
    file(WRITE "${OUT}" "${out}")
endif()
