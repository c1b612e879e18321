# Runs vrh the way a user does, standard input from the null device, and checks its
# standard output, its standard error, its exit status, and when and how often it
# runs "pause":
#
#   cmake -DVRH=<program> -DCASE=<case> [-DEMULATOR=<runner>] -P run_vrh.cmake
#
# Cases:
#   table     plain run; standard output is the table of expected_table.txt, then the
#             stand-in's "<pause>" line: "pause" runs once, after the whole table
#   args      the same with command-line arguments, which change nothing
#   full      standard output cannot be written: "pause" still runs once, then vrh reports
#             the failure in one line on standard error and exits with status 1
#   windows   the host's own "pause"; every line end is a carriage return and a line feed.
#             After the table comes what the host's "pause" prints once (its prompt is
#             worded differently from one Windows language to the next, so it is taken
#             from `cmd /c pause`, run here the same way): not nothing, no row of the table
#
# Standard error is empty and the exit status 0 unless the case says otherwise; every
# byte counts. Elsewhere than on Windows, "pause" is the stand-in in stand_in/, first on
# PATH: it prints "<pause>" and notes each call in pause.log. Each run works in
# run_vrh-<case>/ of the current directory and leaves its files there: stdout, stderr,
# pause.log (or host_pause, what the host's "pause" printed).
#
# On a failure it prints what was expected and what came as text, one line of output
# per line, with tabs, carriage returns and line feeds shown as \t, \r and \n; the first
# line that differs; the exit status and standard error; how often "pause" ran and
# where; and the folder with the run's files.

cmake_minimum_required(VERSION 3.20)
if(NOT CASE MATCHES "^(table|args|full|windows)$" OR NOT DEFINED VRH)
    message(FATAL_ERROR "run_vrh.cmake: give -DVRH=<program> and -DCASE=<table|args|full|windows>")
endif()

set(work "${CMAKE_CURRENT_BINARY_DIR}/run_vrh-${CASE}")
file(REMOVE_RECURSE "${work}")
file(MAKE_DIRECTORY "${work}")
set(out "${work}/stdout")
set(pause_log "${work}/pause.log")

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

# Bytes are compared and searched as hex, two digits and a space each ("0d 0a "), so that
# a match always starts at a byte: file(READ) as text would drop carriage returns on a
# Windows host and stop at a zero byte.
function(to_bytes hex out_var)
    string(REGEX REPLACE "(..)" "\\1 " bytes "${hex}")
    set(${out_var} "${bytes}" PARENT_SCOPE)
endfunction()
function(text_bytes text out_var)
    string(HEX "${text}" hex)
    to_bytes("${hex}" bytes)
    set(${out_var} "${bytes}" PARENT_SCOPE)
endfunction()

# The bytes of `file`, its first 64 KiB at most; a longer file differs from every text
# this script expects. `note` tells where they came from, and their size.
function(read_bytes file out_var note_var)
    set(${out_var} "" PARENT_SCOPE)
    if(NOT EXISTS "${file}")
        set(${note_var} "there is no ${file}" PARENT_SCOPE)
        return()
    endif()
    file(SIZE "${file}" size)
    file(READ "${file}" hex HEX LIMIT 65536)
    to_bytes("${hex}" bytes)
    set(${out_var} "${bytes}" PARENT_SCOPE)
    if(size GREATER 65536)
        set(${note_var} "${file}, ${size} bytes, of which the first 65536 are shown" PARENT_SCOPE)
    else()
        set(${note_var} "${file}, ${size} bytes" PARENT_SCOPE)
    endif()
endfunction()

# Bytes as a reader sees them: printable ASCII as it is, a tab, a carriage return, a line
# feed and a backslash as \t, \r, \n and \\, any other byte as \xNN.
foreach(code RANGE 32 126)
    string(ASCII ${code} char)
    string(HEX "${char}" hex)
    set(shown_${hex} "${char}")
endforeach()
set(shown_5c "\\\\")
set(shown_09 "\\t")
set(shown_0d "\\r")
set(shown_0a "\\n")
function(shown bytes out_var)
    string(REGEX MATCHALL "[0-9a-f][0-9a-f]" bytes "${bytes}")
    set(text "")
    foreach(byte IN LISTS bytes)
        if(DEFINED shown_${byte})
            string(APPEND text "${shown_${byte}}")
        else()
            string(APPEND text "\\x${byte}")
        endif()
    endforeach()
    set(${out_var} "${text}" PARENT_SCOPE)
endfunction()

