# Fails unless the functions that HEADER (include/barsvm.h) declares as
# exports ("BARSVM_API type BARSVM_CALL name(") are those of the one list,
# src/symbols/exports.cmake.  The DLL's link checks their argument bytes.
include(${CMAKE_CURRENT_LIST_DIR}/export_list.cmake)

file(READ ${HEADER} header)
string(REGEX MATCHALL "BARSVM_API[^;(]*BARSVM_CALL[ \t\n]+[A-Za-z_0-9]+[ \t\n]*\\(" declarations
  "${header}")
set(declared "")
foreach(declaration IN LISTS declarations)
  string(REGEX REPLACE ".*BARSVM_CALL[ \t\n]+([A-Za-z_0-9]+).*" "\\1" name "${declaration}")
  list(APPEND declared ${name})
endforeach()
barsvm_export_names(expected)
exports_compare("${HEADER}" "${declared}" "${expected}")
