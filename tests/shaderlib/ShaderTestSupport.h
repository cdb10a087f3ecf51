#pragma once
// Shared by the shader-library tests: the text the GL compiler sees, the
// offline validator, and raw GL compile-and-link.

#include <GL/glew.h>

#include <string>
#include <vector>

namespace shadertest {

// The framework's parameter names, as every program of the sand plug-in
// declares them (the common library reads some of them).
const std::vector<std::string>& FrameworkParamNames();

// What the shader base hands to the compiler for a fragment text: the
// effect's standard header and one uniform per parameter, then the text.
std::string CompilerText(const std::vector<std::string>& paramNames, const std::string& text);

// The effect's vertex stage, as the shader base builds it.
std::string EffectVertexCode();

// glslangValidator on the text as a GLSL 4.10 fragment shader.
bool GlslangAccepts(const std::string& fragment, std::string* log);
// The same for several texts in one run of the validator (it starts slowly).
bool GlslangAcceptsAll(const std::vector<std::string>& fragments, std::string* log);

// Compiles and links on the current context; 0 and the log on failure.
GLuint BuildProgram(const std::string& vertex, const std::string& fragment, std::string* log);

}  // namespace shadertest
