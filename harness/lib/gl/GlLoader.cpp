#include "gl/GlLoader.h"

#include <GL/glew.h>

namespace harness {

bool LoadGlFunctions(std::string* whyNot) {
  static int outcome = -1;
  if (outcome < 0) {
    glewExperimental = GL_TRUE;
    const GLenum err = glewInit();
    // Under EGL, GLEW loads the core entry points and then fails to reach a
    // GLX display; that case is a success for a core context.
    const bool ok = err == GLEW_OK ||
                    (err == GLEW_ERROR_NO_GLX_DISPLAY && glCreateShader && glGenFramebuffers);
    outcome = ok ? 1 : 0;
    while (glGetError() != GL_NO_ERROR) {
    }
  }
  if (!outcome && whyNot) *whyNot = "glewInit failed";
  return outcome == 1;
}

}  // namespace harness
