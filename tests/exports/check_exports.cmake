# Fails unless the dynamic symbol table of LIBRARY defines exactly the
# eight exports (and no other function or object), and unless LIBRARY has
# no thread-local storage (readelf -l, by READELF): loaded with dlopen, a
# library's thread-local storage is allocated on each thread's first
# access, and glibc aborts the process when that fails.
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
list(SORT found)
set(expected Example5 gFileClose gFileDelete gFileOpen gFileRead gFileSeek gFileSize
  gFileWrite)
if(NOT found STREQUAL expected)
  message(FATAL_ERROR "exported symbols are [${found}], expected [${expected}]")
endif()

execute_process(COMMAND ${READELF} -lW ${LIBRARY}
  OUTPUT_VARIABLE segments RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "readelf failed on ${LIBRARY}")
endif()
if(segments MATCHES "\n *TLS ")
  message(FATAL_ERROR "${LIBRARY} has a thread-local storage segment")
endif()
