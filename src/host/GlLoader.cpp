#include "host/GlLoader.h"

#include <GL/glew.h>

namespace {

// A context the plug-in can work with even though glewInit complained: under
// EGL (no GLX display), GLEW loads the core entry points first and only then
// fails to reach GLX. That failure is harmless for a 4.1+ core context whose
// core entry points are present, and for nothing else.
bool UsableWithoutGlx() {
  if (!glCreateShader || !glGenFramebuffers || !glGenVertexArrays ||
      !glUniform1f) {
    return false;
  }
  GLint major = 0, minor = 0, profile = 0;
  glGetIntegerv(GL_MAJOR_VERSION, &major);
  glGetIntegerv(GL_MINOR_VERSION, &minor);
  glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
  const bool atLeast41 = major > 4 || (major == 4 && minor >= 1);
  return atLeast41 && (profile & GL_CONTEXT_CORE_PROFILE_BIT) != 0;
}

}  // namespace

bool EnsureGlFunctionsLoaded() {
  static int outcome = -1;  // -1 untried, 0 failed for good, 1 loaded
  if (outcome < 0) {
    glewExperimental = GL_TRUE;
    const GLenum err = glewInit();
    const bool ok = err == GLEW_OK || (err == GLEW_ERROR_NO_GLX_DISPLAY && UsableWithoutGlx());
    outcome = ok ? 1 : 0;
    // glewInit probes with calls a core context rejects; leave no error behind.
    if (ok) DrainGlErrors([] { return glGetError(); });
  }
  return outcome == 1;
}

int DrainGlErrors(GLenum (*nextError)()) {
  // A context has one flag per kind of error, so a handful of reads empty
  // it; a lost context answers every read with an error, for ever.
  int read = 0;
  while (read < kMaxGlErrorDrain && nextError() != GL_NO_ERROR) ++read;
  return read;
}
