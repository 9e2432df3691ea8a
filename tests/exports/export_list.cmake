# What the export checks share: the one list of exports
# (src/symbols/exports.cmake) and the comparison of the names that a
# library shows with the names that it should.
include(${CMAKE_CURRENT_LIST_DIR}/../../src/symbols/exports.cmake)

# exports_compare(WHAT FOUND EXPECTED): fails, naming what is missing from
# FOUND and what it has beyond EXPECTED, unless the two lists hold the same
# names.
function(exports_compare what found expected)
  set(missing ${expected})
  set(beyond ${found})
  if(found)
    list(REMOVE_ITEM missing ${found})
  endif()
  if(expected)
    list(REMOVE_ITEM beyond ${expected})
  endif()
  if(missing OR beyond)
    list(JOIN missing ", " missing)
    list(JOIN beyond ", " beyond)
    message(FATAL_ERROR "${what} lacks [${missing}] and has besides [${beyond}] "
      "of the exports of src/symbols/exports.cmake")
  endif()
endfunction()
