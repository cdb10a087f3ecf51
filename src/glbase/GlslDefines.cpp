/*
 * Writes #define lines and splices them in after a shader text's first line break, so that its
 * opening line stays first.
 */
#include "glbase/GlslDefines.h"

namespace glsl_text {

std::string DefineLine(std::string_view name, std::string_view value) {
  std::string line = "#define ";
  line.append(name).append(" ").append(value).append("\n");
  return line;
}

std::string AfterVersionLine(std::string text, std::string_view lines) {
  const std::size_t line = text.find('\n');
  text.insert(line == std::string::npos ? text.size() : line + 1, lines);
  return text;
}

}  // namespace glsl_text
