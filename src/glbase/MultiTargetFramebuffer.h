#pragma once
// A framebuffer that draws into up to four targets at once (colour
// attachments 0, 1, ...), for a pass whose program has as many outputs. It
// owns the framebuffer and, when asked, its stencil buffer: the textures stay
// with their targets, which must outlive it.

#include <GL/glew.h>

#include <initializer_list>

#include "glbase/RenderTarget.h"

class MultiTargetFramebuffer {
 public:
  static constexpr int kMaxTargets = 4;

  MultiTargetFramebuffer() = default;
  MultiTargetFramebuffer(const MultiTargetFramebuffer&) = delete;
  MultiTargetFramebuffer& operator=(const MultiTargetFramebuffer&) = delete;

  // False when one is already held, when there are none or too many
  // targets, one is missing or they differ in size, or when the framebuffer
  // cannot be completed (then released).
  bool Create(std::initializer_list<const RenderTarget*> targets,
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
