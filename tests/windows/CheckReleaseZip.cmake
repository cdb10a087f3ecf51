# The Windows release zip as a user receives it: made by the release step,
# unpacked, it holds one folder named for the version with exactly the
# plug-in, the install text and the licence; the plug-in is stripped and
# still a DLL a host accepts (CheckDll.cmake: exactly plugMain and
# SetLogCallback exported, only system DLLs imported).
# Run as: cmake -DPRODUCT=... -DDLL=... -DSTRIP=... -DOBJDUMP=... -DVERSION=... -DSOURCE_DIR=...
#               -DWORK_DIR=<scratch folder> -P CheckReleaseZip.cmake
cmake_minimum_required(VERSION 3.24)

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}/unpacked")
execute_process(COMMAND "${CMAKE_COMMAND}" -DPRODUCT=${PRODUCT} -DDLL=${DLL} -DSTRIP=${STRIP} -DVERSION=${VERSION}
                        -DSOURCE_DIR=${SOURCE_DIR} -DOUT_DIR=${WORK_DIR}
                        -P "${SOURCE_DIR}/cmake/PackageWin64.cmake" RESULT_VARIABLE rc)
set(name "${PRODUCT}-${VERSION}-win64")
if(NOT rc EQUAL 0 OR NOT EXISTS "${WORK_DIR}/${name}.zip")
  message(FATAL_ERROR "the release step did not make ${name}.zip (${rc})")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E tar xf "${WORK_DIR}/${name}.zip"
                WORKING_DIRECTORY "${WORK_DIR}/unpacked" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cannot unpack ${name}.zip (${rc})")
endif()

file(GLOB_RECURSE files RELATIVE "${WORK_DIR}/unpacked" "${WORK_DIR}/unpacked/*")
list(SORT files)
set(expected "${name}/INSTALL.txt;${name}/LICENSE.txt;${name}/${PRODUCT}.dll")
if(NOT files STREQUAL expected)
  message(FATAL_ERROR "the zip holds [${files}], expected [${expected}]")
endif()

set(dll "${WORK_DIR}/unpacked/${name}/${PRODUCT}.dll")
execute_process(COMMAND "${OBJDUMP}" -t "${dll}" OUTPUT_VARIABLE symbols)
if(NOT symbols MATCHES "no symbols")
  message(FATAL_ERROR "the packaged DLL still has a symbol table")
endif()
file(READ "${WORK_DIR}/unpacked/${name}/INSTALL.txt" install)
if(NOT install MATCHES "Qor Sand ${VERSION} for Windows" OR install MATCHES "@VERSION@")
  message(FATAL_ERROR "INSTALL.txt does not name version ${VERSION}")
endif()
if(NOT install MATCHES "Commit ([0-9a-f]+(-modified)?|unknown)\r?\n")
  message(FATAL_ERROR "INSTALL.txt does not name the commit")
endif()
file(READ "${WORK_DIR}/unpacked/${name}/LICENSE.txt" licence)
if(NOT licence MATCHES "MIT License" OR licence MATCHES "All rights reserved")
  message(FATAL_ERROR "LICENSE.txt is not the MIT licence")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -DDLL=${dll} -DOBJDUMP=${OBJDUMP}
                        -P "${CMAKE_CURRENT_LIST_DIR}/CheckDll.cmake" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the packaged DLL is not what a host accepts")
endif()
file(REMOVE_RECURSE "${WORK_DIR}")
message(STATUS "${name}.zip: ${files}")
