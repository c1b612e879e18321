# The steps that ctest would run, as `ctest --show-only=json-v1` describes
# them (in the file JSON): "<step> <group>" a line, into the file OUT. .ci/run
# reads them so rather than ctest's text, which is for people.
#
#   cmake -DJSON=<file> -DOUT=<file> -P .ci/shown_steps.cmake
cmake_minimum_required(VERSION 3.19)  # string(JSON)
file(READ "${JSON}" json)
string(JSON count LENGTH "${json}" tests)
set(lines "")
math(EXPR last "${count} - 1")
foreach(test RANGE 0 ${last})
    if(test GREATER last)  # no step: RANGE 0 -1 still gives 0
        break()
    endif()
    string(JSON name GET "${json}" tests ${test} name)
    set(group "")
    string(JSON properties ERROR_VARIABLE none GET "${json}" tests ${test} properties)
    if(NOT none)
        string(JSON properties_count LENGTH "${properties}")
        math(EXPR last_property "${properties_count} - 1")
        foreach(property RANGE ${last_property})
            string(JSON property_name GET "${properties}" ${property} name)
            if(property_name STREQUAL "LABELS")
                string(JSON group GET "${properties}" ${property} value 0)
            endif()
        endforeach()
    endif()
    string(APPEND lines "${name} ${group}\n")
endforeach()
file(WRITE "${OUT}" "${lines}")
