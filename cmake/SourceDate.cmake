# What is shipped carries one date, so that one commit builds and packs to the
# same bytes wherever and whenever it is built. The date is, first found:
#   - SOURCE_DATE_EPOCH from the environment, as distributions set it;
#   - the time of the commit being built, in a git checkout of vrh;
#   - the release date of this version, below, in a source tree without git.
# It goes into the zip and tar entries (cpack reads SOURCE_DATE_EPOCH) and into
# the header of vrh.exe built with MinGW-w64 (its linker reads it too). An MSVC
# build is linked with /Brepro, which puts a hash of the contents there instead.
#
# Sets VRH_SOURCE_DATE (seconds since 1970, UTC) and defines
# vrh_stamp_source_date(<target>), which links <target> with that date.

set(vrh_release_date 1797292800)  # 2026-12-15 00:00:00 UTC, the release of vrh 1.0

if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(VRH_SOURCE_DATE "$ENV{SOURCE_DATE_EPOCH}")
    set(vrh_date_from "SOURCE_DATE_EPOCH")
else()
    set(VRH_SOURCE_DATE ${vrh_release_date})
    set(vrh_date_from "the release date of vrh ${PROJECT_VERSION} (not a git checkout of vrh)")
    find_package(Git QUIET)
    if(GIT_FOUND)
        # Only a checkout of vrh itself counts, not one that happens to hold the sources.
        execute_process(COMMAND "${GIT_EXECUTABLE}" rev-parse --show-toplevel --absolute-git-dir
                        WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}"
                        OUTPUT_VARIABLE git_dirs OUTPUT_STRIP_TRAILING_WHITESPACE
                        RESULT_VARIABLE git_failed ERROR_QUIET)
        string(REPLACE "\n" ";" git_dirs "${git_dirs}")
        set(git_top "")
        if(NOT git_failed)
            list(GET git_dirs 0 git_top)
            file(REAL_PATH "${git_top}" git_top)
        endif()
        file(REAL_PATH "${CMAKE_SOURCE_DIR}" source_top)
        if(git_top STREQUAL source_top)
            execute_process(COMMAND "${GIT_EXECUTABLE}" log -1 --format=%ct%n%h
                            WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}"
                            OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE
                            RESULT_VARIABLE git_failed ERROR_QUIET)
            if(NOT git_failed AND commit MATCHES "^([0-9]+)\n(.+)$")
                set(VRH_SOURCE_DATE ${CMAKE_MATCH_1})
                set(vrh_date_from "the time of commit ${CMAKE_MATCH_2}")
            endif()
            # A new commit, checkout or reset moves HEAD and appends to its log:
            # the next build configures again and takes the new date.
            list(GET git_dirs 1 git_dir)
            foreach(file "${git_dir}/HEAD" "${git_dir}/logs/HEAD")
                if(EXISTS "${file}")
                    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${file}")
                endif()
            endforeach()
        endif()
    endif()
endif()
if(NOT VRH_SOURCE_DATE MATCHES "^[0-9]+$")
    message(FATAL_ERROR "SOURCE_DATE_EPOCH must be a whole number of seconds, not '${VRH_SOURCE_DATE}'")
endif()

# string(TIMESTAMP) reads SOURCE_DATE_EPOCH: the date, written for people.
set(saved_epoch "$ENV{SOURCE_DATE_EPOCH}")
set(ENV{SOURCE_DATE_EPOCH} ${VRH_SOURCE_DATE})
string(TIMESTAMP vrh_date_text "%Y-%m-%d %H:%M:%S UTC" UTC)
set(ENV{SOURCE_DATE_EPOCH} "${saved_epoch}")
message(STATUS "vrh: dated ${vrh_date_text}, ${vrh_date_from}")

function(vrh_stamp_source_date target)
    if(MINGW)
        set_property(TARGET ${target} PROPERTY
                     CXX_LINKER_LAUNCHER "${CMAKE_COMMAND}" -E env SOURCE_DATE_EPOCH=${VRH_SOURCE_DATE})
    elseif(MSVC)
        target_link_options(${target} PRIVATE /Brepro)
    endif()
endfunction()
