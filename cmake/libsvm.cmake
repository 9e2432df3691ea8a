# libsvm from Debian's libsvm-dev, as the imported target barsvm_libsvm.
find_path(LIBSVM_INCLUDE_DIR svm.h PATH_SUFFIXES libsvm)
find_library(LIBSVM_LIBRARY NAMES svm)
if(NOT LIBSVM_INCLUDE_DIR OR NOT LIBSVM_LIBRARY)
  message(FATAL_ERROR "libsvm not found: install the package libsvm-dev (apt-get install libsvm-dev)")
endif()
add_library(barsvm_libsvm INTERFACE)
target_include_directories(barsvm_libsvm INTERFACE ${LIBSVM_INCLUDE_DIR})
target_link_libraries(barsvm_libsvm INTERFACE ${LIBSVM_LIBRARY})
