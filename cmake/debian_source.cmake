# barsvm_debian_source(PACKAGE TARBALL SHA256 FOLDER FILE...): Debian's
# source package PACKAGE, fetched into FOLDER with "apt-get source" (its
# sources need a deb-src entry: scripts/install-deps.sh adds one), its
# upstream TARBALL checked against its known SHA256 before anything of it is
# used, and the FILEs named (paths inside the tarball) extracted beside it,
# as they stand.  apt-get's own result is not the test: it also fetches
# Debian's packaging files, which the build does not need.
function(barsvm_debian_source package tarball sha256 folder)
  set(tarball_path ${folder}/${tarball})
  if(NOT EXISTS ${tarball_path})
    message(STATUS "Fetching ${tarball} with apt-get source")
    file(MAKE_DIRECTORY ${folder})
    execute_process(COMMAND apt-get source --download-only ${package}
      WORKING_DIRECTORY ${folder}
      OUTPUT_FILE ${folder}/apt-get-source.log
      ERROR_FILE ${folder}/apt-get-source.log)
    if(NOT EXISTS ${tarball_path})
      message(FATAL_ERROR "${package} sources: apt-get source --download-only ${package} gave no ${tarball} (see ${folder}/apt-get-source.log; scripts/install-deps.sh adds the deb-src entry it needs)")
    endif()
  endif()
  file(SHA256 ${tarball_path} tarball_sha256)
  if(NOT tarball_sha256 STREQUAL sha256)
    # Removed with what was extracted from it, so that the next configure
    # fetches it again.
    file(REMOVE ${tarball_path})
    foreach(member IN LISTS ARGN)
      file(REMOVE ${folder}/${member})
    endforeach()
    message(FATAL_ERROR "${package} sources: ${tarball} has SHA-256 ${tarball_sha256}, expected ${sha256}")
  endif()
  foreach(member IN LISTS ARGN)
    if(NOT EXISTS ${folder}/${member})
      file(ARCHIVE_EXTRACT INPUT ${tarball_path} DESTINATION ${folder} PATTERNS ${ARGN})
      break()
    endif()
  endforeach()
endfunction()
