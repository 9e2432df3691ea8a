# Prints the build folder of a configure preset of CMakePresets.json, so that
# the scripts name no build folder of their own:
#   cmake -DPRESET=NAME -P scripts/preset_build_dir.cmake
# The preset must name its binaryDir itself; ${sourceDir} and ${presetName}
# are replaced as CMake replaces them.
cmake_minimum_required(VERSION 3.25)
get_filename_component(source_dir "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
file(READ "${source_dir}/CMakePresets.json" presets)

string(JSON count LENGTH "${presets}" configurePresets)
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  string(JSON name GET "${presets}" configurePresets ${i} name)
  if(name STREQUAL "${PRESET}")
    string(JSON dir ERROR_VARIABLE missing GET "${presets}" configurePresets ${i} binaryDir)
    if(missing)
      message(FATAL_ERROR "configure preset ${PRESET} names no binaryDir of its own")
    endif()
    string(REPLACE "\${sourceDir}" "${source_dir}" dir "${dir}")
    string(REPLACE "\${presetName}" "${PRESET}" dir "${dir}")
    execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${dir}")
    return()
  endif()
endforeach()
message(FATAL_ERROR "no configure preset ${PRESET} in CMakePresets.json")
