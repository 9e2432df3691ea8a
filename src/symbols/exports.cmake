# The library's exports, each as the DLL decorates its stdcall name: the
# plain name, "@" and the bytes of its arguments.  This is the one list of
# them: the DLL's module-definition file and the Linux library's version
# script are made from it (barsvm_export_files below), and the tests check
# against it the symbols of both libraries and the prototypes of
# include/barsvm.h (tests/exports).  The DLL's link checks each count, for
# a definition whose arguments take other bytes has another decorated name,
# which the module-definition file would not find.
set(BARSVM_EXPORTS
  Example5@124
  Example5Failure@8
  Example5Version@0
  gFileOpen@8
  gFileClose@4
  gFileWrite@8
  gFileRead@8
  gFileSeek@12
  gFileDelete@4
  gFileSize@4)

# barsvm_export_names(VARIABLE): the plain names of the exports.
function(barsvm_export_names variable)
  list(TRANSFORM BARSVM_EXPORTS REPLACE "@[0-9]+$" "" OUTPUT_VARIABLE names)
  set(${variable} ${names} PARENT_SCOPE)
endfunction()

# barsvm_export_files(FOLDER [LEAVING_OUT NAME]): writes FOLDER/barsvm.def,
# which exports the DLL's entries under their plain and decorated names,
# and FOLDER/barsvm.map, which keeps the Linux library's symbols to the
# plain names, each only when its text changes, so that nothing relinks
# for nothing.  LEAVING_OUT makes the files of a library that lacks the
# export NAME, for the test that the checks find it missing.
function(barsvm_export_files folder)
  cmake_parse_arguments(PARSE_ARGV 1 export "" "LEAVING_OUT" "")
  set(def "LIBRARY barsvm.dll\nEXPORTS\n")
  set(map "{\n  global:\n")
  foreach(decorated IN LISTS BARSVM_EXPORTS)
    string(REGEX REPLACE "@[0-9]+$" "" plain ${decorated})
    if(plain STREQUAL export_LEAVING_OUT)
      continue()
    endif()
    string(APPEND def "    ${plain} = ${decorated}\n    ${decorated}\n")
    string(APPEND map "    ${plain};\n")
  endforeach()
  string(APPEND map "  local:\n    *;\n};\n")
  barsvm_write_changed(${folder}/barsvm.def "${def}")
  barsvm_write_changed(${folder}/barsvm.map "${map}")
endfunction()

# barsvm_write_changed(PATH TEXT): writes TEXT to the file PATH unless it
# holds TEXT already.
function(barsvm_write_changed path text)
  set(written "")
  if(EXISTS ${path})
    file(READ ${path} written)
  endif()
  if(NOT written STREQUAL text)
    file(WRITE ${path} "${text}")
  endif()
endfunction()
