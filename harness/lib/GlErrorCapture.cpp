// The OS-neutral half of GlContext: how GL errors are caught and reported.
// Each OS file creates the context and then calls StartErrorCapture.

#include <GL/glew.h>

#include <cstdio>

#include "GlContext.h"

namespace harness {

namespace {

void GLAPIENTRY OnDebugMessage(GLenum, GLenum type, GLuint, GLenum, GLsizei,
                               const GLchar* message, const void* user) {
  // Only GL errors fail a test. Compiler warnings arrive here too, but only on
  // a shader-cache miss, so counting them would make results depend on what
  // ran before; performance notes and the like stay quiet as well.
  if (type != GL_DEBUG_TYPE_ERROR && type != GL_DEBUG_TYPE_UNDEFINED_BEHAVIOR) return;
  auto* ctx = const_cast<GlContext*>(static_cast<const GlContext*>(user));
  ctx->RecordDebugError(std::string("debug: ") + message);
}

}  // namespace

void GlContext::StartErrorCapture() {
  glEnable(GL_DEBUG_OUTPUT);
  glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
  glDebugMessageCallback(OnDebugMessage, this);
  while (glGetError() != GL_NO_ERROR) {
  }
}

void GlContext::StopErrorCapture() { glDebugMessageCallback(nullptr, nullptr); }

std::vector<std::string> GlContext::TakeErrors() {
  std::vector<std::string> out;
  out.swap(debugErrors_);
  for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError()) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "glGetError: 0x%04X", e);
    out.push_back(buf);
  }
  return out;
}

}  // namespace harness
