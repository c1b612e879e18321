# One check of a download, as a user gets it:
#
#   cmake -DCHECK=<check> -DARCHIVE=<archive> -DUNPACKED=<folder> -DPROGRAM=<path in the archive>
#         [-DLICENCE=<path in the archive> -DLICENCE_TEXT=<the project's LICENSE>]
#         [-DOBJDUMP=<objdump>] [-DWINDRES=<windres>] [-DVERSION=<x.y>] [-DDESCRIPTION=<text>]
#         -P check_download.cmake
#
# Checks:
#   unpack    the archive matches its .sha256 file (sha256sum -c); it is unpacked, alone, into UNPACKED
#   contents  it holds the program, its licence (the project's LICENSE, byte for byte) and the folders
#             above them, nothing more
#   stripped  the program has no symbol table
#   linked    (Linux) the program is statically linked
#   size      (Windows) the program is under 1 MB
#   imports   (Windows) the program imports only DLLs that every Windows has
#   version   (Windows) the program's version resource names it and its version
#
# Every check but unpack reads what unpack left in UNPACKED. That the files a
# check reads are there is left to ctest (REQUIRED_FILES in CMakeLists.txt).

cmake_minimum_required(VERSION 3.20)
if(NOT CHECK MATCHES "^(unpack|contents|stripped|linked|size|imports|version)$" OR NOT DEFINED ARCHIVE
   OR NOT DEFINED UNPACKED OR NOT DEFINED PROGRAM)
    message(FATAL_ERROR "check_download.cmake: give -DCHECK=<unpack|contents|stripped|linked|size|imports|version>, "
                        "-DARCHIVE, -DUNPACKED and -DPROGRAM")
endif()
get_filename_component(archive_name "${ARCHIVE}" NAME)
get_filename_component(build "${ARCHIVE}" DIRECTORY)
set(program "${UNPACKED}/${PROGRAM}")

