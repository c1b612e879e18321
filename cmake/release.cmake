# The version and its release day, from the newest heading of CHANGELOG.md,
# "## <version> - <YYYY-MM-DD>" (changelog.cmake says what a heading is), where
# a release writes them and nowhere else.
# Included by CMakeLists.txt before project(); leaves vrh_version and
# vrh_release_time, 00:00 UTC of that day in seconds since 1970-01-01 00:00
# UTC, which every entry of the archives carries. A changed CHANGELOG.md
# makes the build configure again.

set(changelog "${CMAKE_CURRENT_SOURCE_DIR}/CHANGELOG.md")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${changelog}")
include("${CMAKE_CURRENT_LIST_DIR}/changelog.cmake")  # what a heading is
vrh_changelog_headings("${changelog}")
if(vrh_headings EQUAL 0)
    message(FATAL_ERROR "CHANGELOG.md: write a heading \"## <version> - <YYYY-MM-DD>\" above the newest release's "
                        "entry: CMake takes vrh's version and release day from it, and finds no heading (a line "
                        "that starts with \"##\").")
endif()
set(line "${vrh_heading_1_line}")
set(heading "${vrh_heading_1_text}")
if(vrh_heading_1_version STREQUAL "")
    message(FATAL_ERROR "CHANGELOG.md:${line}: write the newest release's heading as "
                        "\"## <version> - <YYYY-MM-DD>\" (such as \"## 1.2 - 2027-03-01\"), not \"${heading}\": "
                        "CMake takes vrh's version and release day from it.")
endif()
set(vrh_version "${vrh_heading_1_version}")
set(day "${vrh_heading_1_day}")
string(REGEX MATCH "^(....)-(..)-(..)$" day_parts "${day}")

# Days since 1970-01-01 of a day of the Gregorian calendar, counted in years
# that start on 1 March, so that a leap day ends its year.
math(EXPR y "1${CMAKE_MATCH_1} - 10000")  # the leading 1 keeps 0-led numbers decimal
math(EXPR m "1${CMAKE_MATCH_2} - 100")
math(EXPR d "1${CMAKE_MATCH_3} - 100")
if(m LESS_EQUAL 2)
    math(EXPR y "${y} - 1")
    math(EXPR m "${m} + 9")
else()
    math(EXPR m "${m} - 3")
endif()
math(EXPR days "${y} * 365 + ${y} / 4 - ${y} / 100 + ${y} / 400 + (153 * ${m} + 2) / 5 + ${d} - 1 - 719468")
math(EXPR vrh_release_time "${days} * 86400")

# The day back from those seconds, as CMake itself writes it: a day that no
# calendar has (2027-02-30, or month 13) comes back as another.
set(written "")
if(days GREATER_EQUAL 0)
    if(DEFINED ENV{SOURCE_DATE_EPOCH})
        set(saved_epoch "$ENV{SOURCE_DATE_EPOCH}")
    endif()
    set(ENV{SOURCE_DATE_EPOCH} ${vrh_release_time})
    string(TIMESTAMP written "%Y-%m-%d" UTC)
    if(DEFINED saved_epoch)
        set(ENV{SOURCE_DATE_EPOCH} "${saved_epoch}")
    else()
        unset(ENV{SOURCE_DATE_EPOCH})
    endif()
endif()
if(NOT written STREQUAL day)
    message(FATAL_ERROR "CHANGELOG.md:${line}: write the day vrh ${vrh_version} is released in that heading, as "
                        "<YYYY-MM-DD>: ${day} is not a day of the calendar from 1970 on.")
endif()
