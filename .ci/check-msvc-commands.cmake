# Reads the command lines of a build tree configured with an MSVC-style
# compiler (the clang-cl preset) and fails where real MSVC would go wrong:
#   - a GNU-only option on a compile or link line of the project's own code,
#     which cl rejects, or (-Wall) reads as /Wall and stops in its own headers;
#   - a source of the project compiled without /W4, /permissive- or /WX;
#   - the program compiled without /MT, the static runtime that lets vrh.exe
#     run where no Visual C++ redistributable is installed.
#
#   cmake -DBUILD=<build tree> -DSOURCE=<source tree> -P check-msvc-commands.cmake

cmake_minimum_required(VERSION 3.25)

foreach(var BUILD SOURCE)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "check-msvc-commands.cmake: -D${var}=... is missing")
    endif()
endforeach()

set(gnu_only [[(^| )(-W[a-z][^ ]*|-f[a-z][^ ]*|-std=[^ ]*|-pedantic[^ ]*|-static[^ ]*|-s|-l[^ ]+)( |$)]])
set(problems)

file(READ "${BUILD}/compile_commands.json" commands)
string(JSON count LENGTH "${commands}")
math(EXPR last "${count} - 1")
set(own 0)
set(program_seen OFF)
foreach(i RANGE ${last})
    string(JSON file GET "${commands}" ${i} file)
    string(JSON command GET "${commands}" ${i} command)
    cmake_path(RELATIVE_PATH file BASE_DIRECTORY "${SOURCE}" OUTPUT_VARIABLE relative)
    if(NOT relative MATCHES "^(src|tests)/")
        continue()  # GoogleTest's own sources, with GoogleTest's own options
    endif()
    math(EXPR own "${own} + 1")
    if(command MATCHES "${gnu_only}")
        list(APPEND problems "${relative}: GNU-only option '${CMAKE_MATCH_2}'")
    endif()
    foreach(option W4 permissive- WX)
        if(NOT command MATCHES "(^| )[-/]${option}( |$)")
            list(APPEND problems "${relative}: no /${option}")
        endif()
    endforeach()
    if(relative STREQUAL "src/main.cpp")
        set(program_seen ON)
        if(NOT command MATCHES "(^| )[-/]MT( |$)")
            list(APPEND problems "${relative}: not compiled with /MT (static runtime)")
        endif()
    endif()
endforeach()
if(own EQUAL 0 OR NOT program_seen)
    list(APPEND problems "the program's own sources are missing from ${BUILD}/compile_commands.json")
endif()

foreach(link_file CMakeFiles/vrh.dir/link.txt tests/CMakeFiles/vrh_tests.dir/link.txt)
    if(NOT EXISTS "${BUILD}/${link_file}")
        list(APPEND problems "no ${link_file} in ${BUILD}")
        continue()
    endif()
    file(READ "${BUILD}/${link_file}" link)
    string(STRIP "${link}" link)
    if(link MATCHES "${gnu_only}")
        list(APPEND problems "${link_file}: GNU-only link option '${CMAKE_MATCH_2}'")
    endif()
endforeach()

if(problems)
    list(JOIN problems "\n  " problems)
    message(FATAL_ERROR "Command lines that MSVC would not take as meant:\n  ${problems}")
endif()
message(STATUS "MSVC command lines: ${own} sources of the project, each with /W4 /permissive- /WX, "
               "the program with /MT, no GNU-only option")
