# Decides how the program links its C and C++ runtimes. With VRH_STATIC it
# carries them, where the toolchain can, so that it runs on any Linux and on
# any Windows with nothing beside it, and starts faster. Where the static
# runtimes are not installed (Fedora, RHEL, openSUSE: glibc-static and
# libstdc++-static are packages of their own) it links them dynamically and
# says so: building never fails over this, packaging does (CPackOptions.cmake).
#
# Sets VRH_LINK_STATIC (add -static to the program's link) and
# VRH_SELF_CONTAINED (the program needs no runtime library beside it).

set(VRH_LINK_STATIC OFF)
set(VRH_SELF_CONTAINED OFF)
if(NOT VRH_STATIC)
    return()
endif()

if(VRH_SANITIZE)
    message(STATUS "vrh: linked dynamically, as the sanitizers' runtimes need")
elseif(MSVC)
    # The runtime is chosen for every target at once, GoogleTest's included:
    # objects built against different runtimes do not link together. The static
    # one lets vrh.exe run on a PC that has no Visual C++ redistributable.
    set(CMAKE_MSVC_RUNTIME_LIBRARY "MultiThreaded$<$<CONFIG:Debug>:Debug>")
    set(VRH_SELF_CONTAINED ON)
    message(STATUS "vrh: linked with the static C and C++ runtime (/MT)")
elseif(APPLE)
    # Apple's linker makes no static programs; every Mac has the system's C++ runtime.
    set(VRH_SELF_CONTAINED ON)
    message(STATUS "vrh: linked with the system's C++ runtime, which every Mac has")
else()
    include(CheckCXXSourceCompiles)
    set(CMAKE_REQUIRED_LINK_OPTIONS -static)
    set(CMAKE_REQUIRED_QUIET ON)
    check_cxx_source_compiles([[
        #include <iostream>
        int main() { std::cout << 0.5 << std::endl; }
    ]] VRH_HAVE_STATIC_RUNTIMES)
    unset(CMAKE_REQUIRED_LINK_OPTIONS)
    unset(CMAKE_REQUIRED_QUIET)
    if(VRH_HAVE_STATIC_RUNTIMES)
        set(VRH_LINK_STATIC ON)
        set(VRH_SELF_CONTAINED ON)
        message(STATUS "vrh: linked statically")
    else()
        message(STATUS "vrh: linked dynamically: the static C and C++ runtimes are not installed "
                       "(on Fedora: glibc-static libstdc++-static; then configure with --fresh)")
    endif()
endif()
