# The 32-bit Windows build: compiler settings, libsvm from Debian's source
# package, the Wine prefix that runs the tests, and barsvm_windows_dll(),
# which makes barsvm.dll out of the shared library target.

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

# libsvm 3.24 from Debian's source package, the release that the Linux
# build links as libsvm-dev.  apt-get fetches it (its sources need a deb-src
# entry: scripts/install-deps.sh windows adds one); the tarball is checked
# against its known SHA-256 before anything of it is compiled.  apt-get's
# own result is not the test: it also fetches Debian's packaging files,
# which the build does not need.
set(BARSVM_LIBSVM_TARBALL libsvm_3.24+ds.orig.tar.xz)
set(BARSVM_LIBSVM_SHA256 fd8fbf3179765dfcfdf949184b4b2c3c1a3a03834549ce48d42cd0269858f8c3)
set(libsvm_download_dir ${CMAKE_BINARY_DIR}/libsvm)
set(libsvm_tarball ${libsvm_download_dir}/${BARSVM_LIBSVM_TARBALL})
set(libsvm_source_dir ${libsvm_download_dir}/libsvm-3.24+ds)

if(NOT EXISTS ${libsvm_tarball})
  message(STATUS "Fetching ${BARSVM_LIBSVM_TARBALL} with apt-get source")
  file(MAKE_DIRECTORY ${libsvm_download_dir})
  execute_process(COMMAND apt-get source --download-only libsvm
    WORKING_DIRECTORY ${libsvm_download_dir}
    OUTPUT_FILE ${libsvm_download_dir}/apt-get-source.log
    ERROR_FILE ${libsvm_download_dir}/apt-get-source.log)
  if(NOT EXISTS ${libsvm_tarball})
    message(FATAL_ERROR "libsvm sources: apt-get source --download-only libsvm gave no ${BARSVM_LIBSVM_TARBALL} (see ${libsvm_download_dir}/apt-get-source.log; scripts/install-deps.sh windows adds the deb-src entry it needs)")
  endif()
endif()
file(SHA256 ${libsvm_tarball} libsvm_tarball_sha256)
if(NOT libsvm_tarball_sha256 STREQUAL BARSVM_LIBSVM_SHA256)
  # Removed, so that the next configure fetches it again.
  file(REMOVE ${libsvm_tarball})
  file(REMOVE_RECURSE ${libsvm_source_dir})
  message(FATAL_ERROR "libsvm sources: ${BARSVM_LIBSVM_TARBALL} has SHA-256 ${libsvm_tarball_sha256}, expected ${BARSVM_LIBSVM_SHA256}")
endif()
if(NOT EXISTS ${libsvm_source_dir}/svm.cpp)
  file(ARCHIVE_EXTRACT INPUT ${libsvm_tarball} DESTINATION ${libsvm_download_dir}
    PATTERNS libsvm-3.24+ds/svm.cpp libsvm-3.24+ds/svm.h libsvm-3.24+ds/COPYRIGHT)
endif()

# barsvm.dll carries libsvm inside it.  Every other program of the build
# (the test programs) links libsvm as libsvm.dll, as the Linux tests link
# Debian's libsvm.so: the tests' malloc wrapper then sees the library's own
# allocations and not libsvm's, on both platforms alike.  A target takes the
# static copy when its property BARSVM_STATIC_LIBSVM is set.
add_library(barsvm_libsvm_static STATIC ${libsvm_source_dir}/svm.cpp)
add_library(barsvm_libsvm_shared SHARED ${libsvm_source_dir}/svm.cpp)
set_target_properties(barsvm_libsvm_shared PROPERTIES OUTPUT_NAME svm)
add_library(barsvm_libsvm INTERFACE)
target_include_directories(barsvm_libsvm SYSTEM INTERFACE ${libsvm_source_dir})
target_link_libraries(barsvm_libsvm INTERFACE
  $<IF:$<BOOL:$<TARGET_PROPERTY:BARSVM_STATIC_LIBSVM>>,barsvm_libsvm_static,barsvm_libsvm_shared>)

# barsvm_windows_dll(TARGET): TARGET becomes barsvm.dll, exporting exactly
# the names of src/exports/barsvm.def (each export under its plain and its
# stdcall-decorated name) and importing nothing but Windows system DLLs:
# a host machine has no mingw runtime, so libgcc, libstdc++, winpthread and
# libsvm are linked in statically.
function(barsvm_windows_dll target)
  set(def_file ${PROJECT_SOURCE_DIR}/src/exports/barsvm.def)
  target_sources(${target} PRIVATE ${def_file})
  target_link_options(${target} PRIVATE -static -static-libgcc -static-libstdc++)
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    BARSVM_STATIC_LIBSVM ON
    LINK_DEPENDS ${def_file})
endfunction()
