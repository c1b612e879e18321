# Runs vrh as a user does, standard input from the null device, and checks its standard
# output, standard error, exit status and "pause" against one row of run_vrh_cases.cmake:
#
#   cmake -DVRH=<program> -DCASE=<case> [-DEMULATOR=<runner>] -P run_vrh.cmake
#
# "pause" is seen where it runs. A Windows program (vrh.exe) hands it to the host's cmd,
# whose prompt is worded in the host's language: it is learnt from `cmd /c pause`, run the
# same way, and counted in standard output. Elsewhere the stand-in in stand_in/ comes first
# on PATH: it prints "<pause>" and logs each call.
#
# cmake -E compare_files decides. Where sed and diff are found, `diff -u` shows what
# differs over `sed -n l` listings of both files, in which a tab is \t, a carriage return
# \r and each line end $. A run leaves its files in run_vrh-<case>/ here. Its report
# starts with the case's row, as <file>:<line>:, where an editor or a terminal finds it.

cmake_minimum_required(VERSION 3.20)

# Each row names its case; the one named CASE sets the want_ variables.
set(cases "")
function(vrh_case name stdout line_end stderr status pause where)
    set(cases ${cases} ${name} PARENT_SCOPE)
    if(name STREQUAL CASE)
        foreach(field IN ITEMS stdout line_end stderr status pause)
            set(want_${field} "${${field}}" PARENT_SCOPE)
        endforeach()
        set(want_args "${ARGN}" PARENT_SCOPE)
    endif()
endfunction()
set(rows "${CMAKE_CURRENT_LIST_DIR}/run_vrh_cases.cmake")
include("${rows}")
if(NOT DEFINED VRH OR NOT DEFINED want_stdout)
    list(JOIN cases ", " cases)
    message(FATAL_ERROR "run_vrh.cmake: give -DVRH=<program> and -DCASE=<case>, a row of run_vrh_cases.cmake: "
                        "${cases} (CASE is \"${CASE}\")")
endif()
# The row, as <file>:<line>: a function cannot learn the line it is called from, so the
# line is counted from the top of the file to the row that names the case.
file(READ "${rows}" text)
string(REGEX MATCH "(^|\n)[ \t]*vrh_case\\([ \t]*${CASE}[ \t)]" found "${text}")
set(row "${rows}")  # the file alone, where the row is written in a way not foreseen here
if(found)
    string(FIND "${text}" "${found}" at)
    string(SUBSTRING "${text}" 0 ${at} above)
    string(REGEX REPLACE "[^\n]" "" above "${found}${above}")
    string(LENGTH "x${above}" line)  # one more than the line ends above it
    set(row "${rows}:${line}")
endif()

set(work "${CMAKE_CURRENT_BINARY_DIR}/run_vrh-${CASE}")
file(REMOVE_RECURSE "${work}")
file(MAKE_DIRECTORY "${work}")
if(CMAKE_HOST_WIN32)
    set(null_device NUL)
else()
    set(null_device /dev/null)
endif()

# What one "pause" prints, into pause_prints.
set(env "")
if(VRH MATCHES "[.]exe$")
    execute_process(COMMAND ${EMULATOR} cmd /c pause INPUT_FILE ${null_device} OUTPUT_FILE "${work}/pause_prints"
                    ERROR_QUIET TIMEOUT 120)
    file(READ "${work}/pause_prints" prompt)
    if(prompt STREQUAL "")
        message(FATAL_ERROR "`cmd /c pause` printed nothing here, so whether vrh ran \"pause\" cannot be seen: "
                            "run this case where it prints its prompt.")
    endif()
else()
    set(ENV{PATH} "${CMAKE_CURRENT_LIST_DIR}/stand_in:$ENV{PATH}")
    set(ENV{PAUSE_LOG} "${work}/pause.log")
    set(env "PATH=\"${CMAKE_CURRENT_LIST_DIR}/stand_in:$PATH\" PAUSE_LOG=\"$ENV{PAUSE_LOG}\" ")
    file(WRITE "${work}/pause.log" "")
    file(WRITE "${work}/pause_prints" "<pause>\n")
endif()

# The expected bytes: the table, then what one "pause" prints; and standard error.
configure_file("${CMAKE_CURRENT_LIST_DIR}/expected_table.txt" "${work}/table" @ONLY NEWLINE_STYLE ${want_line_end})
execute_process(COMMAND "${CMAKE_COMMAND}" -E cat "${work}/table" "${work}/pause_prints"
                OUTPUT_FILE "${work}/expected_stdout" COMMAND_ERROR_IS_FATAL ANY)
