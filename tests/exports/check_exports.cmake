# Fails unless the dynamic symbol table of LIBRARY defines exactly the
# eight exports (and no other function or object).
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
