# The Linux release package: <product>-<version>-linux-x86_64.tar.gz holding a
# folder of the same name with the plug-in (<product>.so), the tools next to it
# (they load the plug-in from their own folder), the shipped presets, an
# INSTALL.txt with the one command that installs the run-time packages, a
# README.txt for its users and the licence; both texts name the version and
# the commit.
# Run as: cmake -DPRODUCT=<product> -DPLUGIN=<product.so> "-DTOOLS=<qsharness;qspreview>" -DVERSION=<x.y.z>
#               -DSOURCE_DIR=<repository> -DOUT_DIR=<folder> -P PackageLinux.cmake
cmake_minimum_required(VERSION 3.24)
include("${CMAKE_CURRENT_LIST_DIR}/PackageStamp.cmake")

# The Debian packages that hold the libraries the plug-in and the tools link
# (GL, EGL, GLEW, GLFW, stb), Mesa's drivers, and ffmpeg for videos and cameras.
set(PACKAGES "libgl1 libglx0 libopengl0 libegl1 libglew2.2 libglfw3 libstb0 libgl1-mesa-dri libegl-mesa0 libglx-mesa0 ffmpeg")
qs_source_commit("${SOURCE_DIR}" COMMIT)

set(name "${PRODUCT}-${VERSION}-linux-x86_64")
set(stage "${OUT_DIR}/${name}")
file(REMOVE_RECURSE "${stage}" "${OUT_DIR}/${name}.tar.gz")
file(MAKE_DIRECTORY "${stage}")

foreach(file IN LISTS PLUGIN TOOLS)
  get_filename_component(base "${file}" NAME)
  execute_process(COMMAND strip --strip-unneeded -o "${stage}/${base}" "${file}" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "strip failed on ${file} (${rc})")
  endif()
endforeach()
file(COPY "${SOURCE_DIR}/presets" DESTINATION "${stage}")
configure_file("${SOURCE_DIR}/docs/INSTALL-linux.txt" "${stage}/INSTALL.txt" @ONLY)
configure_file("${SOURCE_DIR}/docs/README-linux.txt" "${stage}/README.txt" @ONLY)
configure_file("${SOURCE_DIR}/LICENSE.txt" "${stage}/LICENSE.txt" COPYONLY)

execute_process(COMMAND "${CMAKE_COMMAND}" -E tar czf "${name}.tar.gz" "${name}"
                WORKING_DIRECTORY "${OUT_DIR}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "could not write ${OUT_DIR}/${name}.tar.gz (${rc})")
endif()
file(REMOVE_RECURSE "${stage}")
message(STATUS "wrote ${OUT_DIR}/${name}.tar.gz")
