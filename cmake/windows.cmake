# The 32-bit Windows build: compiler settings, the Wine prefix that runs the
# tests, and barsvm_windows_dll(), which makes barsvm.dll out of the shared
# library target.  libsvm comes from cmake/libsvm.cmake, as on Linux.

# The windows presets build RelWithDebInfo at -O3, as the Linux library is
# optimised: at CMake's -O2 the solver's gradient loop and the prediction's
# distances stay unvectorised and the DLL took 1.5 times Linux's time.  The
# debug information changes no code; it serves the tests' backtraces.

# SSE2 arithmetic rounds every double as the 64-bit Linux build does; x87
# extended precision would change the trained models.  mingw-w64's own C99
# printf family formats numbers by the ISO C rules (no three-digit exponents,
# "nan" and "inf"), so files read the same on both platforms.
add_compile_options(-msse2 -mfpmath=sse)
add_compile_definitions(__USE_MINGW_ANSI_STDIO=1)

# Windows finds a program's DLLs beside it: every program and DLL of the
# build goes to one folder, together with the compiler's runtime DLLs that
# the test programs use (barsvm.dll itself carries its runtime inside).
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
foreach(runtime_dll libstdc++-6.dll libgcc_s_dw2-1.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${runtime_dll}
    OUTPUT_VARIABLE runtime_path OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${runtime_path}" OR NOT EXISTS "${runtime_path}")
    message(FATAL_ERROR "${CMAKE_CXX_COMPILER} does not provide ${runtime_dll}")
  endif()
  file(COPY ${runtime_path} DESTINATION ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
endforeach()

# Wine takes a few seconds to make a new prefix; making it here once keeps
# that out of the first tests, which CTest starts in parallel.
if(CMAKE_CROSSCOMPILING_EMULATOR AND NOT EXISTS ${CMAKE_BINARY_DIR}/wine/system.reg)
  message(STATUS "Making the Wine prefix ${CMAKE_BINARY_DIR}/wine")
  execute_process(COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} wineboot --init
    RESULT_VARIABLE wineboot_status OUTPUT_QUIET ERROR_QUIET)
  find_program(BARSVM_WINESERVER wineserver PATHS /usr/lib/wine)
  if(BARSVM_WINESERVER)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env WINEPREFIX=${CMAKE_BINARY_DIR}/wine
      ${BARSVM_WINESERVER} --wait)
  endif()
  if(NOT wineboot_status EQUAL 0)
    message(FATAL_ERROR "Wine could not make its prefix ${CMAKE_BINARY_DIR}/wine (wineboot: ${wineboot_status})")
  endif()
endif()

# barsvm.dll is linked with the C++ runtime of the compiler's win32 thread
# model: the posix model's libgcc and libstdc++ bring winpthread into the
# DLL, which takes a TLS slot at every load and never gives it back, so a
# host that loads and frees the DLL a thousand times runs out of slots and
# dies.  The library's own code is the same under both models (it uses
# Windows threads and no C++ thread library), so its objects are compiled
# once, by the build's compiler, for the DLL and for the static library
# that the test programs and the tool link with the posix model.
find_program(BARSVM_DLL_LINKER ${BARSVM_MINGW_TRIPLET}-g++-win32 REQUIRED)
string(REPLACE "<CMAKE_CXX_COMPILER>" "${BARSVM_DLL_LINKER}"
  CMAKE_CXX_CREATE_SHARED_LIBRARY "${CMAKE_CXX_CREATE_SHARED_LIBRARY}")

# barsvm_windows_runtime(TARGET): the DLL TARGET gets barsvm.dll's entry
# point and its C++ runtime, imports nothing but Windows system DLLs (a host
# machine has no mingw runtime, so libgcc and libstdc++ are linked in
# statically) and has no "lib" prefix.
function(barsvm_windows_runtime target)
  target_sources(${target} PRIVATE $<TARGET_OBJECTS:barsvm_dll_entry>)
  target_link_options(${target} PRIVATE -static -static-libgcc -static-libstdc++)
  set_target_properties(${target} PROPERTIES PREFIX "")
endfunction()

# barsvm_windows_dll(TARGET DEF): TARGET becomes barsvm.dll, with that
# runtime, exporting exactly the names of the module-definition file DEF
# (each export under its plain and its stdcall-decorated name).
function(barsvm_windows_dll target def_file)
  target_sources(${target} PRIVATE ${def_file})
  barsvm_windows_runtime(${target})
  set_target_properties(${target} PROPERTIES LINK_DEPENDS ${def_file})
endfunction()
