# One check of a download, as a user gets it:
#
#   cmake -DCHECK=<check> -DARCHIVE=<archive> -DUNPACKED=<folder> -DPROGRAM=<path in the archive>
#         [-DOBJDUMP=<objdump>] [-DWINDRES=<windres>] [-DVERSION=<x.y>] [-DDESCRIPTION=<text>]
#         -P check_download.cmake
#
# Checks:
#   unpack    the archive matches its .sha256 file; it is unpacked, alone, into UNPACKED
#   contents  it holds the program and the folders above it, nothing more
#   stripped  the program has no symbol table
#   linked    (Linux) the program is statically linked
#   size      (Windows) the program is under 1 MB
#   imports   (Windows) the program imports only DLLs that every Windows has
#   version   (Windows) the program's version resource names it and its version
#
# Every check but unpack reads what unpack left in UNPACKED.

cmake_minimum_required(VERSION 3.20)
if(NOT CHECK MATCHES "^(unpack|contents|stripped|linked|size|imports|version)$" OR NOT DEFINED ARCHIVE
   OR NOT DEFINED UNPACKED OR NOT DEFINED PROGRAM)
    message(FATAL_ERROR "check_download.cmake: give -DCHECK=<unpack|contents|stripped|linked|size|imports|version>, "
                        "-DARCHIVE, -DUNPACKED and -DPROGRAM")
endif()
get_filename_component(archive_name "${ARCHIVE}" NAME)
set(program "${UNPACKED}/${PROGRAM}")

# Runs a tool of the toolchain and leaves what it printed in `output`.
function(run_tool tool)
    if(NOT tool)
        message(FATAL_ERROR "the ${CHECK} check needs a tool that this build did not find")
    endif()
    execute_process(COMMAND "${tool}" ${ARGN} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        list(JOIN ARGN " " args)
        message(FATAL_ERROR "${tool} ${args} failed (${status}):\n${err}")
    endif()
    set(output "${out}" PARENT_SCOPE)
endfunction()

if(CHECK STREQUAL "unpack")
    if(NOT EXISTS "${ARCHIVE}")
        message(FATAL_ERROR "there is no ${ARCHIVE}: build the package target first")
    endif()
    file(SHA256 "${ARCHIVE}" hash)
    file(READ "${ARCHIVE}.sha256" recorded)
    if(NOT recorded STREQUAL "${hash}  ${archive_name}\n")
        message(FATAL_ERROR "${archive_name}.sha256 does not hold the archive's SHA-256 (${hash}):\n${recorded}")
    endif()
    file(REMOVE_RECURSE "${UNPACKED}")
    file(ARCHIVE_EXTRACT INPUT "${ARCHIVE}" DESTINATION "${UNPACKED}")
    file(SIZE "${ARCHIVE}" size)
    message(STATUS "${archive_name}: ${size} bytes, SHA-256 ${hash}")

elseif(CHECK STREQUAL "contents")
    set(wanted "${PROGRAM}")
    set(folder "${PROGRAM}")
    while(folder MATCHES "/")
        get_filename_component(folder "${folder}" DIRECTORY)
        list(APPEND wanted "${folder}")
    endwhile()
    file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE "${UNPACKED}" "${UNPACKED}/*")
    list(SORT wanted)
    list(SORT entries)
    if(NOT entries STREQUAL wanted)
        set(extra ${entries})
        set(missing ${wanted})
        list(REMOVE_ITEM extra ${wanted})
        list(REMOVE_ITEM missing ${entries})
        list(JOIN extra ", " extra)
        list(JOIN missing ", " missing)
        message(FATAL_ERROR "${archive_name} holds what it should not: [${extra}], "
                            "and lacks what it should hold: [${missing}]")
    endif()

elseif(CHECK STREQUAL "stripped")
    run_tool("${OBJDUMP}" --syms "${program}")
    if(NOT output MATCHES "no symbols")
        message(FATAL_ERROR "${PROGRAM} is not stripped: it has a symbol table")
    endif()

elseif(CHECK STREQUAL "linked")
    # A dynamically linked program names its loader (INTERP) and its libraries (NEEDED).
    run_tool("${OBJDUMP}" --private-headers "${program}")
    if(output MATCHES "INTERP|NEEDED")
        string(REGEX MATCHALL "NEEDED +[^\n]+" needed "${output}")
        list(JOIN needed ", " needed)
        message(FATAL_ERROR "${PROGRAM} is dynamically linked: ${needed}")
    endif()

elseif(CHECK STREQUAL "size")
    file(SIZE "${program}" size)
    message(STATUS "${PROGRAM}: ${size} bytes")
    if(NOT size LESS 1000000)
        message(FATAL_ERROR "${PROGRAM} is ${size} bytes, not under 1 MB (1,000,000 bytes)")
    endif()

elseif(CHECK STREQUAL "imports")
    run_tool("${OBJDUMP}" --private-headers "${program}")
    string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${output}")
    string(REPLACE "DLL Name: " "" imports "${imports}")
    list(SORT imports)
    if(NOT imports STREQUAL "KERNEL32.dll;msvcrt.dll")
        message(FATAL_ERROR "${PROGRAM} imports ${imports}, where it should import only KERNEL32.dll and msvcrt.dll")
    endif()

elseif(CHECK STREQUAL "version")
    # The version resource, read back as a resource script; windres fails on a
    # program without resources.
    if(NOT WINDRES)
        message(FATAL_ERROR "the version check needs windres, which this build did not find")
    endif()
    execute_process(COMMAND "${WINDRES}" --input "${program}" --output-format rc OUTPUT_VARIABLE output
                    ERROR_VARIABLE err RESULT_VARIABLE status)
    if(NOT status EQUAL 0 OR NOT output MATCHES "VERSIONINFO")
        message(FATAL_ERROR "${PROGRAM} has no version resource: ${WINDRES} found none (${status}) ${err}")
    endif()
    string(REPLACE "." ";" parts "${VERSION}.0.0.0")
    list(SUBLIST parts 0 4 parts)
    list(JOIN parts ", " numbers)
    get_filename_component(file_name "${PROGRAM}" NAME)
    foreach(field IN ITEMS "FILEVERSION ${numbers}" "PRODUCTVERSION ${numbers}"
                           "VALUE \"FileDescription\", \"${DESCRIPTION}\"" "VALUE \"ProductName\", \"vrh\""
                           "VALUE \"FileVersion\", \"${VERSION}\"" "VALUE \"ProductVersion\", \"${VERSION}\""
                           "VALUE \"OriginalFilename\", \"${file_name}\"")
        string(FIND "${output}" "${field}" at)
        if(at EQUAL -1)
            message(FATAL_ERROR "${PROGRAM}'s version resource has no '${field}':\n${output}")
        endif()
    endforeach()
endif()
