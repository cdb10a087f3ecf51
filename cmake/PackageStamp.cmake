# What a build and a release package are stamped with: the version set in
# CMakeLists.txt and the commit they were made from (with "-modified" when the
# work tree had changes), so that a user's report names exactly what ran.
#
# include()d by the package scripts for qs_source_commit(), or run at build
# time to write the harness's stamp header, rewritten only when it changes:
#   cmake -DSOURCE_DIR=<repository> -DVERSION=<x.y.z> -DHEADER=<file> -P PackageStamp.cmake

# The commit of the source folder, or "unknown" outside a git checkout.
function(qs_source_commit source_dir out)
  set(commit "unknown")
  find_program(QS_GIT git)
  if(QS_GIT)
    execute_process(COMMAND "${QS_GIT}" -C "${source_dir}" rev-parse --short=12 HEAD
                    OUTPUT_VARIABLE head OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc ERROR_QUIET)
    if(rc EQUAL 0 AND head)
      set(commit "${head}")
      execute_process(COMMAND "${QS_GIT}" -C "${source_dir}" status --porcelain --untracked-files=no
                      OUTPUT_VARIABLE changes RESULT_VARIABLE rc ERROR_QUIET)
      if(rc EQUAL 0 AND changes)
        string(APPEND commit "-modified")
      endif()
    endif()
  endif()
  set(${out} "${commit}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE AND HEADER)
  qs_source_commit("${SOURCE_DIR}" commit)
  set(text "// Generated at build time: the version and commit this build is made from.\n#pragma once\n#define QS_BUILD_VERSION \"${VERSION}\"\n#define QS_BUILD_COMMIT \"${commit}\"\n")
  set(old "")
  if(EXISTS "${HEADER}")
    file(READ "${HEADER}" old)
  endif()
  if(NOT old STREQUAL text)
    file(WRITE "${HEADER}" "${text}")
  endif()
endif()
