/*
 * Turns a vertex and a fragment shader text into one linked program. Each stage is compiled on its
 * own and comes back as a shader name or 0, linking is tried only when both are there, and the
 * error text of either step is appended to the same log.
 */
#include "gl/GlProgram.h"

namespace harness {
namespace {

GLuint CompileStage(GLenum stage, const std::string& code, std::string* log) {
  const GLuint shader = glCreateShader(stage);
  const char* text = code.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok == GL_TRUE) return shader;
  GLint length = 0;
  glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
  // The extra byte keeps the buffer non-empty and terminated even when the driver reports a log
  // length of 0.
  std::string message(static_cast<std::size_t>(length > 0 ? length : 0) + 1, '\0');
  glGetShaderInfoLog(shader, length, nullptr, message.data());
  if (log) *log += message.c_str();
  glDeleteShader(shader);
  return 0;
}

}  // namespace

GLuint BuildGlProgram(const std::string& vertex, const std::string& fragment, std::string* log) {
  const GLuint vs = CompileStage(GL_VERTEX_SHADER, vertex, log);
  // Compiled even when the vertex stage failed, so one call can log the errors of both.
  const GLuint fs = CompileStage(GL_FRAGMENT_SHADER, fragment, log);
  GLuint program = 0;
  if (vs && fs) {
    program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
      char message[4096] = {};
      glGetProgramInfoLog(program, sizeof message - 1, nullptr, message);
      if (log) *log += message;
      glDeleteProgram(program);
      program = 0;
    } else {
      // GL keeps a deleted shader alive while it is attached to a program, so detaching lets the
      // deletes below free both at once.
      glDetachShader(program, vs);
      glDetachShader(program, fs);
    }
  }
  if (vs) glDeleteShader(vs);
  if (fs) glDeleteShader(fs);
  return program;
}

}  // namespace harness
