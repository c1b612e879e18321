# Checks the command lines that a build with a compiler taking cl's options
# (cl, or clang-cl) gives, as CMake's file API shows them (codemodel v2: each
# target's compile groups and link command fragments), whatever the generator,
# without building anything:
#
#   cmake -DBUILD=<build tree> -DSOURCE=<source tree> [-DCONFIG=<config>] -P msvc_command_lines.cmake
#
# Every compiled file, GoogleTest's too, has the static runtime /MT, since
# mixed runtimes do not link; the project's own sources have its warnings
# (/W4 /permissive-) as errors (/WX); no compile or link line of the project
# has an option that only GCC and Clang take; vrh.exe is linked with /Brepro,
# which leaves the link time out of it.

cmake_minimum_required(VERSION 3.20)
set(gnu_only " -(W[a-z][^ ]*|std=[^ ]*|pedantic[^ ]*|static)")
set(faults)
set(own_sources "${SOURCE}/src")
set(own_tests "${SOURCE}/tests")

# CMake answers a query that is there when it starts to configure, so the
# query is written and the build tree configured again, as it stands.
set(api "${BUILD}/.cmake/api/v1")
file(REMOVE_RECURSE "${api}/reply")
file(WRITE "${api}/query/codemodel-v2" "")
execute_process(COMMAND "${CMAKE_COMMAND}" "${BUILD}" OUTPUT_VARIABLE said ERROR_VARIABLE said RESULT_VARIABLE status)
file(GLOB index "${api}/reply/index-*.json")
if(NOT status EQUAL 0 OR NOT index)
    message(FATAL_ERROR "${said}\nConfiguring ${BUILD} again, for CMake's file API to describe it, failed "
                        "(${status}) and said what is above.")
endif()
function(read_reply variable name)
    file(READ "${api}/reply/${name}" json)
    set(${variable} "${json}" PARENT_SCOPE)
endfunction()
get_filename_component(index "${index}" NAME)
read_reply(index "${index}")
string(JSON codemodel_file GET "${index}" reply codemodel-v2 jsonFile)
read_reply(codemodel "${codemodel_file}")

# The configuration that the test runs for, or else the only one there is.
string(JSON count LENGTH "${codemodel}" configurations)
math(EXPR last "${count} - 1")
set(configuration "")
foreach(i RANGE ${last})
    string(JSON name GET "${codemodel}" configurations ${i} name)
    if(i EQUAL 0 OR name STREQUAL CONFIG)
        set(configuration ${i})
    endif()
endforeach()
string(JSON name GET "${codemodel}" configurations ${configuration} name)
set(runtime MT)
if(name STREQUAL "Debug")
    set(runtime MTd)
endif()

# Joins the fragments at `json`'s member `member` into `variable`, each option
# between spaces.
function(join_fragments variable json member)
    set(line " ")
    string(JSON count ERROR_VARIABLE none LENGTH "${json}" ${member})
    if(NOT none AND count GREATER 0)
        math(EXPR last "${count} - 1")
        foreach(i RANGE ${last})
            string(JSON fragment GET "${json}" ${member} ${i} fragment)
            string(APPEND line "${fragment} ")
        endforeach()
    endif()
    set(${variable} "${line}" PARENT_SCOPE)
endfunction()

set(googletest_compiled FALSE)
set(compiled 0)
string(JSON count LENGTH "${codemodel}" configurations ${configuration} targets)
math(EXPR last_target "${count} - 1")
foreach(t RANGE ${last_target})
    string(JSON target GET "${codemodel}" configurations ${configuration} targets ${t} name)
    string(JSON target_file GET "${codemodel}" configurations ${configuration} targets ${t} jsonFile)
    read_reply(json "${target_file}")
    string(JSON groups ERROR_VARIABLE none LENGTH "${json}" compileGroups)
    if(none)  # a target that compiles nothing
        set(groups 0)
    endif()
    math(EXPR last_group "${groups} - 1")
    foreach(g RANGE 0 ${last_group})
        if(g GREATER last_group)  # RANGE 0 -1 runs too, for 0 and -1
            break()
        endif()
        string(JSON language GET "${json}" compileGroups ${g} language)
        if(NOT language MATCHES "^(C|CXX)$")  # the resource compiler takes none of these
            continue()
        endif()
        join_fragments(command "${json}" "compileGroups;${g};compileCommandFragments")
        string(JSON sources LENGTH "${json}" compileGroups ${g} sourceIndexes)
        math(EXPR last_source "${sources} - 1")
        foreach(s RANGE ${last_source})
            string(JSON index GET "${json}" compileGroups ${g} sourceIndexes ${s})
            string(JSON file GET "${json}" sources ${index} path)
            cmake_path(ABSOLUTE_PATH file BASE_DIRECTORY "${SOURCE}" NORMALIZE)
            math(EXPR compiled "${compiled} + 1")
            if(file MATCHES "gtest-all")
                set(googletest_compiled TRUE)
            endif()
            if(NOT command MATCHES " [-/]${runtime} ")
                list(APPEND faults "${file} (${target}) is compiled without the static runtime /${runtime}")
            endif()
            cmake_path(IS_PREFIX own_sources "${file}" NORMALIZE in_sources)
            cmake_path(IS_PREFIX own_tests "${file}" NORMALIZE in_tests)
            if(in_sources OR in_tests)
                foreach(option IN ITEMS W4 permissive- WX)  # each as /option or -option
                    if(NOT command MATCHES " [-/]${option} ")
                        list(APPEND faults "${file} (${target}) is compiled without /${option}")
                    endif()
                endforeach()
                if(command MATCHES "${gnu_only}")
                    list(APPEND faults "${file} (${target}) is compiled with ${CMAKE_MATCH_0}, which only GCC and "
                                       "Clang take")
                endif()
            endif()
        endforeach()
    endforeach()

    if(target MATCHES "^vrh")
        join_fragments(line "${json}" "link;commandFragments")
        if(line MATCHES "${gnu_only}")
            list(APPEND faults "${target} links with ${CMAKE_MATCH_0}, which only GCC and Clang take")
        endif()
        if(target STREQUAL "vrh" AND NOT line MATCHES " [-/]Brepro ")
            list(APPEND faults "vrh.exe is not linked with /Brepro")
        endif()
    endif()
endforeach()
if(NOT googletest_compiled)
    list(APPEND faults "GoogleTest is not compiled in ${BUILD}")
endif()

if(faults)
    list(JOIN faults "\n" faults)
    message(FATAL_ERROR "${faults}")
endif()
message(STATUS "The ${name} configuration's command lines for ${compiled} files of ${count} targets, as CMake's "
               "file API gives them, hold /${runtime} everywhere, the warnings and /WX, no GCC-only option, and "
               "/Brepro.")
