# Runs vrh the way a user does, standard input from the null device, and checks its
# standard output, its standard error and its exit status, each whole.
#
#   cmake -DVRH=<program> -DCASE=<case> -DEXPECTED=<table file> -DWORK=<scratch dir>
#         [-DSTAND_IN=<dir holding a stand-in "pause">] [-DEMULATOR=<runner>] -P run_vrh.cmake
#
# Cases:
#   table     plain run; the stand-in "pause" must run once, after the whole table
#   args      the same with command-line arguments, which change nothing
#   full      standard output cannot be written: "pause" still runs once, then vrh reports
#             the failure in one line on standard error and exits with status 1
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
file(READ "${EXPECTED}" table)  # a text file with LF line ends

if(CMAKE_HOST_WIN32)
    set(null_device NUL)
    set(path_separator ";")
else()
    set(null_device /dev/null)
    set(path_separator ":")
endif()

if(DEFINED STAND_IN)
    set(ENV{PATH} "${STAND_IN}${path_separator}$ENV{PATH}")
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
    INPUT_FILE ${null_device}
    OUTPUT_FILE "${out}"
    ERROR_FILE "${err}"
    RESULT_VARIABLE status
    TIMEOUT 120)

# Output is compared as hex: file(READ) as text would drop carriage returns.
function(read_bytes file out_var)
    file(READ "${file}" hex HEX)
    set(${out_var} "${hex}" PARENT_SCOPE)
endfunction()

# Fails with the first byte where the bytes `actual_hex` and the text `wanted` part.
function(expect_bytes what actual_hex wanted)
    string(HEX "${wanted}" wanted_hex)
    if(actual_hex STREQUAL wanted_hex)
        return()
    endif()
    string(LENGTH "${actual_hex}" actual_length)
    string(LENGTH "${wanted_hex}" wanted_length)
    set(at 0)
    while(at LESS actual_length AND at LESS wanted_length)
        string(SUBSTRING "${actual_hex}" ${at} 2 a)
        string(SUBSTRING "${wanted_hex}" ${at} 2 w)
        if(NOT a STREQUAL w)
            break()
        endif()
        math(EXPR at "${at} + 2")
    endwhile()
    math(EXPR at "${at} / 2")
    math(EXPR actual_length "${actual_length} / 2")
    math(EXPR wanted_length "${wanted_length} / 2")
    message(FATAL_ERROR "${what}: ${actual_length} bytes where ${wanted_length} were expected, "
                        "first difference at byte ${at}.\n--- got (hex):\n${actual_hex}\n--- expected:\n${wanted}")
endfunction()

function(expect_pause_ran_once)
    if(NOT EXISTS "${pause_log}")
        message(FATAL_ERROR "\"pause\" was never run")
    endif()
    read_bytes("${pause_log}" calls)
    expect_bytes("\"pause\" calls" "${calls}" "pause\n")
endfunction()

function(expect_status wanted)
    if(NOT status STREQUAL wanted)
        message(FATAL_ERROR "exit status ${status}, expected ${wanted}")
    endif()
endfunction()

read_bytes("${err}" stderr_bytes)
if(CASE STREQUAL "table" OR CASE STREQUAL "args")
    read_bytes("${out}" stdout_bytes)
    expect_bytes("standard output" "${stdout_bytes}" "${table}<pause>\n")
    expect_bytes("standard error" "${stderr_bytes}" "")
    expect_status(0)
    expect_pause_ran_once()
elseif(CASE STREQUAL "full")
    # Nothing reaches standard output; the stand-in "pause" keeps quiet about that.
    expect_bytes("standard error" "${stderr_bytes}" "vrh: writing standard output failed\n")
    expect_status(1)
    expect_pause_ran_once()
elseif(CASE STREQUAL "windows")
    # The table with every line end as CR LF, then whatever the interpreter's own
    # "pause" printed. Its prompt is the host's and is worded differently from one
    # Windows language to the next, so past the table only this holds: something
    # is there, and no row of the table is.
    read_bytes("${out}" stdout_bytes)
    string(REPLACE "\n" "\r\n" crlf_table "${table}")
    string(HEX "${crlf_table}" table_hex)
    string(LENGTH "${table_hex}" table_hex_length)
    string(SUBSTRING "${stdout_bytes}" 0 ${table_hex_length} head)
    expect_bytes("standard output up to the end of the table" "${head}" "${crlf_table}")
    string(SUBSTRING "${stdout_bytes}" ${table_hex_length} -1 rest)
    if(rest STREQUAL "")
        message(FATAL_ERROR "nothing after the table: \"pause\" printed no prompt")
    endif()
    string(HEX " cas:" row_hex)
    string(FIND "${rest}" "${row_hex}" row_at)
    if(NOT row_at EQUAL -1)
        message(FATAL_ERROR "table rows after the table (hex):\n${rest}")
    endif()
    expect_bytes("standard error" "${stderr_bytes}" "")
    expect_status(0)
else()
    message(FATAL_ERROR "run_vrh.cmake: unknown case '${CASE}'")
endif()