# The lines of `bytes`, each with the line feed that ends it (the last may have none).
function(split_lines bytes out_var)
    string(REPLACE "0a " "0a ;" lines "${bytes}")
    string(REGEX REPLACE ";$" "" lines "${lines}")
    set(${out_var} "${lines}" PARENT_SCOPE)
endfunction()

# `lines` shown one to a line, each after its number and a bar; 100 at most.
function(listing lines out_var)
    list(LENGTH lines count)
    if(count EQUAL 0)
        set(${out_var} "      (nothing)\n" PARENT_SCOPE)
        return()
    endif()
    set(text "")
    set(number 0)
    foreach(line IN LISTS lines)
        math(EXPR number "${number} + 1")
        if(number GREATER 100)
            math(EXPR more "${count} - 100")
            string(APPEND text "      ... and ${more} lines more\n")
            break()
        endif()
        shown("${line}" line)
        string(LENGTH "${number}" width)
        string(SUBSTRING "     " ${width} -1 pad)
        string(APPEND text "${pad}${number} |${line}\n")
    endforeach()
    set(${out_var} "${text}" PARENT_SCOPE)
endfunction()

# The findings: `problems` in a few words each, for the last line; `report` in full.
set(problems "")
set(report "")

# Compares what came on a stream (`got`) with what it should be (`wanted`), both bytes.
# On a difference, adds to the report the first line that differs, with both versions
# of it, then both in full; `wanted_from` and `got_from` say where each comes from.
function(compare Stream got wanted wanted_from got_from)
    string(TOLOWER "${Stream}" stream)
    if(got STREQUAL wanted)
        return()
    endif()
    split_lines("${got}" got_lines)
    split_lines("${wanted}" wanted_lines)
    list(LENGTH got_lines got_count)
    list(LENGTH wanted_lines wanted_count)
    foreach(side IN ITEMS wanted got)
        if(${side}_count EQUAL 0)
            set(${side}_size "nothing")
        elseif(${side}_count EQUAL 1)
            set(${side}_size "1 line")
        else()
            set(${side}_size "${${side}_count} lines")
        endif()
    endforeach()
    set(index 0)
    while(index LESS got_count AND index LESS wanted_count)
        list(GET got_lines ${index} got_line)
        list(GET wanted_lines ${index} wanted_line)
        if(NOT got_line STREQUAL wanted_line)
            break()
        endif()
        math(EXPR index "${index} + 1")
    endwhile()
    math(EXPR number "${index} + 1")
    foreach(side IN ITEMS wanted got)
        if(index LESS ${side}_count)
            list(GET ${side}_lines ${index} line)
            shown("${line}" line)
            set(${side}_line " |${line}")
        elseif(index EQUAL 0)
            set(${side}_line "  (nothing)")
        else()
            set(${side}_line "  (nothing: it ends after line ${index})")
        endif()
    endforeach()
    listing("${wanted_lines}" wanted_listing)
    listing("${got_lines}" got_listing)
    set(only_cr "")
    string(REPLACE "0d " "" got_without_cr "${got}")
    string(REPLACE "0d " "" wanted_without_cr "${wanted}")
    if(got_without_cr STREQUAL wanted_without_cr)
        set(only_cr "They differ only in carriage returns (\\r).\n")
    endif()
    string(APPEND report
           "\n${Stream} differs from what is expected, first on line ${number}:\n"
           "  expected${wanted_line}\n"
           "  came    ${got_line}\n"
           "${only_cr}"
           "Expected on ${stream}, ${wanted_from} (${wanted_size}):\n${wanted_listing}"
           "Came on ${stream}, ${got_from} (${got_size}):\n${got_listing}")
    set(report "${report}" PARENT_SCOPE)
    set(problems ${problems} "${stream} differs (first on line ${number})" PARENT_SCOPE)
endfunction()

file(READ "${CMAKE_CURRENT_LIST_DIR}/expected_table.txt" table)  # LF line ends
string(REGEX MATCHALL "\n" table_lines "${table}")
list(LENGTH table_lines table_lines)

# What each case must leave on standard output and standard error, and as the exit
# status, and how "pause" ran.
set(wanted_stderr "")
set(wanted_status 0)
if(NOT CASE STREQUAL "full")  # /dev/full reads as endless zeros
    read_bytes("${out}" got_out got_out_from)
