# cpack: on Linux two Debian packages, libbarsvm1 (the shared library) and
# libbarsvm-dev (the header, the CMake package and barsvm.pc); on Windows
# a zip of the folder that cmake/install.cmake lays out for hosts.  Only
# the top-level project packages: a project that pulls barsvm in with
# add_subdirectory keeps its own packaging.
if(NOT PROJECT_IS_TOP_LEVEL)
  return()
endif()

set(CPACK_PACKAGE_NAME barsvm)
set(CPACK_PACKAGE_VENDOR "barsvm developers")
set(CPACK_PACKAGE_CONTACT "barsvm developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION "The shared library that a host trading application loads: from the host's
bars it labels each bar, builds 27 features per bar, scales them, trains a
support vector machine (libsvm, compiled in) and predicts buy, sell or none.")
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION "The header barsvm.h, the CMake package barsvm (target barsvm::barsvm) and
the pkg-config file barsvm.pc, for building hosts against libbarsvm.")
set(CPACK_OUTPUT_FILE_PREFIX ${PROJECT_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME barsvm-${PROJECT_VERSION}-win32)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_ALL Runtime Development)
  set(CPACK_COMPONENT_DEVELOPMENT_DEPENDS Runtime)
  set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
  set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME libbarsvm${PROJECT_VERSION_MAJOR})
  set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
  # The run-time dependencies as dpkg-shlibdeps finds them in the library.
  set(CPACK_DEBIAN_RUNTIME_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
  set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libbarsvm-dev)
  set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
endif()
include(CPack)
