#pragma once
// A framebuffer that draws into two targets at once (colour attachments 0
// and 1), for a pass whose program has two outputs. It owns the framebuffer
// and its stencil buffer, when asked: the textures stay with their targets,
// which must outlive it.

#include <GL/glew.h>

#include "glbase/RenderTarget.h"

class TwoTargetFramebuffer {
 public:
  // False when one is already held, when the targets are missing or differ
  // in size, or when the framebuffer cannot be completed (then released).
  bool Create(const RenderTarget& first, const RenderTarget& second,
              RenderTarget::Stencil stencil = RenderTarget::Stencil::kNone);
  void Free();

  GLuint FramebufferName() const { return framebuffer_; }
  GLuint Width() const { return width_; }
  GLuint Height() const { return height_; }
  bool IsReady() const { return framebuffer_ != 0; }

 private:
  GLuint framebuffer_ = 0;
  GLuint stencil_ = 0;  // a depth and stencil renderbuffer, or 0
  GLuint width_ = 0;
  GLuint height_ = 0;
};
