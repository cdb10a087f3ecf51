/*
 * Sets uniforms by name through one lookup that also puts the program in use.
 */
#include "support/Programs.h"

#include "gl/GlProgram.h"

namespace testkit {
namespace {

GLint Location(GLuint program, const char* name) {
  // glUniform* writes to the program in use, so this must come before the setters' calls.
  glUseProgram(program);
  return glGetUniformLocation(program, name);
}

}  // namespace

GLuint BuildProgram(const std::string& vertex, const std::string& fragment, std::string* log) {
  return harness::BuildGlProgram(vertex, fragment, log);
}

bool SetFloat(GLuint program, const char* name, float v) {
  const GLint at = Location(program, name);
  // GL silently ignores location -1, so a missing name shows only in the result.
  glUniform1f(at, v);
  return at >= 0;
}

bool SetVec2(GLuint program, const char* name, float x, float y) {
  const GLint at = Location(program, name);
  glUniform2f(at, x, y);
  return at >= 0;
}

bool SetInt(GLuint program, const char* name, int v) {
  const GLint at = Location(program, name);
  glUniform1i(at, v);
  return at >= 0;
}

}  // namespace testkit
