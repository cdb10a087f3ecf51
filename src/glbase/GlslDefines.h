#pragma once
// How a program's text is specialised before it is compiled: one way for
// every use (folded uniforms of the main program's variants, a pass's quiet
// form, the debris material constants and the switches tests set), lines
// placed right after the text's version line.

#include <string>
#include <string_view>

namespace glsl_text {

// "#define <name> <value>\n".
std::string DefineLine(std::string_view name, std::string_view value = "1");

// `lines` right after the version line of `text` (at its end when it has no
// line break).
std::string AfterVersionLine(std::string text, std::string_view lines);

}  // namespace glsl_text
