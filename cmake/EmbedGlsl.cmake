# Turns .glsl files under src/ into C++ constants so shader texts ship inside
# the library and can never go missing at run time.
# Invoked in script mode with SRC_ROOT, OUT_HEADER, OUT_SOURCE and FILES ("|"-list,
# since a ";"-list would be split apart on the command line).
string(REPLACE "|" ";" FILES "${FILES}")
get_filename_component(header_name "${OUT_HEADER}" NAME)

set(header "// Generated from the .glsl files under src/. Do not edit.\n#pragma once\n\nnamespace glsl {\n")
set(source "// Generated from the .glsl files under src/. Do not edit.\n#include \"${header_name}\"\n\nnamespace glsl {\n")
foreach(file IN LISTS FILES)
  file(RELATIVE_PATH rel "${SRC_ROOT}" "${file}")
  string(REGEX REPLACE "\\.glsl$" "" sym "${rel}")
  string(REGEX REPLACE "[^A-Za-z0-9]" "_" sym "${sym}")
  file(READ "${file}" text)
  string(FIND "${text}" ")qsglsl\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${rel} contains the raw-string delimiter")
  endif()
  string(APPEND header "extern const char ${sym}[];\n")
  string(APPEND source "const char ${sym}[] = R\"qsglsl(${text})qsglsl\";\n")
endforeach()
string(APPEND header "}  // namespace glsl\n")
string(APPEND source "}  // namespace glsl\n")

# Rewrite only when the content changed, so an unrelated shader edit does not
# rebuild everything that includes the header.
foreach(pair "OUT_HEADER;header" "OUT_SOURCE;source")
  list(GET pair 0 var)
  list(GET pair 1 content)
  set(old "")
  if(EXISTS "${${var}}")
    file(READ "${${var}}" old)
  endif()
  if(NOT old STREQUAL "${${content}}")
    file(WRITE "${${var}}" "${${content}}")
  endif()
endforeach()
