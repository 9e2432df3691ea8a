# Fails unless the DLL (objdump -p of DLL, by OBJDUMP) exports exactly the
# sixteen names of the eight exports, plain and stdcall-decorated, and
# imports from KERNEL32 and msvcrt alone: a host machine has no mingw
# runtime DLLs.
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
list(SORT exports)
set(expected_exports
  Example5 Example5@124 gFileClose gFileClose@4 gFileDelete gFileDelete@4
  gFileOpen gFileOpen@8 gFileRead gFileRead@8 gFileSeek gFileSeek@12
  gFileSize gFileSize@4 gFileWrite gFileWrite@8)
list(SORT expected_exports)
if(NOT exports STREQUAL expected_exports)
  message(FATAL_ERROR "exports are [${exports}], expected [${expected_exports}]")
endif()
