/*
 * Saves GL state in constructors and puts it back in destructors, so scopes must nest for each to
 * restore what it found. One class covers the framebuffer bindings, the other the stencil state of
 * both faces with the clear value and depth test.
 */
#include "glbase/ScopedBindings.h"

ScopedTargetBinding::ScopedTargetBinding(GLuint framebuffer, bool save) {
  if (save) {
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &savedDraw_);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &savedRead_);
  }
  // GL_FRAMEBUFFER sets the draw and read bindings together, which is why both are saved and later
  // restored one by one.
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
}

namespace {

struct StencilNames {
  GLenum face, func, ref, valueMask, fail, depthFail, depthPass, writeMask;
};
// Index 0 is front and 1 is back; the faces arrays in the constructor and destructor follow the
// same order.
constexpr StencilNames kStencilFaces[] = {
    {GL_FRONT, GL_STENCIL_FUNC, GL_STENCIL_REF, GL_STENCIL_VALUE_MASK, GL_STENCIL_FAIL,
     GL_STENCIL_PASS_DEPTH_FAIL, GL_STENCIL_PASS_DEPTH_PASS, GL_STENCIL_WRITEMASK},
    {GL_BACK, GL_STENCIL_BACK_FUNC, GL_STENCIL_BACK_REF, GL_STENCIL_BACK_VALUE_MASK,
     GL_STENCIL_BACK_FAIL, GL_STENCIL_BACK_PASS_DEPTH_FAIL, GL_STENCIL_BACK_PASS_DEPTH_PASS,
     GL_STENCIL_BACK_WRITEMASK},
};

}  // namespace

ScopedStencilTest::ScopedStencilTest() {
  Face* faces[] = {&front_, &back_};
  for (int i = 0; i < 2; ++i) {
    const StencilNames& n = kStencilFaces[i];
    Face& f = *faces[i];
    glGetIntegerv(n.func, &f.func);
    glGetIntegerv(n.ref, &f.ref);
    glGetIntegerv(n.valueMask, &f.valueMask);
    glGetIntegerv(n.fail, &f.fail);
    glGetIntegerv(n.depthFail, &f.depthFail);
    glGetIntegerv(n.depthPass, &f.depthPass);
    glGetIntegerv(n.writeMask, &f.writeMask);
  }
  glGetIntegerv(GL_STENCIL_CLEAR_VALUE, &clearValue_);
  depthTest_ = glIsEnabled(GL_DEPTH_TEST);
  glDisable(GL_DEPTH_TEST);
  // A stencil clear obeys the write mask, so bits masked out by the host would otherwise keep old
  // values.
  glStencilMask(~0u);
  glClearStencil(0);
  glEnable(GL_STENCIL_TEST);
}

ScopedStencilTest::~ScopedStencilTest() {
  glDisable(GL_STENCIL_TEST);
  const Face* faces[] = {&front_, &back_};
  for (int i = 0; i < 2; ++i) {
    const Face& f = *faces[i];
    const GLenum face = kStencilFaces[i].face;
    glStencilFuncSeparate(face, GLenum(f.func), f.ref, GLuint(f.valueMask));
    glStencilOpSeparate(face, GLenum(f.fail), GLenum(f.depthFail), GLenum(f.depthPass));
    glStencilMaskSeparate(face, GLuint(f.writeMask));
  }
  glClearStencil(clearValue_);
  // Only enabling is needed, as the constructor left the test off.
  if (depthTest_) glEnable(GL_DEPTH_TEST);
}

ScopedTargetBinding::~ScopedTargetBinding() {
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(savedDraw_));
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(savedRead_));
}
