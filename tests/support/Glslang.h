#pragma once
// The reference compiler, glslangValidator, on fragment texts.

#include <string>
#include <vector>

namespace testkit {

// Each text as a GLSL 4.10 core fragment shader, all in one run of the
// validator (it starts slowly). True when it accepts every text without a
// word; its output in *log (when given) either way.
bool GlslangAccepts(const std::vector<std::string>& fragments, std::string* log);
bool GlslangAccepts(const std::string& fragment, std::string* log);

}  // namespace testkit
