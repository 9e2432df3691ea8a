# The version macros of include/barsvm.h must name the project's version:
# hosts compare them with the release they load, and the packages, the
# SONAME, barsvmConfigVersion.cmake and barsvm.pc carry the project's.  A
# release changes both in one commit; configuring fails while they differ.
file(STRINGS ${PROJECT_SOURCE_DIR}/include/barsvm.h barsvm_version_lines
  REGEX "^#define BARSVM_VERSION")
foreach(line IN LISTS barsvm_version_lines)
  if(line MATCHES "^#define BARSVM_VERSION(_[A-Z]+)? +\"?([0-9.]+)\"?$")
    set(barsvm_header_version${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
  endif()
endforeach()
set(barsvm_header_parts
  "${barsvm_header_version_MAJOR}.${barsvm_header_version_MINOR}.${barsvm_header_version_PATCH}")
if(NOT "${barsvm_header_version}" STREQUAL PROJECT_VERSION
    OR NOT barsvm_header_parts STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "include/barsvm.h has BARSVM_VERSION \"${barsvm_header_version}\" "
    "and the parts ${barsvm_header_parts}; the project's version is ${PROJECT_VERSION}: "
    "change them together")
endif()
