# Checks the command lines that a build with a compiler taking cl's options
# (cl, or clang-cl) gives, as its compile_commands.json and link rules show
# them, without building anything:
#
#   cmake -DBUILD=<build tree> -DSOURCE=<source tree> -P msvc_command_lines.cmake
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

file(READ "${BUILD}/compile_commands.json" commands)
string(JSON count LENGTH "${commands}")
math(EXPR last "${count} - 1")
set(googletest_compiled FALSE)
foreach(i RANGE ${last})
    string(JSON file GET "${commands}" ${i} file)
    string(JSON command GET "${commands}" ${i} command)
    if(file MATCHES "\\.rc$")  # the resource compiler takes none of these
        continue()
    endif()
    if(file MATCHES "gtest-all")
        set(googletest_compiled TRUE)
    endif()
    if(NOT command MATCHES " [-/]MT ")
        list(APPEND faults "${file} is compiled without the static runtime /MT")
    endif()
    cmake_path(IS_PREFIX own_sources "${file}" NORMALIZE in_sources)
    cmake_path(IS_PREFIX own_tests "${file}" NORMALIZE in_tests)
    if(in_sources OR in_tests)
        foreach(option IN ITEMS W4 permissive- WX)  # each as /option or -option
            if(NOT command MATCHES " [-/]${option} ")
                list(APPEND faults "${file} is compiled without /${option}")
            endif()
        endforeach()
        if(command MATCHES "${gnu_only}")
            list(APPEND faults "${file} is compiled with ${CMAKE_MATCH_0}, which only GCC and Clang take")
        endif()
    endif()
endforeach()
if(NOT googletest_compiled)
    list(APPEND faults "GoogleTest is not compiled in ${BUILD}")
endif()

file(GLOB links "${BUILD}/CMakeFiles/vrh*.dir/link.txt" "${BUILD}/tests/CMakeFiles/vrh*.dir/link.txt")
foreach(link IN LISTS links)
    file(READ "${link}" line)
    if(line MATCHES "${gnu_only}")
        list(APPEND faults "${link} links with ${CMAKE_MATCH_0}, which only GCC and Clang take")
    endif()
endforeach()
file(READ "${BUILD}/CMakeFiles/vrh.dir/link.txt" line)
if(NOT line MATCHES " /Brepro ")
    list(APPEND faults "vrh.exe is not linked with /Brepro")
endif()

if(faults)
    list(JOIN faults "\n" faults)
    message(FATAL_ERROR "${faults}")
endif()
