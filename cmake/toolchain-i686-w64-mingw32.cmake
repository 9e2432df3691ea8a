# Cross build for 32-bit Windows with Debian's mingw-w64 (g++-mingw-w64-i686).
# The -posix compiler variant gives the test programs std::thread; the
# library itself uses Windows primitives only.  Programs that the build or
# CTest runs go through Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(BARSVM_MINGW_TRIPLET i686-w64-mingw32)
set(CMAKE_C_COMPILER ${BARSVM_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${BARSVM_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${BARSVM_MINGW_TRIPLET}-windres)

# Headers and libraries come from the mingw-w64 tree only; build tools from
# the host.
set(CMAKE_FIND_ROOT_PATH /usr/${BARSVM_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Wine runs the programs, quietly, in a prefix of this build's own, so that
# builds do not share or disturb each other's Wine configuration.  Wine's
# offer to install Mono and Gecko on first start is declined: nothing here
# needs them.
find_program(BARSVM_WINE wine REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR
  ${CMAKE_COMMAND} -E env
    WINEDEBUG=-all
    WINEPREFIX=${CMAKE_BINARY_DIR}/wine
    WINEDLLOVERRIDES=mscoree,mshtml=
  ${BARSVM_WINE})
