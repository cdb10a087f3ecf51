#pragma once
#include <string>

namespace harness {
// Loads the GL entry points for the harness's own use (GLEW), once per process.
bool LoadGlFunctions(std::string* whyNot = nullptr);
}  // namespace harness
