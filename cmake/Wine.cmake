# Runs the Windows programs of a cross build under Wine, in a Wine prefix of
# this build tree's own, so that ctest runs them exactly as it runs native ones.
# Only the tests need it: building vrh.exe alone does not.
find_program(VRH_WINE NAMES wine wine64 wine-stable REQUIRED)
# The server that belongs to that Wine, not whichever one PATH names first.
cmake_path(GET VRH_WINE PARENT_PATH wine_dir)
find_program(VRH_WINESERVER NAMES wineserver wineserver64 wineserver-stable
             PATHS "${wine_dir}" NO_DEFAULT_PATH REQUIRED)
set(VRH_WINEPREFIX "${CMAKE_BINARY_DIR}/wine-prefix")

# The script holds the paths in single quotes; a quote inside one is written '\''.
foreach(var VRH_WINE VRH_WINESERVER VRH_WINEPREFIX)
    string(REPLACE "'" "'\\''" ${var}_QUOTED "${${var}}")
endforeach()
configure_file("${CMAKE_CURRENT_LIST_DIR}/wine-run.sh.in" "${CMAKE_BINARY_DIR}/wine-run.sh" @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                WORLD_READ WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_BINARY_DIR}/wine-run.sh")