file(CONFIGURE OUTPUT "${work}/expected_stderr" CONTENT "${want_stderr}" @ONLY NEWLINE_STYLE ${want_line_end})

set(command ${EMULATOR} "${VRH}" ${want_args})
set(stdout "${work}/stdout")
if(want_stdout STREQUAL "closed_pipe")
    set(command sh "${CMAKE_CURRENT_LIST_DIR}/closed_pipe.sh" "${work}/pipe" ${command})
    set(redirect "")
elseif(want_stdout STREQUAL "file")
    set(redirect " >\"${stdout}\"")
else()
    set(stdout "${want_stdout}")
    set(redirect " >${stdout}")
endif()
execute_process(COMMAND ${command} INPUT_FILE ${null_device} OUTPUT_FILE "${stdout}" ERROR_FILE "${work}/stderr"
                RESULT_VARIABLE status TIMEOUT 120)

# Appends `what` to `failed` where file `actual` differs from file `expected`, and how to
# `shown`.
set(failed "")
set(shown "")
find_program(SED sed)
find_program(DIFF diff)
function(compare what expected actual)
    execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${expected}" "${actual}" RESULT_VARIABLE differ)
    if(differ EQUAL 0)
        return()
    endif()
    set(failed ${failed} "${what}" PARENT_SCOPE)
    if(SED AND DIFF)
        execute_process(COMMAND "${SED}" -n l "${expected}" OUTPUT_FILE "${expected}.listing")
        execute_process(COMMAND "${SED}" -n l "${actual}" OUTPUT_FILE "${actual}.listing")
        execute_process(COMMAND "${DIFF}" -u -L "${what}, expected" -L "${what}, came"
                                "${expected}.listing" "${actual}.listing" OUTPUT_VARIABLE listing)
        string(APPEND shown "${listing}\n")
    else()
        string(APPEND shown "${what} differs: compare ${actual} with what was expected, ${expected}\n\n")
    endif()
    execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files --ignore-eol "${expected}" "${actual}"
                    RESULT_VARIABLE differ)
    if(differ EQUAL 0)
        string(APPEND shown "${what}: they differ only in their line ends (LF or CR LF).\n\n")
    endif()
    set(shown "${shown}" PARENT_SCOPE)
endfunction()

list(TRANSFORM command PREPEND "\"")
list(TRANSFORM command APPEND "\"")
list(JOIN command " " command)
if(want_stdout STREQUAL "file")
    compare("standard output" "${work}/expected_stdout" "${stdout}")
endif()
compare("standard error" "${work}/expected_stderr" "${work}/stderr")
if(NOT status STREQUAL want_status)
    list(APPEND failed "exit status")
endif()

if(DEFINED prompt)
    # Each "pause" printed the prompt once in standard output.
    file(READ "${stdout}" out)
    string(REPLACE "${prompt}" "" without "${out}")
    string(LENGTH "${out}" out_length)
    string(LENGTH "${without}" without_length)
    string(LENGTH "${prompt}" prompt_length)
    math(EXPR runs "(${out_length} - ${without_length}) / ${prompt_length}")
else()
    file(STRINGS "${work}/pause.log" calls)
    list(LENGTH calls runs)
endif()
if(NOT runs EQUAL want_pause)
    list(APPEND failed "\"pause\" runs")
endif()

if(failed)
    list(JOIN failed ", " failed)
    set(outcome "vrh failed the \"${CASE}\" case: ${failed}")
else()
    set(outcome "vrh passed the \"${CASE}\" case")
endif()
message(NOTICE "${row}: ${outcome}\n"
               "It ran as\n"
               "  ${env}${command} <${null_device}${redirect}\n\n"
               "${shown}"
               "exit status: ${status}, expected ${want_status}\n"
               "\"pause\" runs: ${runs}, expected ${want_pause}\n"
               "the run's files: ${work}")
if(failed)
    # cmake -P exits non-zero only on an error, which CMake heads with this script's own
    # line; from CMake 3.29 on, the report above, led by the row, stands alone.
    if(CMAKE_VERSION VERSION_GREATER_EQUAL 3.29)
        cmake_language(EXIT 1)
    endif()
    message(FATAL_ERROR "${row}: ${outcome}")
endif()
