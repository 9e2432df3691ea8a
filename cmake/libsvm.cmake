# libsvm 3.24 from Debian's source package, compiled into the library on
# every platform, so that Linux and Windows run the same code.  apt-get
# fetches it (its sources need a deb-src entry: scripts/install-deps.sh adds
# one); the tarball is checked against its known SHA-256 before anything of
# it is compiled.  apt-get's own result is not the test: it also fetches
# Debian's packaging files, which the build does not need.  Debian's
# libsvm-tools stays the independent reference whose svm-train the tests
# compare model files with.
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
    message(FATAL_ERROR "libsvm sources: apt-get source --download-only libsvm gave no ${BARSVM_LIBSVM_TARBALL} (see ${libsvm_download_dir}/apt-get-source.log; scripts/install-deps.sh adds the deb-src entry it needs)")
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

# The shared library carries libsvm inside it, with every libsvm symbol
# hidden.  Every other program of the build (the test programs) links
# libsvm as a shared library of its own: the tests' malloc wrapper then sees
# the library's own allocations and not libsvm's.  A target takes the
# static copy when its property BARSVM_STATIC_LIBSVM is set.
add_library(barsvm_libsvm_static STATIC ${libsvm_source_dir}/svm.cpp)
set_target_properties(barsvm_libsvm_static PROPERTIES
  POSITION_INDEPENDENT_CODE ON
  CXX_VISIBILITY_PRESET hidden
  VISIBILITY_INLINES_HIDDEN ON)
add_library(barsvm_libsvm_shared SHARED ${libsvm_source_dir}/svm.cpp)
set_target_properties(barsvm_libsvm_shared PROPERTIES OUTPUT_NAME svm)
add_library(barsvm_libsvm INTERFACE)
target_include_directories(barsvm_libsvm SYSTEM INTERFACE ${libsvm_source_dir})
target_link_libraries(barsvm_libsvm INTERFACE
  $<IF:$<BOOL:$<TARGET_PROPERTY:BARSVM_STATIC_LIBSVM>>,barsvm_libsvm_static,barsvm_libsvm_shared>)
