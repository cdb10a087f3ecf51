/*
 * Joins the textures of several equal-sized targets in one framebuffer and later frees it. Create
 * records the size only once the framebuffer is complete, and a failure after the first GL object
 * goes through Free, so nothing half-made stays held.
 */
#include "glbase/MultiTargetFramebuffer.h"

#include "glbase/ScopedBindings.h"

bool MultiTargetFramebuffer::Create(std::initializer_list<const RenderTarget*> targets,
                                    RenderTarget::Stencil stencil) {
  const int count = int(targets.size());
  // A framebuffer already held is refused, as generating another would overwrite its name and leak
  // it.
  if (framebuffer_ || count < 1 || count > kMaxTargets) return false;
  const RenderTarget& first = **targets.begin();
  for (const RenderTarget* t : targets)
    if (!t || !t->IsReady() || t->Width() != first.Width() || t->Height() != first.Height())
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
  // Kept outside the block so that Free runs after the scope has put the former binding back.
  GLenum status = 0;
  {
    ScopedTargetBinding bind(framebuffer_, true);
    GLenum buffers[kMaxTargets] = {};
    int k = 0;
    for (const RenderTarget* t : targets) {
      buffers[k] = GLenum(GL_COLOR_ATTACHMENT0 + k);
      glFramebufferTexture2D(GL_FRAMEBUFFER, buffers[k], GL_TEXTURE_2D, t->TextureName(), 0);
      ++k;
    }
    if (stencil_)
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                stencil_);
    // Part of the framebuffer's own state: set once, used by every draw.
    glDrawBuffers(count, buffers);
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

// Held names are deleted and zeroed, so a second call does nothing and Create may run again.
void MultiTargetFramebuffer::Free() {
  if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
  if (stencil_) glDeleteRenderbuffers(1, &stencil_);
  framebuffer_ = 0;
  stencil_ = 0;
  width_ = 0;
  height_ = 0;
}
