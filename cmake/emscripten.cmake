# Build for the web with Emscripten: its own toolchain file, from the
# Emscripten whose emcc is on PATH (Debian's package emscripten, or emsdk's).
find_program(VRH_EMCC NAMES emcc REQUIRED)
get_filename_component(emscripten "${VRH_EMCC}" REALPATH)
get_filename_component(emscripten "${emscripten}" DIRECTORY)
include("${emscripten}/cmake/Modules/Platform/Emscripten.cmake")
