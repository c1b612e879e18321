# Runs vrh the way a user does, standard input from /dev/null, and checks its
# standard output byte for byte, its standard error and its exit status.
#
#   cmake -DVRH=<program> -DCASE=<case> -DEXPECTED=<table file> -DWORK=<scratch dir>
#         [-DSTAND_IN=<dir holding a stand-in "pause">] [-DEMULATOR=<runner>] -P run_vrh.cmake
#
# Cases:
#   table     plain run; the stand-in "pause" must run once, after the whole table
#   args      the same with command-line arguments, which change nothing
#   full      standard output cannot be written: "pause" still runs once, the status is not 0
#   windows   the host's own "pause"; every line end is a carriage return and a line feed

cmake_minimum_required(VERSION 3.25)

foreach(var VRH CASE EXPECTED WORK)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "run_vrh.cmake: -D${var}=... is missing")
    endif()
endforeach()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(out "${WORK}/stdout")
set(err "${WORK}/stderr")
set(pause_log "${WORK}/pause.log")
file(READ "${EXPECTED}" table)

if(DEFINED STAND_IN)
    set(ENV{PATH} "${STAND_IN}:$ENV{PATH}")
    set(ENV{PAUSE_LOG} "${pause_log}")
endif()

set(args)
if(CASE STREQUAL "args")
    set(args --help -x "two words" -)
elseif(CASE STREQUAL "full")
    set(out /dev/full)
endif()

execute_process(
    COMMAND ${EMULATOR} "${VRH}" ${args}
    INPUT_FILE /dev/null
    OUTPUT_FILE "${out}"
    ERROR_FILE "${err}"
    RESULT_VARIABLE status
    TIMEOUT 120)
file(READ "${err}" stderr_text)

# Fails with the first byte where `actual` and `wanted` part.
function(expect_same what actual wanted)
    if(actual STREQUAL wanted)
        return()
    endif()
    string(LENGTH "${actual}" actual_length)
    string(LENGTH "${wanted}" wanted_length)
    set(at 0)
    while(at LESS actual_length AND at LESS wanted_length)
        string(SUBSTRING "${actual}" ${at} 1 a)
        string(SUBSTRING "${wanted}" ${at} 1 w)
        if(NOT a STREQUAL w)
            break()
        endif()
        math(EXPR at "${at} + 1")
    endwhile()
    message(FATAL_ERROR "${what}: ${actual_length} bytes where ${wanted_length} were expected, "
                        "first difference at byte ${at}.\n--- got:\n${actual}\n--- expected:\n${wanted}")
endfunction()

function(expect_pause_ran_once)
    if(NOT EXISTS "${pause_log}")
        message(FATAL_ERROR "\"pause\" was never run")
    endif()
    file(READ "${pause_log}" calls)
    expect_same("\"pause\" calls" "${calls}" "pause\n")
endfunction()

if(CASE STREQUAL "table" OR CASE STREQUAL "args")
    file(READ "${out}" stdout_text)
    expect_same("standard output" "${stdout_text}" "${table}<pause>\n")
    expect_same("standard error" "${stderr_text}" "")
    expect_same("exit status" "${status}" "0")
    expect_pause_ran_once()
elseif(CASE STREQUAL "full")
    if(status STREQUAL "0" OR NOT status MATCHES "^[0-9]+$")
        message(FATAL_ERROR "exit status ${status} when standard output could not be written")
    endif()
    if(NOT stderr_text MATCHES "(^|\n)vrh: writing standard output failed\n")
        message(FATAL_ERROR "no report of the failed output on standard error:\n${stderr_text}")
    endif()
    expect_pause_ran_once()
elseif(CASE STREQUAL "windows")
    file(READ "${out}" stdout_text)
    string(REPLACE "\n" "\r\n" crlf_table "${table}")
    string(LENGTH "${crlf_table}" table_length)
    string(SUBSTRING "${stdout_text}" 0 ${table_length} head)
    string(SUBSTRING "${stdout_text}" ${table_length} -1 rest)
    expect_same("standard output up to the end of the table" "${head}" "${crlf_table}")
    if(rest MATCHES " cas:")
        message(FATAL_ERROR "table rows after the table:\n${rest}")
    endif()
    expect_same("exit status" "${status}" "0")
else()
    message(FATAL_ERROR "run_vrh.cmake: unknown case '${CASE}'")
endif()
