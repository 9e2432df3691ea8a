# What "cmake --install" and the packages install.
#
# Linux: the shared library (libbarsvm.so.1 and its links) and libsvm's
# copyright notice as the Runtime component; the header, the exported CMake
# package (barsvmConfig.cmake with its version file, the target
# barsvm::barsvm) and barsvm.pc as the Development component.
#
# Windows: what a host needs beside its own program, in one folder:
# barsvm.dll, the header, the module-definition file (from which a host's
# tool chain makes an import library), a README for Windows hosts,
# libsvm's copyright notice and musl's, whose exp the DLL carries;
# tools/barsvm adds barsvm.exe beside them.
#
# libsvm is compiled into the library, so its notice goes with every copy;
# musl's code is in the DLL alone.
if(WIN32)
  # The import library is for the programs of this build alone.
  install(TARGETS barsvm
    RUNTIME DESTINATION . COMPONENT Runtime
    ARCHIVE DESTINATION lib COMPONENT ImportLibrary EXCLUDE_FROM_ALL)
  install(FILES
      ${PROJECT_SOURCE_DIR}/include/barsvm.h
      ${BARSVM_SYMBOLS_DIR}/barsvm.def
    DESTINATION . COMPONENT Runtime)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/README-windows.txt
    DESTINATION . RENAME README.txt COMPONENT Runtime)
  install(FILES ${libsvm_source_dir}/COPYRIGHT
    DESTINATION . RENAME LIBSVM-COPYRIGHT.txt COMPONENT Runtime)
  install(FILES ${musl_source_dir}/COPYRIGHT
    DESTINATION . RENAME MUSL-COPYRIGHT.txt COMPONENT Runtime)
  return()
endif()

include(CMakePackageConfigHelpers)
set(barsvm_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/barsvm)

install(TARGETS barsvm EXPORT barsvmTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
    COMPONENT Runtime
    NAMELINK_COMPONENT Development)
install(FILES ${libsvm_source_dir}/COPYRIGHT
  DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME LIBSVM-COPYRIGHT COMPONENT Runtime)
install(FILES ${PROJECT_SOURCE_DIR}/include/barsvm.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT Development)

install(EXPORT barsvmTargets NAMESPACE barsvm::
  DESTINATION ${barsvm_cmake_dir} COMPONENT Development)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/barsvmConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES
    ${PROJECT_SOURCE_DIR}/packaging/barsvmConfig.cmake
    ${PROJECT_BINARY_DIR}/barsvmConfigVersion.cmake
  DESTINATION ${barsvm_cmake_dir} COMPONENT Development)

# barsvm.pc names its folders relative to its own place, so that it holds
# wherever the tree is installed (a package, a --prefix, DESTDIR).
file(RELATIVE_PATH barsvm_pc_to_prefix
  /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
string(REGEX REPLACE "/$" "" barsvm_pc_to_prefix ${barsvm_pc_to_prefix})
configure_file(${PROJECT_SOURCE_DIR}/packaging/barsvm.pc.in
  ${PROJECT_BINARY_DIR}/barsvm.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/barsvm.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT Development)
