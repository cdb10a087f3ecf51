#pragma once
// Bindings that undo themselves at the end of a scope.

#include <GL/glew.h>

// Binds a framebuffer; restores the saved draw and read bindings (0 and 0
// when nothing was saved).
class ScopedTargetBinding {
 public:
  explicit ScopedTargetBinding(GLuint framebuffer, bool save = true);
  ~ScopedTargetBinding();
  ScopedTargetBinding(const ScopedTargetBinding&) = delete;
  ScopedTargetBinding& operator=(const ScopedTargetBinding&) = delete;

 private:
  GLint savedDraw_ = 0;
  GLint savedRead_ = 0;
};

class ScopedTextureUnit {
 public:
  explicit ScopedTextureUnit(GLuint unit) { glActiveTexture(GL_TEXTURE0 + unit); }
  ~ScopedTextureUnit() { glActiveTexture(GL_TEXTURE0); }
  ScopedTextureUnit(const ScopedTextureUnit&) = delete;
  ScopedTextureUnit& operator=(const ScopedTextureUnit&) = delete;
};

// The stencil test on, writing every stencil bit and clearing to 0, for a
// scope. The host's stencil function, operations, write masks and clear
// value are read at the start and put back at the end; the test is off
// again. The depth test is off for the scope and as it was after: the
// targets it marks have a depth buffer that nothing clears, which a depth
// test the host left on would read.
class ScopedStencilTest {
 public:
  ScopedStencilTest();
  ~ScopedStencilTest();
  ScopedStencilTest(const ScopedStencilTest&) = delete;
  ScopedStencilTest& operator=(const ScopedStencilTest&) = delete;

 private:
  struct Face {
    GLint func, ref, valueMask, fail, depthFail, depthPass, writeMask;
  };
  Face front_{}, back_{};
  GLint clearValue_ = 0;
  GLboolean depthTest_ = GL_FALSE;
};

// Draws that write no colour, only stencil, for a scope.
class ScopedColourWritesOff {
 public:
  ScopedColourWritesOff() { glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE); }
  ~ScopedColourWritesOff() { glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE); }
  ScopedColourWritesOff(const ScopedColourWritesOff&) = delete;
  ScopedColourWritesOff& operator=(const ScopedColourWritesOff&) = delete;
};

class ScopedProgramUse {
 public:
  explicit ScopedProgramUse(GLuint program) { glUseProgram(program); }
  ~ScopedProgramUse() { glUseProgram(0); }
  ScopedProgramUse(const ScopedProgramUse&) = delete;
  ScopedProgramUse& operator=(const ScopedProgramUse&) = delete;
};

namespace ffglex {

class ScopedTextureBinding {
 public:
  ScopedTextureBinding(GLenum target, GLuint texture) : target_(target) {
    glBindTexture(target, texture);
  }
  ~ScopedTextureBinding() { EndScope(); }
  // Unbinds now; the destructor then does nothing.
  void EndScope() {
    if (active_) {
      glBindTexture(target_, 0);
      active_ = false;
    }
  }
  ScopedTextureBinding(const ScopedTextureBinding&) = delete;
  ScopedTextureBinding& operator=(const ScopedTextureBinding&) = delete;

 private:
  GLenum target_;
  bool active_ = true;
};

class Scoped2DTextureBinding : public ScopedTextureBinding {
 public:
  explicit Scoped2DTextureBinding(GLuint texture) : ScopedTextureBinding(GL_TEXTURE_2D, texture) {}
};

class ScopedBufferBinding {
 public:
  ScopedBufferBinding(GLenum target, GLuint buffer) : target_(target) { glBindBuffer(target, buffer); }
  ~ScopedBufferBinding() { EndScope(); }
  void EndScope() {
    if (active_) {
      glBindBuffer(target_, 0);
      active_ = false;
    }
  }
  ScopedBufferBinding(const ScopedBufferBinding&) = delete;
  ScopedBufferBinding& operator=(const ScopedBufferBinding&) = delete;

 private:
  GLenum target_;
  bool active_ = true;
};

class ScopedVBOBinding : public ScopedBufferBinding {
 public:
  explicit ScopedVBOBinding(GLuint buffer) : ScopedBufferBinding(GL_ARRAY_BUFFER, buffer) {}
};
class ScopedIBOBinding : public ScopedBufferBinding {
 public:
  explicit ScopedIBOBinding(GLuint buffer) : ScopedBufferBinding(GL_ELEMENT_ARRAY_BUFFER, buffer) {}
};
class ScopedUBOBinding : public ScopedBufferBinding {
 public:
  explicit ScopedUBOBinding(GLuint buffer) : ScopedBufferBinding(GL_UNIFORM_BUFFER, buffer) {}
};

}  // namespace ffglex
