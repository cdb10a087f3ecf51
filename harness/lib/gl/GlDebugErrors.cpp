#include "gl/GlDebugErrors.h"

#include <GL/glew.h>

namespace harness {

namespace {

void GLAPIENTRY OnDebugMessage(GLenum, GLenum type, GLuint, GLenum, GLsizei,
                               const GLchar* message, const void* user) {
  // Only GL errors count. Compiler warnings arrive here too, but only on a
  // shader-cache miss, so counting them would make results depend on what
  // ran before; performance notes and the like stay quiet as well.
  if (type != GL_DEBUG_TYPE_ERROR && type != GL_DEBUG_TYPE_UNDEFINED_BEHAVIOR) return;
  const auto* sink = static_cast<const GlErrorSink*>(user);
  sink->handler(sink->user, message);
}

}  // namespace

void StartGlDebugErrors(const GlErrorSink* sink) {
  glEnable(GL_DEBUG_OUTPUT);
  glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
  glDebugMessageCallback(OnDebugMessage, sink);
  while (glGetError() != GL_NO_ERROR) {
  }
}

void StopGlDebugErrors() { glDebugMessageCallback(nullptr, nullptr); }

}  // namespace harness
