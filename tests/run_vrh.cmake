# Runs vrh the way a user does, standard input from the null device, and checks its
# standard output, its standard error and its exit status:
#
#   cmake -DVRH=<program> -DCASE=<case> [-DEMULATOR=<runner>] -P run_vrh.cmake
#
# Cases:
#   table     plain run; the stand-in "pause" must run once, after the whole table
#   args      the same with command-line arguments, which change nothing
#   full      standard output cannot be written: "pause" still runs once, then vrh reports
#             the failure in one line on standard error and exits with status 1
#   windows   the host's own "pause"; every line end is a carriage return and a line feed
#
# Elsewhere than on Windows, "pause" is the stand-in in stand_in/, first on PATH. Each
# run works in run_vrh-<case>/ of the current directory.

cmake_minimum_required(VERSION 3.20)
if(NOT CASE MATCHES "^(table|args|full|windows)$" OR NOT DEFINED VRH)
    message(FATAL_ERROR "run_vrh.cmake: give -DVRH=<program> and -DCASE=<table|args|full|windows>")
endif()

set(work "${CMAKE_CURRENT_BINARY_DIR}/run_vrh-${CASE}")
file(REMOVE_RECURSE "${work}")
file(MAKE_DIRECTORY "${work}")
set(out "${work}/stdout")
set(pause_log "${work}/pause.log")
file(READ "${CMAKE_CURRENT_LIST_DIR}/expected_table.txt" table)  # LF line ends

if(CMAKE_HOST_WIN32)
    set(null_device NUL)
else()
    set(null_device /dev/null)
    set(ENV{PATH} "${CMAKE_CURRENT_LIST_DIR}/stand_in:$ENV{PATH}")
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
    ERROR_FILE "${work}/stderr"
    RESULT_VARIABLE status
    TIMEOUT 120)

# Fails unless the bytes of `file` (from `offset` on, `length` of them) are the text `wanted`.
# They are compared as hex: file(READ) as text would drop carriage returns.
function(expect what file wanted)
    file(READ "${file}" got HEX ${ARGN})
    string(HEX "${wanted}" wanted_hex)
    if(NOT got STREQUAL wanted_hex)
        message(FATAL_ERROR "${what} differs.\n--- got (hex):\n${got}\n--- expected (hex):\n${wanted_hex}\n"
                            "--- expected:\n${wanted}")
    endif()
endfunction()

# What each case must leave on standard error and as the exit status; standard
# output is checked in the case's own way below.
set(wanted_stderr "")
set(wanted_status 0)
if(CASE STREQUAL "windows")
    # The table with every line end as CR LF, then whatever the interpreter's own
    # "pause" printed. Its prompt is the host's and is worded differently from one
    # Windows language to the next, so past the table only this holds: something
    # is there, and no row of the table is.
    string(REPLACE "\n" "\r\n" table "${table}")
    string(LENGTH "${table}" length)
    expect("standard output up to the end of the table" "${out}" "${table}" LIMIT ${length})
    file(READ "${out}" rest OFFSET ${length})
    if(rest STREQUAL "" OR rest MATCHES " cas:")
        message(FATAL_ERROR "after the table, \"pause\" printed no prompt, or table rows follow:\n${rest}")
    endif()
elseif(CASE STREQUAL "full")
    # Nothing reaches standard output; the stand-in "pause" keeps quiet about that.
    set(wanted_stderr "vrh: writing standard output failed\n")
    set(wanted_status 1)
else()
    expect("standard output" "${out}" "${table}<pause>\n")
endif()
expect("standard error" "${work}/stderr" "${wanted_stderr}")
if(NOT status STREQUAL wanted_status)
    message(FATAL_ERROR "exit status ${status}, expected ${wanted_status}")
endif()
if(NOT CASE STREQUAL "windows")
    expect("\"pause\" calls" "${pause_log}" "pause\n")
endif()
