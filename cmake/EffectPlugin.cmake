# Building blocks shared by the framework and every effect: GLSL texts
# embedded as C++ constants, and one plug-in per effect folder.

# qs_embed_glsl(<out-dir> <header-name> <file>...)
# Generates <out-dir>/<header-name> and its .cpp, one `glsl::<symbol>` per file,
# the symbol being the file's path under src/ with every other character
# turned into '_' (src/effects/sand/sand.glsl -> glsl::effects_sand_sand).
# Sets QS_EMBEDDED_SOURCE in the caller to the generated .cpp.
function(qs_embed_glsl out_dir header)
  set(files ${ARGN})
  list(SORT files)
  get_filename_component(stem "${header}" NAME_WE)
  string(REPLACE ";" "|" files_arg "${files}")
  add_custom_command(
    OUTPUT "${out_dir}/${header}" "${out_dir}/${stem}.cpp"
    COMMAND ${CMAKE_COMMAND} -DSRC_ROOT=${CMAKE_SOURCE_DIR}/src
            -DOUT_HEADER=${out_dir}/${header} -DOUT_SOURCE=${out_dir}/${stem}.cpp
            "-DFILES=${files_arg}" -P ${CMAKE_SOURCE_DIR}/cmake/EmbedGlsl.cmake
    DEPENDS ${files} ${CMAKE_SOURCE_DIR}/cmake/EmbedGlsl.cmake
    COMMENT "Embedding GLSL texts into ${header}"
    VERBATIM)
  set(QS_EMBEDDED_SOURCE "${out_dir}/${stem}.cpp" PARENT_SCOPE)
endfunction()

# qs_add_effect_plugin(<name> <folder> VERSION <major>.<minor>)
# Builds the plug-in <name> (<name>.so, <name>.dll) from one effect folder:
# its .cpp files (one of them registers the plug-in) and its .glsl files,
# whose texts the effect's code reads from "EffectGlsl.h". The framework comes
# from qs_core, which holds no effect. The version reaches the effect's code
# as QS_EFFECT_VERSION_MAJOR and QS_EFFECT_VERSION_MINOR.
#
# Also makes <name>_effect, the effect's objects on their own, which test
# programs link to run the effect in-process. Every plug-in made here is listed
# in the global property QS_EFFECT_PLUGINS.
function(qs_add_effect_plugin name folder)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "VERSION" "")
  if(NOT arg_VERSION MATCHES "^([0-9]+)\\.([0-9]+)$")
    message(FATAL_ERROR "qs_add_effect_plugin(${name}): VERSION <major>.<minor> is required")
  endif()
  set(major ${CMAKE_MATCH_1})
  set(minor ${CMAKE_MATCH_2})
  set(dir "${CMAKE_SOURCE_DIR}/${folder}")
  file(GLOB sources CONFIGURE_DEPENDS "${dir}/*.cpp")
  file(GLOB texts CONFIGURE_DEPENDS "${dir}/*.glsl")
  set(gen "${CMAKE_BINARY_DIR}/gen/effects/${name}")
  qs_embed_glsl("${gen}" EffectGlsl.h ${texts})

  add_library(${name}_effect OBJECT ${sources} "${QS_EMBEDDED_SOURCE}")
  target_include_directories(${name}_effect PUBLIC "${gen}")
  target_compile_options(${name}_effect PRIVATE ${QS_WARNINGS})
  target_compile_definitions(${name}_effect PRIVATE
    QS_EFFECT_VERSION_MAJOR=${major} QS_EFFECT_VERSION_MINOR=${minor})
  target_link_libraries(${name}_effect PUBLIC qs_core)

  qs_link_effect_plugin(${name} ${name}_effect qs_core "${CMAKE_BINARY_DIR}")
  set_property(GLOBAL APPEND PROPERTY QS_EFFECT_PLUGINS ${name})
endfunction()

# qs_add_reference_plugin(<name>)
# Builds <name> again as the reference build (glbase/FrameShortcuts.h): the
# same file name, in <build>/reference/, linked to qs_core_reference (made
# here on first need). Tests load both and compare their frames.
function(qs_add_reference_plugin name)
  if(NOT TARGET qs_core_reference)
    qs_add_core(qs_core_reference ON)
  endif()
  qs_link_effect_plugin(${name}_reference ${name}_effect qs_core_reference
                        "${CMAKE_BINARY_DIR}/reference")
  set_target_properties(${name}_reference PROPERTIES OUTPUT_NAME ${name})
endfunction()

# The shared library <target> from the effect's objects and a framework
# library, into <dir>, exporting only the two entry points.
function(qs_link_effect_plugin target objects core dir)
  # The framework is linked whole: nothing in the effect calls the entry
  # points, yet they are what the library is for.
  add_library(${target} SHARED $<TARGET_OBJECTS:${objects}>)
  target_link_libraries(${target} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${core}>")
  set_target_properties(${target} PROPERTIES PREFIX "" OUTPUT_NAME ${target}
    LIBRARY_OUTPUT_DIRECTORY "${dir}"
    RUNTIME_OUTPUT_DIRECTORY "${dir}")
  if(WIN32)
    target_link_options(${target} PRIVATE -static -static-libgcc -static-libstdc++
                        "${CMAKE_SOURCE_DIR}/cmake/exports.def")
  else()
    target_link_options(${target} PRIVATE
      "-Wl,--version-script=${CMAKE_SOURCE_DIR}/cmake/exports.map" "-Wl,--no-undefined")
    set_target_properties(${target} PROPERTIES LINK_DEPENDS "${CMAKE_SOURCE_DIR}/cmake/exports.map")
  endif()
endfunction()