endif()
list(LENGTH problems problems_before_pause)
if(CASE STREQUAL "windows")
    # The table with every line end as CR LF, then once what the host's own "pause"
    # prints, with standard input from the null device as here.
    execute_process(COMMAND ${EMULATOR} cmd /c pause INPUT_FILE ${null_device} OUTPUT_FILE "${work}/host_pause"
                    ERROR_QUIET TIMEOUT 120)
    read_bytes("${work}/host_pause" prompt prompt_from)
    shown("${prompt}" prompt_text)
    string(REPLACE "\n" "\r\n" table "${table}")
    text_bytes("${table}" table)
    set(wanted_out "${table}${prompt}")
    string(CONCAT wanted_out_from "the table of expected_table.txt with CR LF line ends, then \"${prompt_text}\", "
                                  "what `cmd /c pause` prints here")
    string(LENGTH "${table}" table_length)
    string(SUBSTRING "${got_out}" 0 ${table_length} got_table)
    if(prompt STREQUAL "")
        list(APPEND problems "`cmd /c pause` printed nothing")
        string(APPEND report "\n`cmd /c pause` printed nothing here, so whether vrh's \"pause\" ran cannot be seen. "
                             "Run the test where the command interpreter's \"pause\" prints its prompt.\n")
    else()
        # How often the prompt came, and where the first one is.
        string(REPLACE "${prompt}" "" without_prompts "${got_out}")
        string(LENGTH "${got_out}" got_length)
        string(LENGTH "${without_prompts}" without_length)
        string(LENGTH "${prompt}" prompt_length)
        math(EXPR runs "(${got_length} - ${without_length}) / ${prompt_length}")
        string(FIND "${got_out}" "${prompt}" prompt_at)
        if(runs EQUAL 0)
            list(APPEND problems "\"pause\" did not run")
            if(got_out STREQUAL table)
                string(APPEND report "\n\"pause\" did not run: nothing follows the table on standard output, where "
                                     "the host's \"pause\" prints \"${prompt_text}\".\n")
            else()
                string(APPEND report "\n\"pause\" did not run: \"${prompt_text}\", which the host's \"pause\" "
                                     "prints, is nowhere on standard output.\n")
            endif()
        elseif(runs GREATER 1)
            list(APPEND problems "\"pause\" ran ${runs} times")
            string(APPEND report "\n\"pause\" ran ${runs} times: \"${prompt_text}\" is ${runs} times on standard "
                                 "output, where it should follow the table once.\n")
        endif()
        if(runs GREATER 0 AND prompt_at LESS table_length AND without_prompts STREQUAL table)
            string(SUBSTRING "${got_out}" 0 ${prompt_at} before)
            string(REGEX MATCHALL "0a " line_ends "${before}")
            list(LENGTH line_ends lines_before)
            list(APPEND problems "\"pause\" ran before the table was whole")
            string(APPEND report "\n\"pause\" ran before the table was whole: \"${prompt_text}\" follows line "
                                 "${lines_before} of the table's ${table_lines}, where it should follow the last.\n")
        endif()
    endif()
    # Whatever the prompt: after the table something comes (else one of the two
    # findings above), and no row of the table.
    if(got_table STREQUAL table)
        string(SUBSTRING "${got_out}" ${table_length} -1 rest)
        string(FIND "${rest}" "20 63 61 73 3a " row_at)  # " cas:"
        if(NOT row_at EQUAL -1)
            list(APPEND problems "table rows follow the table")
            string(APPEND report "\nAfter the table, where only what \"pause\" prints should come, come rows of "
                                 "the table again.\n")
        endif()
    endif()
