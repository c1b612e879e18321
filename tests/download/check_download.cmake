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
get_filename_component(build "${ARCHIVE}" DIRECTORY)
set(program "${UNPACKED}/${PROGRAM}")

# Stops the check with its arguments, joined: what is wrong and what to do. If `detail`
# is set (what a tool said, what a file holds), it is printed first, as it is.
set(detail "")
function(fail)
    if(NOT detail STREQUAL "")
        message(NOTICE "${detail}")
    endif()
    set(what "")
    math(EXPR last "${ARGC} - 1")
    foreach(i RANGE ${last})
        string(APPEND what "${ARGV${i}}")
    endforeach()
    message(FATAL_ERROR "${what}")
endfunction()

# Runs `tool` of the toolchain, which configure found as `variable`, and leaves what it
# printed in `output`.
function(run_tool tool variable)
    if(NOT tool)
        fail("The ${CHECK} check needs ${variable}, which configure did not find: install binutils (for a "
             "Windows build, MinGW-w64's: binutils-mingw-w64-x86-64 on Debian) and configure again.")
    endif()
    execute_process(COMMAND "${tool}" ${ARGN} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        list(JOIN ARGN " " args)
        set(detail "${err}")
        fail("${tool} ${args} failed (${status}), so the ${CHECK} check cannot tell; what it said is above. "
             "Is ${PROGRAM} a program for this build's platform?")
    endif()
    set(output "${out}" PARENT_SCOPE)
endfunction()

if(NOT CHECK MATCHES "^(unpack|contents)$" AND NOT EXISTS "${program}")
    fail("There is no ${program}, where the unpack check unpacks ${archive_name}: the archive lacks it (the contents "
         "check says what it holds), or the unpack check did not run first (ctest runs it before the others).")
endif()

if(CHECK STREQUAL "unpack")
    if(NOT EXISTS "${ARCHIVE}")
        fail("There is no ${ARCHIVE}. These tests check the archive that the package target leaves: build it "
             "(cmake --build ${build} --target package; the dist and dist-windows build presets do), then run "
             "them again.")
    endif()
    if(NOT EXISTS "${ARCHIVE}.sha256")
        fail("There is no ${archive_name}.sha256 beside ${ARCHIVE}: the package target writes it with the "
             "archive. Build the package target again: cmake --build ${build} --target package.")
    endif()
    file(SHA256 "${ARCHIVE}" hash)
    file(READ "${ARCHIVE}.sha256" recorded)
    if(NOT recorded STREQUAL "${hash}  ${archive_name}\n")
        string(REPLACE "\r" "\\r" recorded "${recorded}")
        string(REPLACE "\n" "\\n" recorded "${recorded}")
        string(CONCAT detail "${archive_name}.sha256 holds\n  ${recorded}\nwhere, in sha256sum's form, the archive "
                             "gives\n  ${hash}  ${archive_name}\\n")
        fail("${archive_name}.sha256 does not match the archive, as shown above: the archive changed after the "
             "package target wrote it, or the file was edited. Build the package target again: cmake --build ${build} "
             "--target package.")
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
        set(what "")
        if(extra)
            list(JOIN extra ", " extra)
            string(APPEND what "${archive_name} holds more than ${PROGRAM} and the folders above it: ${extra}. ")
        endif()
        if(missing)
            list(JOIN missing ", " missing)
            string(APPEND what "${archive_name} lacks ${missing}. ")
        endif()
        fail("${what}It holds what `cmake --install` installs: mend the install() rules in CMakeLists.txt, or, if "
             "the download is meant to hold more, this check.")
    endif()

elseif(CHECK STREQUAL "stripped")
    run_tool("${OBJDUMP}" CMAKE_OBJDUMP --syms "${program}")
    if(NOT output MATCHES "no symbols")
        fail("${PROGRAM} in ${archive_name} is not stripped: `${OBJDUMP} --syms` finds a symbol table in it. "
             "The package target strips what it packs with the strip tool that configure found (CMAKE_STRIP in "
             "${build}/CMakeCache.txt): see that it found one.")
    endif()

elseif(CHECK STREQUAL "linked")
    # A dynamically linked program names its loader (INTERP) and its libraries (NEEDED).
    run_tool("${OBJDUMP}" CMAKE_OBJDUMP --private-headers "${program}")
    if(output MATCHES "INTERP|NEEDED")
        string(REGEX MATCHALL "NEEDED +[^\n]+" needed "${output}")
        string(REGEX REPLACE "NEEDED +" "" needed "${needed}")
        if(needed)
            list(JOIN needed ", " needed)
            set(needed ", and the libraries ${needed}")
        endif()
        fail("${PROGRAM} in ${archive_name} is dynamically linked (it names a loader${needed}), so it runs only "
             "where those are. The Linux download is linked with -static: build it "
             "with the dist preset, which sets CMAKE_EXE_LINKER_FLAGS so.")
    endif()

elseif(CHECK STREQUAL "size")
    file(SIZE "${program}" size)
    message(STATUS "${PROGRAM}: ${size} bytes")
    if(NOT size LESS 1000000)
        fail("${PROGRAM} in ${archive_name} is ${size} bytes, where the download stays under 1 MB (1,000,000 "
             "bytes): see what the last change links in (${OBJDUMP} -h ${program} gives the size of each part).")
    endif()

elseif(CHECK STREQUAL "imports")
    run_tool("${OBJDUMP}" CMAKE_OBJDUMP --private-headers "${program}")
    string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${output}")
    string(REPLACE "DLL Name: " "" imports "${imports}")
    list(SORT imports)
    if(NOT imports STREQUAL "KERNEL32.dll;msvcrt.dll")
        list(JOIN imports ", " imports)
        fail("${PROGRAM} in ${archive_name} imports [${imports}], where it should import only KERNEL32.dll and "
             "msvcrt.dll, which every Windows has: a user would need the others beside it. Link what brings them "
             "in statically (cmake/mingw-w64-x86_64.cmake links with -static), or leave it out.")
    endif()

elseif(CHECK STREQUAL "version")
    # The version resource, read back as a resource script; windres fails on a
    # program without resources.
    if(NOT WINDRES)
        fail("The version check needs windres (CMAKE_RC_COMPILER), which configure did not find: install "
             "MinGW-w64's binutils (binutils-mingw-w64-x86-64 on Debian) and configure again.")
    endif()
    execute_process(COMMAND "${WINDRES}" --input "${program}" --output-format rc OUTPUT_VARIABLE output
                    ERROR_VARIABLE err RESULT_VARIABLE status)
    if(NOT status EQUAL 0 OR NOT output MATCHES "VERSIONINFO")
        set(detail "${err}")
        fail("${PROGRAM} in ${archive_name} has no version resource: ${WINDRES} found none (${status}; what it "
             "said is above). CMakeLists.txt makes it from src/vrh.rc.in and builds it into vrh.exe: see that "
             "it still does.")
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
            set(detail "The version resource of ${PROGRAM}, as ${WINDRES} reads it back:\n${output}")
            fail("${PROGRAM}'s version resource, shown above, lacks '${field}'. It should come from "
                 "src/vrh.rc.in, filled in with project()'s VERSION (${VERSION}) and DESCRIPTION in "
                 "CMakeLists.txt.")
        endif()
    endforeach()
endif()
