# Reads the command lines of a build tree configured with an MSVC-style
# compiler (the clang-cl preset) and fails where real MSVC would go wrong:
#   - a compiled file, the project's or GoogleTest's, without exactly one
#     runtime option (/MT, /MTd, /MD or /MDd), or with another one than the
#     rest: objects built for different C runtimes do not link together
#     (LNK2038). -DRUNTIME=MT (or MTd, MD, MDd) names the one expected; else
#     the project's first source sets it. The shipped build uses the static
#     /MT, so that vrh.exe needs no Visual C++ redistributable;
#   - a source of the project (src/, tests/) compiled without /W4,
#     /permissive- or /WX;
#   - a GNU-only option on a compile line of the project's own code or on a
#     link line of the project's targets, which cl and link reject, or (-Wall)
#     cl reads as /Wall and stops in its own headers.
# Windows resource scripts (.rc) go to rc, not cl: they are skipped.
#
# The compile lines come from compile_commands.json, the link lines from
# CMake's File API (link.commandFragments of each target in the codemodel-v2
# reply). CMake writes that reply only for a query made before the configure:
#
#   cmake -E make_directory <build tree>/.cmake/api/v1/query
#   cmake -E touch <build tree>/.cmake/api/v1/query/codemodel-v2
#   cmake --preset clang-cl
#   cmake -DBUILD=<build tree> -DSOURCE=<source tree> [-DRUNTIME=MT] -P .ci/check-msvc-commands.cmake

cmake_minimum_required(VERSION 3.25)

foreach(var BUILD SOURCE)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "check-msvc-commands.cmake: -D${var}=... is missing")
    endif()
endforeach()

set(runtimes MT MTd MD MDd)
if(DEFINED RUNTIME)
    string(REGEX REPLACE "^[-/]" "" expected "${RUNTIME}")
    if(NOT expected IN_LIST runtimes)
        message(FATAL_ERROR "check-msvc-commands.cmake: -DRUNTIME=${RUNTIME} is none of MT, MTd, MD, MDd")
    endif()
    set(expected_from "-DRUNTIME=${RUNTIME}")
endif()

# The GNU-only options among the arguments ${ARGN}, into ${out}.
function(gnu_only out)
    set(found ${ARGN})
    list(FILTER found INCLUDE REGEX [[^(-[Wf][a-z]|-std=|-pedantic|-static|-s$|-l.)]])
    list(JOIN found " " found)
    set(${out} "${found}" PARENT_SCOPE)
endfunction()

set(problems)

# Compile lines: every compiled file's runtime; the project's own options.
set(commands "[]")
if(EXISTS "${BUILD}/compile_commands.json")
    file(READ "${BUILD}/compile_commands.json" commands)
endif()
string(JSON count LENGTH "${commands}")
if(count EQUAL 0)
    message(FATAL_ERROR "No compile lines in ${BUILD}/compile_commands.json: "
                        "configure that build tree with the clang-cl preset first.")
endif()
math(EXPR last "${count} - 1")
set(own 0)
set(others 0)
foreach(i RANGE ${last})
    string(JSON file GET "${commands}" ${i} file)
    string(JSON command GET "${commands}" ${i} command)
    if(file MATCHES [[\.rc$]])
        continue()
    endif()
    separate_arguments(args NATIVE_COMMAND "${command}")
    # Named by its path in the source tree (else its absolute path) and by its
    # object, since GoogleTest compiles the same file for several libraries.
    cmake_path(RELATIVE_PATH file BASE_DIRECTORY "${SOURCE}" OUTPUT_VARIABLE relative)
    set(object ${args})
    list(FILTER object INCLUDE REGEX "^[-/]Fo")
    list(TRANSFORM object REPLACE "^[-/]Fo" "")
    if(relative MATCHES "^(src|tests)/")
        set(is_own ON)
        set(name "${relative} (${object})")
        math(EXPR own "${own} + 1")
    else()
        set(is_own OFF)
        set(name "${file} (${object})")
        math(EXPR others "${others} + 1")
    endif()

    set(runtime ${args})
    list(FILTER runtime INCLUDE REGEX "^[-/]M[TD]d?$")
    list(TRANSFORM runtime REPLACE "^[-/]" "")
    list(LENGTH runtime n)
    if(n EQUAL 0)
        list(APPEND problems "${name}: no runtime option (/MT, /MTd, /MD or /MDd)")
    elseif(n GREATER 1)
        list(JOIN runtime " /" runtime)
        list(APPEND problems "${name}: ${n} runtime options (/${runtime}), where one is wanted")
    else()
        list(APPEND with_${runtime} "${name}")
        if(is_own AND NOT DEFINED expected)
            set(expected ${runtime})
            set(expected_from "the runtime of ${relative}")
        endif()
    endif()

    if(NOT is_own)
        continue()  # GoogleTest's warning options are its own
    endif()
    gnu_only(found ${args})
    if(found)
        list(APPEND problems "${name}: GNU-only option ${found}")
    endif()
    foreach(option W4 permissive- WX)
        if(NOT "/${option}" IN_LIST args AND NOT "-${option}" IN_LIST args)
            list(APPEND problems "${name}: no /${option}")
        endif()
    endforeach()
