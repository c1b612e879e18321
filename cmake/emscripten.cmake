# Build for the web with Emscripten: its own toolchain file, from the
# Emscripten whose emcc is on PATH (Debian's package emscripten, or emsdk's).
find_program(VRH_EMCC NAMES emcc REQUIRED)
get_filename_component(emscripten "${VRH_EMCC}" REALPATH)
get_filename_component(emscripten "${emscripten}" DIRECTORY)
include("${emscripten}/cmake/Modules/Platform/Emscripten.cmake")

# When it links, emcc runs JavaScript tools of its own under Node.js, and they
# need the module acorn. emsdk carries it beside the tools. Debian's Emscripten
# uses Debian's package node-acorn, in /usr/share/nodejs, where Debian's
# Node.js looks for modules and another build of Node.js (NodeSource's, nvm's)
# does not: there, every link is given NODE_PATH to that folder.
find_program(VRH_EM_CONFIG NAMES em-config HINTS "${emscripten}" REQUIRED)
execute_process(COMMAND "${VRH_EM_CONFIG}" NODE_JS OUTPUT_VARIABLE node OUTPUT_STRIP_TRAILING_WHITESPACE)
string(REGEX REPLACE "^\\['([^']*)'.*" "\\1" node "${node}")  # a list, ['/usr/bin/node'], or a path
function(vrh_finds_acorn result)
    execute_process(COMMAND "${CMAKE_COMMAND}" -E env ${ARGN} "${node}" -e
                            "require.resolve('acorn', { paths: [process.argv[1]] })" "${emscripten}/tools"
                    RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
    if(status EQUAL 0)
        set(${result} TRUE PARENT_SCOPE)
    else()
        set(${result} FALSE PARENT_SCOPE)
    endif()
endfunction()
vrh_finds_acorn(found)
if(NOT found)
    get_filename_component(modules "${emscripten}/../nodejs" ABSOLUTE)
    set(node_path "NODE_PATH=${modules}")
    if(DEFINED ENV{NODE_PATH} AND NOT "$ENV{NODE_PATH}" STREQUAL "")
        string(APPEND node_path ":$ENV{NODE_PATH}")
    endif()
    vrh_finds_acorn(found "${node_path}")
    if(NOT found)
        message(FATAL_ERROR "Emscripten (${emscripten}) runs ${node} on JavaScript tools that need the module "
                            "acorn, and ${node} cannot find it, neither beside the tools nor in ${modules}. "
                            "Install it (Debian: apt-get install node-acorn), or use an Emscripten that carries "
                            "its own (emsdk), then configure again.")
    endif()
    set(CMAKE_C_LINKER_LAUNCHER "${CMAKE_COMMAND};-E;env;${node_path}")
    set(CMAKE_CXX_LINKER_LAUNCHER "${CMAKE_COMMAND};-E;env;${node_path}")
endif()
