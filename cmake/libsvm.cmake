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

# The patch series of cmake/libsvm-patches, each patch with its reason at
# its head, is applied to a copy of svm.cpp; the tarball's own files stay as
# they are.  The copy is made again whenever a patch changes.
file(GLOB libsvm_patches ${PROJECT_SOURCE_DIR}/cmake/libsvm-patches/*.patch)
list(SORT libsvm_patches)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${libsvm_patches})
set(libsvm_patched_dir ${libsvm_download_dir}/patched)
set(libsvm_patch_stamp ${BARSVM_LIBSVM_SHA256})
foreach(patch IN LISTS libsvm_patches)
  file(SHA256 ${patch} patch_sha256)
  string(APPEND libsvm_patch_stamp " ${patch_sha256}")
endforeach()
set(libsvm_applied_stamp "")
if(EXISTS ${libsvm_patched_dir}/applied.stamp)
  file(READ ${libsvm_patched_dir}/applied.stamp libsvm_applied_stamp)
endif()
if(NOT libsvm_applied_stamp STREQUAL libsvm_patch_stamp)
  find_program(BARSVM_PATCH patch REQUIRED)
  file(REMOVE_RECURSE ${libsvm_patched_dir})
  file(MAKE_DIRECTORY ${libsvm_patched_dir})
  file(COPY ${libsvm_source_dir}/svm.cpp DESTINATION ${libsvm_patched_dir})
  foreach(patch IN LISTS libsvm_patches)
    execute_process(COMMAND ${BARSVM_PATCH} --batch --quiet -p1 -i ${patch}
      WORKING_DIRECTORY ${libsvm_patched_dir} RESULT_VARIABLE patch_status)
    if(NOT patch_status EQUAL 0)
      message(FATAL_ERROR "libsvm sources: ${patch} does not apply to svm.cpp")
    endif()
  endforeach()
  file(WRITE ${libsvm_patched_dir}/applied.stamp "${libsvm_patch_stamp}")
endif()

# barsvm_libsvm_source(TARGET): compiles the patched svm.cpp into TARGET,
# with src/libsvm/libsvm_hooks.h forced in front of it; its symbols take the
# target's visibility, so the shared library shows none of them.  libsvm's
# own warnings are not ours to mend.  TARGET also gets libsvm's svm.h.
add_library(barsvm_libsvm INTERFACE)
target_include_directories(barsvm_libsvm SYSTEM INTERFACE ${libsvm_source_dir})
function(barsvm_libsvm_source target)
  set(source ${libsvm_patched_dir}/svm.cpp)
  target_sources(${target} PRIVATE ${source})
  set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES
    COMPILE_OPTIONS "-include;${PROJECT_SOURCE_DIR}/src/libsvm/libsvm_hooks.h;-w"
    OBJECT_DEPENDS "${PROJECT_SOURCE_DIR}/src/libsvm/libsvm_hooks.h;${PROJECT_SOURCE_DIR}/src/libsvm/libsvm_memory.h;${PROJECT_SOURCE_DIR}/src/libsvm/libsvm_stdio.h")
  # Each kernel value comes from the same operations in the same order on
  # any number of threads, as in svm-train: no contraction into fused
  # multiply-adds, whatever the target offers.
  set_property(SOURCE ${source} TARGET_DIRECTORY ${target} APPEND PROPERTY
    COMPILE_OPTIONS -ffp-contract=off)
  target_link_libraries(${target} PUBLIC barsvm_libsvm)
endfunction()