endforeach()
foreach(runtime IN LISTS runtimes)
    if(DEFINED expected AND NOT runtime STREQUAL expected)
        foreach(name IN LISTS with_${runtime})
            list(APPEND problems "${name}: /${runtime}, where /${expected} is expected (${expected_from})")
        endforeach()
    endif()
endforeach()
if(own EQUAL 0)
    list(APPEND problems "no source of the project (src/, tests/) in ${BUILD}/compile_commands.json")
endif()
if(others EQUAL 0)
    list(APPEND problems "no source of GoogleTest in ${BUILD}/compile_commands.json: its runtime is unknown")
endif()

# Link lines of the project's targets (GoogleTest's belong to other projects
# of the codemodel); a static library has an archive line, no link line.
set(reply "${BUILD}/.cmake/api/v1/reply")
file(GLOB indexes "${reply}/index-*.json")
set(codemodel_file)
if(indexes)
    list(SORT indexes)
    list(GET indexes -1 index)  # the newest one is the current one
    file(READ "${index}" index)
    string(JSON codemodel_file ERROR_VARIABLE error GET "${index}" reply codemodel-v2 jsonFile)
endif()
if(NOT codemodel_file)
    message(FATAL_ERROR "No codemodel-v2 in CMake's File API reply (${reply}): create the empty file "
                        "${BUILD}/.cmake/api/v1/query/codemodel-v2 before configuring, then configure again.")
endif()
file(READ "${reply}/${codemodel_file}" codemodel)
string(JSON project GET "${codemodel}" configurations 0 directories 0 projectIndex)
string(JSON count LENGTH "${codemodel}" configurations 0 targets)
math(EXPR last "${count} - 1")
set(linked)
foreach(i RANGE ${last})
    string(JSON target_project GET "${codemodel}" configurations 0 targets ${i} projectIndex)
    string(JSON target_file GET "${codemodel}" configurations 0 targets ${i} jsonFile)
    if(NOT target_project EQUAL project)
        continue()
    endif()
    file(READ "${reply}/${target_file}" target)
    string(JSON name GET "${target}" name)
    string(JSON fragments ERROR_VARIABLE no_link GET "${target}" link commandFragments)
    if(no_link)
        continue()
    endif()
    list(APPEND linked ${name})
    set(line)
    string(JSON n LENGTH "${fragments}")
    math(EXPR n "${n} - 1")
    foreach(j RANGE ${n})
        string(JSON fragment GET "${fragments}" ${j} fragment)
        string(APPEND line " ${fragment}")
    endforeach()
    separate_arguments(args NATIVE_COMMAND "${line}")
    gnu_only(found ${args})
    if(found)
        list(APPEND problems "link of ${name}: GNU-only option ${found}")
    endif()
endforeach()
foreach(name vrh vrh_tests)
    if(NOT name IN_LIST linked)
        list(APPEND problems "no link line of ${name} in CMake's File API reply (${reply})")
    endif()
endforeach()

if(problems)
    list(JOIN problems "\n  " problems)
    message(FATAL_ERROR "Command lines that MSVC would not take as meant:\n  ${problems}")
endif()
math(EXPR total "${own} + ${others}")
list(JOIN linked ", " linked)
message(STATUS "MSVC command lines: ${total} compiled files (${own} of the project, ${others} of GoogleTest), "
               "each with the runtime /${expected}; the project's with /W4 /permissive- /WX; no GNU-only "
               "option there nor on the link lines of ${linked}")
