// The OS-neutral half of GlContext: how GL errors are caught and reported.
// Each OS file creates the context and then calls StartErrorCapture.

#include <GL/glew.h>

#include <cstdio>

#include "gl/GlContext.h"
#include "gl/GlDebugErrors.h"

namespace harness {

void GlContext::StartErrorCapture() {
  sink_ = {[](void* user, const char* message) {
             static_cast<GlContext*>(user)->RecordDebugError(std::string("debug: ") + message);
           },
           this};
  StartGlDebugErrors(&sink_);
}

void GlContext::StopErrorCapture() { StopGlDebugErrors(); }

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
