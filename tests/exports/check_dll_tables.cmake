# Fails unless the DLL (objdump -p of DLL, by OBJDUMP) exports exactly the
# names of the exports (src/symbols/exports.cmake), each plain and
# stdcall-decorated, and imports from KERNEL32 and msvcrt alone: a host
# machine has no mingw runtime DLLs; and unless its code (objdump -d) uses
# emulated thread-local storage only where libstdc++ does.
include(${CMAKE_CURRENT_LIST_DIR}/export_list.cmake)

execute_process(COMMAND ${OBJDUMP} -p ${DLL}
  OUTPUT_VARIABLE headers RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -p failed on ${DLL}")
endif()

string(REGEX MATCHALL "DLL Name: [^\n]+" import_lines "${headers}")
set(imports "")
foreach(line IN LISTS import_lines)
  string(REGEX REPLACE "^DLL Name: " "" name "${line}")
  string(TOLOWER "${name}" name)
  list(APPEND imports ${name})
endforeach()
list(SORT imports)
set(expected_imports kernel32.dll msvcrt.dll)
if(NOT imports STREQUAL expected_imports)
  message(FATAL_ERROR "imports are [${imports}], expected [${expected_imports}]")
endif()

# The export names follow the "[Ordinal/Name Pointer] Table" heading, one
# "[ n] name" line each, up to the next empty line.
string(FIND "${headers}" "[Ordinal/Name Pointer] Table" start)
if(start EQUAL -1)
  message(FATAL_ERROR "${DLL} has no export name table")
endif()
string(SUBSTRING "${headers}" ${start} -1 export_section)
string(FIND "${export_section}" "\n\n" end)
string(SUBSTRING "${export_section}" 0 ${end} export_section)
string(REGEX MATCHALL "\\[ *[0-9]+\\] [^\n]+" export_lines "${export_section}")
set(exports "")
foreach(line IN LISTS export_lines)
  string(REGEX REPLACE "^\\[ *[0-9]+\\] " "" name "${line}")
  list(APPEND exports ${name})
endforeach()
barsvm_export_names(plain_names)
exports_compare("the export name table of ${DLL}" "${exports}"
  "${plain_names};${BARSVM_EXPORTS}")

# No code of the library's own keeps data in emulated thread-local storage
# (mingw's thread_local): a thread's first access allocates it, and libgcc
# aborts the process when that fails.  The one user left is libstdc++'s
# exception globals, __cxa_get_globals and __cxa_get_globals_fast.  The
# check needs the functions' names: a stripped DLL, as the zip holds it,
# has none, and its build's unstripped DLL is the one checked.
execute_process(COMMAND ${OBJDUMP} -d ${DLL}
  OUTPUT_VARIABLE code RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -d failed on ${DLL}")
endif()
if(NOT code MATCHES "\n[0-9a-f]+ <___emutls_get_address>:")
  return()
endif()
string(REGEX MATCHALL "\n[0-9a-f]+ <[^>\n]+>:|call[^\n]*<___emutls_get_address>" items "${code}")
set(function "")
set(users "")
foreach(item IN LISTS items)
  if(item MATCHES "^\n[0-9a-f]+ <([^>\n]+)>:$")
    set(function ${CMAKE_MATCH_1})
  else()
    list(APPEND users ${function})
  endif()
endforeach()
list(REMOVE_DUPLICATES users)
list(SORT users)
set(expected_users ___cxa_get_globals ___cxa_get_globals_fast)
if(NOT users STREQUAL expected_users)
  message(FATAL_ERROR "emulated thread-local storage is used by [${users}], expected [${expected_users}]")
endif()
