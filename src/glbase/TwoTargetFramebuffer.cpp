/*
 * Joins the textures of two equally sized targets, and a stencil buffer when asked, into one
 * framebuffer, and records its size only once GL calls it complete. Create refuses while a
 * framebuffer is held, so Free must come first. The class has no destructor: its owner calls Free
 * while the GL context is current.
 */
#include "glbase/TwoTargetFramebuffer.h"

#include "glbase/ScopedBindings.h"

bool TwoTargetFramebuffer::Create(const RenderTarget& first, const RenderTarget& second,
                                  RenderTarget::Stencil stencil) {
  if (framebuffer_ || !first.IsReady() || !second.IsReady() ||
      first.Width() != second.Width() || first.Height() != second.Height())
    return false;
  glGenFramebuffers(1, &framebuffer_);
  if (!framebuffer_) return false;
  if (stencil == RenderTarget::Stencil::kWith) {
    stencil_ = CreateStencilBuffer(first.Width(), first.Height());
    if (!stencil_) {
      Free();
      return false;
    }
  }
  // Kept outside the block so that the scoped binding has ended before a failed status leads to
  // Free.
  GLenum status = 0;
  {
    ScopedTargetBinding bind(framebuffer_, true);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                           first.TextureName(), 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_TEXTURE_2D,
                           second.TextureName(), 0);
    if (stencil_)
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                stencil_);
    // Part of the framebuffer's own state: set once, used by every draw.
    const GLenum buffers[2] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1};
    glDrawBuffers(2, buffers);
    status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  }
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    Free();
    return false;
  }
  width_ = first.Width();
  height_ = first.Height();
  return true;
}

// Also cleans up after a Create that stopped halfway, hence the test of each name. Zeroing them
// makes a second call do nothing and lets Create run again.
void TwoTargetFramebuffer::Free() {
  if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
  if (stencil_) glDeleteRenderbuffers(1, &stencil_);
  framebuffer_ = 0;
  stencil_ = 0;
  width_ = 0;
  height_ = 0;
}
