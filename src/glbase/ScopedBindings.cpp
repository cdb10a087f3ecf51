#include "glbase/ScopedBindings.h"

ScopedTargetBinding::ScopedTargetBinding(GLuint framebuffer, bool save) {
  if (save) {
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &savedDraw_);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &savedRead_);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
}

ScopedTargetBinding::~ScopedTargetBinding() {
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(savedDraw_));
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(savedRead_));
}
