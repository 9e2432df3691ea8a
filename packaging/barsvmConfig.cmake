# find_package(barsvm) gives the imported target barsvm::barsvm: the shared
# library with the folder of barsvm.h as its include directory.
include(${CMAKE_CURRENT_LIST_DIR}/barsvmTargets.cmake)
