#pragma once
// GL programs straight from shader texts, and uniforms set by name.
//
// Built with raw GL, not the plug-in's ShaderProgram, on purpose: these tests
// check the shader texts themselves and want the compiler's log as a value
// for their failure messages, and a program of their own that the plug-in's
// process-wide program cache never shares with a stage under test.

#include <GL/glew.h>

#include <string>

namespace testkit {

// Compiles and links on the current context; 0 and the compiler's or
// linker's log in *log (when given) on failure.
GLuint BuildProgram(const std::string& vertex, const std::string& fragment, std::string* log);

// glUniform* by name. The program is left in use, so a draw that follows
// runs it. False when the program has no such active uniform.
bool SetFloat(GLuint program, const char* name, float v);
bool SetVec2(GLuint program, const char* name, float x, float y);
bool SetInt(GLuint program, const char* name, int v);

}  // namespace testkit
