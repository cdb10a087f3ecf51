#pragma once
// A GL program straight from two shader texts, on the current context: the
// one way the harness (its pass-through reference, the preview's
// compositor, the stand-in plug-in) and the tests build programs of their
// own, apart from the plug-in's program cache.

#include <GL/glew.h>

#include <string>

namespace harness {

// Compiles and links; 0 and the compiler's or linker's log added to *log
// (when given) on failure. The shaders are deleted either way.
GLuint BuildGlProgram(const std::string& vertex, const std::string& fragment, std::string* log);

}  // namespace harness
