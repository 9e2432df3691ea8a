# Fails unless the dynamic symbol table of LIBRARY defines exactly the
# plain names of the exports (src/symbols/exports.cmake), and no other
# function or object, and unless LIBRARY has no thread-local storage
# (readelf -l, by READELF): loaded with dlopen, a library's thread-local
# storage is allocated on each thread's first access, and glibc aborts the
# process when that fails.
include(${CMAKE_CURRENT_LIST_DIR}/export_list.cmake)

execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY}
  OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
string(REGEX MATCHALL "[0-9a-fA-F]+ [A-Za-z] [^\n]+" entries "${symbols}")
set(found "")
foreach(entry IN LISTS entries)
  string(REGEX REPLACE "^[0-9a-fA-F]+ [A-Za-z] " "" name "${entry}")
  list(APPEND found ${name})
endforeach()
barsvm_export_names(expected)
exports_compare("the dynamic symbol table of ${LIBRARY}" "${found}" "${expected}")

execute_process(COMMAND ${READELF} -lW ${LIBRARY}
  OUTPUT_VARIABLE segments RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "readelf failed on ${LIBRARY}")
endif()
if(segments MATCHES "\n *TLS ")
  message(FATAL_ERROR "${LIBRARY} has a thread-local storage segment")
endif()
