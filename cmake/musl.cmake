# exp from Debian's musl source package (Arm's 2018 implementation, the
# algorithm that glibc's exp uses too), compiled from the checked tarball as
# it stands, in two builds, two C functions (each musl's exp inlined into an
# entry of cmake/musl/entry.h, which on 32-bit x86 takes and returns its
# double in an SSE register) that barsvm_musl_exp_sources() below compiles
# into a target:
#   double barsvm_musl_exp_fma(double);    contracted into fused
#       multiply-adds, as glibc's build for CPUs with FMA and AVX2 is;
#   double barsvm_musl_exp_plain(double);  every operation rounded, as
#       glibc's build for the other x86 CPUs.
# The Windows library takes them for libsvm's kernel, so that the DLL
# computes what glibc computes on Linux; on Linux only the tests do.
include(${CMAKE_CURRENT_LIST_DIR}/debian_source.cmake)
set(BARSVM_MUSL_TARBALL musl_1.2.3.orig.tar.gz)
set(BARSVM_MUSL_SHA256 7d5b0b6062521e4627e099e4c9dc8248d32a30285e959b7eecaa780cf8cfd4a4)
set(musl_download_dir ${CMAKE_BINARY_DIR}/musl)
set(musl_source_dir ${musl_download_dir}/musl-1.2.3)
barsvm_debian_source(musl ${BARSVM_MUSL_TARBALL} ${BARSVM_MUSL_SHA256}
  ${musl_download_dir}
  musl-1.2.3/COPYRIGHT
  musl-1.2.3/src/math/exp.c
  musl-1.2.3/src/math/exp_data.c
  musl-1.2.3/src/math/exp_data.h
  musl-1.2.3/src/math/__math_oflow.c
  musl-1.2.3/src/math/__math_uflow.c
  musl-1.2.3/src/math/__math_xflow.c
  musl-1.2.3/src/internal/libm.h
  musl-1.2.3/arch/generic/fp_arch.h)

# barsvm_musl_exp_sources(TARGET): compiles both builds into TARGET, each
# as a file of the build folder that includes musl's exp.c, with its own
# name and options, together with musl's table and overflow helpers.
# cmake/musl/build.h is forced in front of each, and only musl's internal
# headers (no others of its tree) are within reach.  Always optimised: the
# compiler contracts into fused multiply-adds only when it optimises, and
# every build type must compute the same.  musl's own warnings are not ours
# to mend.
set(musl_math_dir ${musl_source_dir}/src/math)
foreach(build fma plain)
  file(CONFIGURE OUTPUT ${musl_download_dir}/exp_${build}.c
    CONTENT "#include \"${musl_math_dir}/exp.c\"\n#include \"${PROJECT_SOURCE_DIR}/cmake/musl/entry.h\"\n")
endforeach()
function(barsvm_musl_exp_sources target)
  set(sources
    ${musl_math_dir}/exp_data.c
    ${musl_math_dir}/__math_oflow.c
    ${musl_math_dir}/__math_uflow.c
    ${musl_math_dir}/__math_xflow.c
    ${musl_download_dir}/exp_fma.c
    ${musl_download_dir}/exp_plain.c)
  target_sources(${target} PRIVATE ${sources})
  set(options -include ${PROJECT_SOURCE_DIR}/cmake/musl/build.h -O2 -w)
  if(WIN32)
    list(APPEND options -idirafter ${PROJECT_SOURCE_DIR}/cmake/musl/mingw)
  endif()
  set_source_files_properties(${sources} TARGET_DIRECTORY ${target} PROPERTIES
    COMPILE_OPTIONS "${options}"
    INCLUDE_DIRECTORIES "${musl_source_dir}/src/internal;${musl_source_dir}/arch/generic")
  set_property(SOURCE ${musl_download_dir}/exp_fma.c TARGET_DIRECTORY ${target} APPEND PROPERTY
    COMPILE_OPTIONS -DBARSVM_MUSL_EXP=barsvm_musl_exp_fma
      -DBARSVM_MUSL_EXP_BODY=barsvm_musl_exp_fma_body -mfma -ffp-contract=fast)
  set_property(SOURCE ${musl_download_dir}/exp_plain.c TARGET_DIRECTORY ${target} APPEND PROPERTY
    COMPILE_OPTIONS -DBARSVM_MUSL_EXP=barsvm_musl_exp_plain
      -DBARSVM_MUSL_EXP_BODY=barsvm_musl_exp_plain_body -ffp-contract=off)
endfunction()