else()
    # The stand-in "pause" prints "<pause>" and notes each call in pause.log. With
    # standard output full nothing reaches it, and the stand-in keeps quiet about that.
    text_bytes("${table}<pause>\n" wanted_out)
    set(wanted_out_from "the table of expected_table.txt, then \"<pause>\" from the stand-in \"pause\"")
    if(CASE STREQUAL "full")
        set(wanted_stderr "vrh: writing standard output failed\n")
        set(wanted_status 1)
    endif()
    read_bytes("${pause_log}" calls calls_from)
    split_lines("${calls}" calls)
    list(LENGTH calls runs)
    # Where "<pause>" is in standard output, by line number.
    split_lines("${got_out}" out_lines)
    text_bytes("<pause>\n" marker)
    set(markers "")
    set(number 0)
    foreach(line IN LISTS out_lines)
        math(EXPR number "${number} + 1")
        if(line STREQUAL marker)
            list(APPEND markers ${number})
        endif()
    endforeach()
    set(where "")
    if(NOT markers STREQUAL "")
        list(JOIN markers ", " markers_text)
        set(where " (\"<pause>\" is on lines ${markers_text} of standard output; the table's are 1 to ${table_lines})")
    endif()
    text_bytes("pause\n" one_call)
    if(runs EQUAL 0)
        list(APPEND problems "\"pause\" did not run")
        string(APPEND report "\n\"pause\" did not run: the stand-in \"pause\" notes each call in pause.log, "
                             "and noted none.\n")
        if(CASE STREQUAL "full")
            string(APPEND report "With its standard output full, vrh must still run \"pause\" once, and only then "
                                 "report the failure.\n")
        endif()
    elseif(runs GREATER 1)
        list(APPEND problems "\"pause\" ran ${runs} times")
        string(APPEND report "\n\"pause\" ran ${runs} times${where}: it should run once, after the whole table.\n")
    elseif(NOT calls STREQUAL one_call)
        shown("${calls}" calls_text)
        list(APPEND problems "pause.log is not \"pause\\n\"")
        string(APPEND report "\npause.log holds \"${calls_text}\", where the stand-in \"pause\" writes \"pause\\n\" "
                             "for each call.\n")
    elseif(NOT markers STREQUAL "")
        list(GET markers 0 marker_line)
        if(NOT marker_line GREATER table_lines)
            math(EXPR lines_before "${marker_line} - 1")
            if(lines_before EQUAL 0)
                set(lines_before "before any")
            else()
                set(lines_before "after ${lines_before}")
            endif()
            list(APPEND problems "\"pause\" ran before the table was whole")
            string(APPEND report "\n\"pause\" ran before the table was whole: \"<pause>\" is line ${marker_line} of "
                                 "standard output, ${lines_before} of the table's ${table_lines} lines, where it "
                                 "should follow them all.\n")
        endif()
    endif()
endif()

list(LENGTH problems problems_after_pause)
if(CASE STREQUAL "full")
    # vrh's standard output was /dev/full: nothing to compare.
else()
    compare("Standard output" "${got_out}" "${wanted_out}" "${wanted_out_from}" "${got_out_from}")
endif()
read_bytes("${work}/stderr" got_err got_err_from)
text_bytes("${wanted_stderr}" wanted_err)
compare("Standard error" "${got_err}" "${wanted_err}" "as the \"${CASE}\" case has it" "${got_err_from}")
if(NOT status MATCHES "^-?[0-9]+$")  # it could not start, or did not end by itself
    list(APPEND problems "no exit status (${status})")
    string(APPEND report "\nThe run gave no exit status, where it should be ${wanted_status}: ${status}.\n")
elseif(NOT status STREQUAL wanted_status)
    list(APPEND problems "exit status ${status}, not ${wanted_status}")
    string(APPEND report "\nExit status: ${status}, where it should be ${wanted_status}.\n")
endif()

if(NOT problems STREQUAL "")
    string(JOIN " " command ${EMULATOR} "${VRH}" ${args})  # for reading: arguments unquoted
    # What is as it should be, where the report has not shown it.
    set(as_expected "")
    if(problems_after_pause EQUAL problems_before_pause AND NOT CASE STREQUAL "windows")
        string(APPEND as_expected "\"pause\" ran once, as expected.\n")
    endif()
    if(NOT CASE STREQUAL "full" AND got_out STREQUAL wanted_out)
        string(APPEND as_expected "Standard output: ${wanted_out_from}, as expected.\n")
    endif()
    if(NOT got_err STREQUAL wanted_err)
        # shown above
    elseif(got_err STREQUAL "")
        string(APPEND as_expected "Standard error: empty, as expected.\n")
    else()
        split_lines("${got_err}" err_lines)
        listing("${err_lines}" err_listing)
        string(APPEND as_expected "Standard error, as expected:\n${err_listing}")
    endif()
    if(status STREQUAL wanted_status)
        string(APPEND as_expected "Exit status: ${status}, as expected.\n")
    endif()
    set(legend "")
    if("${report}${as_expected}" MATCHES " \\|")  # some output is shown line by line
        string(CONCAT legend "Lines are shown after a bar, one to a line, with a tab as \\t, a carriage return as "
                             "\\r, a line feed as \\n,\na backslash as \\\\ and any other byte that is not "
                             "printable ASCII as \\xNN.\n")
    endif()
    message(NOTICE
            "vrh failed the \"${CASE}\" case of run_vrh.cmake, which its header describes. It ran as\n"
            "  ${command}\n"
            "with standard input from ${null_device} and standard output to ${out}.\n"
            "${legend}"
            "${report}\n"
            "${as_expected}"
            "The run's files are kept in ${work}\n"
            "Mend vrh; or, if it is meant to behave so now, mend the case in tests/run_vrh.cmake and, for the "
            "table, tests/expected_table.txt.\n")
    list(JOIN problems "; " problems)
    message(FATAL_ERROR "The \"${CASE}\" case failed: ${problems}. See above for what came and what was expected.")
endif()
