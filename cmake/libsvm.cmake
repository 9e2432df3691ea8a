# libsvm 3.24 from Debian's source package, compiled into the library on
# every platform, so that Linux and Windows run the same code.  Debian's
# libsvm-tools stays the independent reference whose svm-train the tests
# compare model files with.
include(${CMAKE_CURRENT_LIST_DIR}/debian_source.cmake)
set(BARSVM_LIBSVM_TARBALL libsvm_3.24+ds.orig.tar.xz)
set(BARSVM_LIBSVM_SHA256 fd8fbf3179765dfcfdf949184b4b2c3c1a3a03834549ce48d42cd0269858f8c3)
set(libsvm_download_dir ${CMAKE_BINARY_DIR}/libsvm)
set(libsvm_source_dir ${libsvm_download_dir}/libsvm-3.24+ds)
barsvm_debian_source(libsvm ${BARSVM_LIBSVM_TARBALL} ${BARSVM_LIBSVM_SHA256}
  ${libsvm_download_dir}
  libsvm-3.24+ds/svm.cpp libsvm-3.24+ds/svm.h libsvm-3.24+ds/COPYRIGHT)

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
    OBJECT_DEPENDS "${PROJECT_SOURCE_DIR}/src/libsvm/libsvm_hooks.h;${PROJECT_SOURCE_DIR}/src/libsvm/libsvm_memory.h;${PROJECT_SOURCE_DIR}/src/libsvm/libsvm_stdio.h;${PROJECT_SOURCE_DIR}/src/libsvm/libsvm_exp.h")
  # Each kernel value comes from the same operations in the same order on
  # any number of threads, as in svm-train: no contraction into fused
  # multiply-adds, whatever the target offers.
  set_property(SOURCE ${source} TARGET_DIRECTORY ${target} APPEND PROPERTY
    COMPILE_OPTIONS -ffp-contract=off)
  target_link_libraries(${target} PUBLIC barsvm_libsvm)
endfunction()
