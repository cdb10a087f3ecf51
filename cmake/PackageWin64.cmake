# The Windows release package: <product>-<version>-win64.zip holding a folder
# of the same name with the stripped plug-in, the install text (which names
# the version and the commit) and the licence.
# Run as: cmake -DPRODUCT=<product> -DDLL=<product.dll> -DSTRIP=<strip> -DVERSION=<x.y.z>
#               -DSOURCE_DIR=<repository> -DOUT_DIR=<folder> -P PackageWin64.cmake
cmake_minimum_required(VERSION 3.24)
include("${CMAKE_CURRENT_LIST_DIR}/PackageStamp.cmake")
qs_source_commit("${SOURCE_DIR}" COMMIT)

set(name "${PRODUCT}-${VERSION}-win64")
set(stage "${OUT_DIR}/${name}")
file(REMOVE_RECURSE "${stage}" "${OUT_DIR}/${name}.zip")
file(MAKE_DIRECTORY "${stage}")

# Stripping drops the symbol table and debug sections; the export table the
# host reads stays.
execute_process(COMMAND "${STRIP}" --strip-all -o "${stage}/${PRODUCT}.dll" "${DLL}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${STRIP} failed on ${DLL} (${rc})")
endif()
configure_file("${SOURCE_DIR}/docs/INSTALL-windows.txt" "${stage}/INSTALL.txt" @ONLY NEWLINE_STYLE CRLF)
configure_file("${SOURCE_DIR}/LICENSE.txt" "${stage}/LICENSE.txt" COPYONLY)

execute_process(COMMAND "${CMAKE_COMMAND}" -E tar cf "${name}.zip" --format=zip "${name}"
                WORKING_DIRECTORY "${OUT_DIR}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "could not write ${OUT_DIR}/${name}.zip (${rc})")
endif()
file(REMOVE_RECURSE "${stage}")
message(STATUS "wrote ${OUT_DIR}/${name}.zip")