# Leaves in `output` what `tool`, which configure found as `variable`, printed.
function(run_tool tool variable)
    if(NOT tool)
        message(FATAL_ERROR "The ${CHECK} check needs ${variable}, which configure did not find. "
                            "Install binutils (for a Windows build MinGW-w64's, Debian's binutils-mingw-w64-x86-64) "
                            "and configure again.")
    endif()
    execute_process(COMMAND "${tool}" ${ARGN} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        list(JOIN ARGN " " args)
        message(NOTICE "${err}")
        message(FATAL_ERROR "${tool} ${args} failed (${status}) and said what is above, so the ${CHECK} check "
                            "cannot tell. See that ${PROGRAM} is a program for this build's platform.")
    endif()
    set(output "${out}" PARENT_SCOPE)
endfunction()

if(CHECK STREQUAL "unpack")
    # Checked as a user checks a download: sha256sum -c, in the archive's folder.
    find_program(SHA256SUM sha256sum)
    if(NOT SHA256SUM)
        message(FATAL_ERROR "The unpack check needs sha256sum (GNU coreutils), which is not on PATH.")
    endif()
    execute_process(COMMAND "${SHA256SUM}" -c "${archive_name}.sha256" WORKING_DIRECTORY "${build}"
                    OUTPUT_VARIABLE said ERROR_VARIABLE said RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${archive_name} does not match its .sha256 file: `sha256sum -c ${archive_name}.sha256`, "
                            "run in ${build}, said\n${said}"
                            "Build the package target again: cmake --build \"${build}\" --target package.")
    endif()
    file(REMOVE_RECURSE "${UNPACKED}")
    file(ARCHIVE_EXTRACT INPUT "${ARCHIVE}" DESTINATION "${UNPACKED}")
    file(SIZE "${ARCHIVE}" size)
    file(STRINGS "${ARCHIVE}.sha256" recorded REGEX "^[0-9a-f]+ " LIMIT_COUNT 1)
    string(REGEX REPLACE " .*" "" hash "${recorded}")
    string(STRIP "${said}" said)
    message(STATUS "sha256sum -c: ${said} (${size} bytes, SHA-256 ${hash})")

elseif(CHECK STREQUAL "contents")
    if(NOT DEFINED LICENCE OR NOT DEFINED LICENCE_TEXT)
        message(FATAL_ERROR "check_download.cmake: the contents check needs -DLICENCE and -DLICENCE_TEXT")
    endif()
    set(wanted "${PROGRAM}" "${LICENCE}")
    foreach(folder IN ITEMS "${PROGRAM}" "${LICENCE}")
        while(folder MATCHES "/")
            get_filename_component(folder "${folder}" DIRECTORY)
            list(APPEND wanted "${folder}")
        endwhile()
    endforeach()
    list(REMOVE_DUPLICATES wanted)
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
        message(FATAL_ERROR "${archive_name} should hold ${PROGRAM}, its licence ${LICENCE} and the folders "
                            "above them, no more: it also holds [${extra}] and lacks [${missing}]. The archive "
                            "holds what `cmake --install` installs: mend the install() rules in CMakeLists.txt, "
                            "or this check if the download is meant to hold more.")
    endif()
    file(SHA256 "${UNPACKED}/${LICENCE}" packed)
    file(SHA256 "${LICENCE_TEXT}" project)
    if(NOT packed STREQUAL project)
        message(FATAL_ERROR "${LICENCE} in ${archive_name} is not the project's licence, ${LICENCE_TEXT}, byte "
                            "for byte: see that CMakeLists.txt installs LICENSE itself.")
    endif()

elseif(CHECK STREQUAL "stripped")
    run_tool("${OBJDUMP}" CMAKE_OBJDUMP --syms "${program}")
    if(NOT output MATCHES "no symbols")
        message(FATAL_ERROR "${PROGRAM} in ${archive_name} is not stripped: `${OBJDUMP} --syms` finds a symbol "
                            "table in it. See that configure found the strip tool that the package target "
                            "strips with (CMAKE_STRIP in ${build}/CMakeCache.txt).")
    endif()

elseif(CHECK STREQUAL "linked")
    # A dynamically linked program names its loader (INTERP) and its libraries (NEEDED).
    run_tool("${OBJDUMP}" CMAKE_OBJDUMP --private-headers "${program}")
    if(output MATCHES "INTERP|NEEDED")
        string(REGEX MATCHALL "NEEDED +[^\n]+" needed "${output}")
        string(REGEX REPLACE "NEEDED +" "" needed "${needed}")
        list(JOIN needed ", " needed)
        message(FATAL_ERROR "${PROGRAM} in ${archive_name} is dynamically linked: it names a loader and the "
                            "libraries [${needed}], so it runs only where those are. Build it with the dist "
                            "preset, which links it with -static.")
    endif()

elseif(CHECK STREQUAL "size")
    file(SIZE "${program}" size)
    message(STATUS "${PROGRAM}: ${size} bytes")
    if(NOT size LESS 1000000)
        message(FATAL_ERROR "${PROGRAM} in ${archive_name} is ${size} bytes, where the download stays under 1 MB "
                            "(1,000,000 bytes). See what the last change links in: `${OBJDUMP} -h ${program}` "
                            "gives the size of each section.")
    endif()

elseif(CHECK STREQUAL "imports")
    run_tool("${OBJDUMP}" CMAKE_OBJDUMP --private-headers "${program}")
    string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${output}")
    string(REPLACE "DLL Name: " "" imports "${imports}")
    list(SORT imports)
    if(NOT imports STREQUAL "KERNEL32.dll;msvcrt.dll")
        list(JOIN imports ", " imports)
        message(FATAL_ERROR "${PROGRAM} in ${archive_name} imports [${imports}], where it should import only "
                            "KERNEL32.dll and msvcrt.dll, which every Windows has. Link what brings in the "
                            "others statically, as cmake/mingw-w64-x86_64.cmake does with -static, or leave it "
                            "out.")
    endif()

elseif(CHECK STREQUAL "version")
    # windres reads the version resource back as a resource script, and fails
    # on a program without resources.
    if(NOT WINDRES)
        message(FATAL_ERROR "The version check needs windres (CMAKE_RC_COMPILER), which configure did not find. "
                            "Install MinGW-w64's binutils (Debian's binutils-mingw-w64-x86-64) and configure "
                            "again.")
    endif()
    execute_process(COMMAND "${WINDRES}" --input "${program}" --output-format rc OUTPUT_VARIABLE output
                    ERROR_VARIABLE err RESULT_VARIABLE status)
    if(NOT status EQUAL 0 OR NOT output MATCHES "VERSIONINFO")
        message(NOTICE "${err}")
        message(FATAL_ERROR "${PROGRAM} in ${archive_name} has no version resource: ${WINDRES} found none "
                            "(${status}) and said what is above. See that CMakeLists.txt still makes it from "
                            "src/vrh.rc.in and builds it into vrh.exe.")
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
            message(NOTICE "The version resource of ${PROGRAM}, as ${WINDRES} reads it back:\n${output}")
            message(FATAL_ERROR "${PROGRAM}'s version resource, shown above, lacks '${field}'. See that "
                                "src/vrh.rc.in gives it, filled in from project()'s VERSION (${VERSION}) and "
                                "DESCRIPTION in CMakeLists.txt.")
        endif()
    endforeach()
endif()
