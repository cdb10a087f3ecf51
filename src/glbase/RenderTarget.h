#pragma once
// A framebuffer with one colour texture, and a stencil buffer when asked,
// owned: it can be moved (the source
// is left empty) but not copied, so two owners can never delete the same GL
// names. Its GL names are freed by FreeTarget on the GL thread; destruction
// makes no GL call, and debug builds stop on a target destroyed while it
// still holds names.

#include <GL/glew.h>

#include <array>

#include "ffgl/FFGLTypes.h"

// What a read of a texture sees in r, g, b and a: GL_RED to GL_ALPHA for
// one of its channels, GL_ZERO or GL_ONE.
using ReadSwizzle = std::array<GLint, 4>;

class RenderTarget {
 public:
  RenderTarget() = default;
  ~RenderTarget();
  RenderTarget(RenderTarget&& other) noexcept;
  // Only into an empty target: the names it would drop could not be freed here.
  RenderTarget& operator=(RenderTarget&& other) noexcept;
  RenderTarget(const RenderTarget&) = delete;
  RenderTarget& operator=(const RenderTarget&) = delete;

  // False when a framebuffer is already held (release first to resize), when
  // the size is 0 or beyond what the GL can hold (refused before any object
  // is made), or when the target cannot be completed (then released).
  enum class Stencil : bool { kNone = false, kWith = true };
  bool CreateTarget(GLuint width, GLuint height, GLenum internalFormat,
                    Stencil stencil = Stencil::kNone);
  void FreeTarget();
  // Until the target is freed.
  void SetReadSwizzle(const ReadSwizzle& swizzle);

  GLuint FramebufferName() const { return framebuffer_; }
  GLuint TextureName() const { return texture_; }
  GLuint Width() const { return width_; }
  GLuint Height() const { return height_; }
  GLenum InternalFormat() const { return format_; }
  bool IsReady() const { return framebuffer_ != 0; }
  Stencil StencilBuffer() const { return stencil_ ? Stencil::kWith : Stencil::kNone; }

  // As drawing code sees it: hardware size equals the size.
  FFGLTextureStruct AsTextureRecord() const;

 private:
  GLuint width_ = 0;
  GLuint height_ = 0;
  GLenum format_ = 0;
  GLuint framebuffer_ = 0;
  GLuint texture_ = 0;
  GLuint stencil_ = 0;  // a depth and stencil renderbuffer, or 0
};

// Keeps `target` when it is made at this size and format, with a stencil
// buffer as asked, remakes it otherwise; false (and empty) when it cannot
// be made.
bool EnsureTarget(RenderTarget& target, GLuint width, GLuint height, GLenum internalFormat,
                  RenderTarget::Stencil stencil = RenderTarget::Stencil::kNone);

// A depth and stencil renderbuffer of the size, refused (0) when the GL
// cannot hold it, before any object is made. The caller owns the name.
GLuint CreateStencilBuffer(GLuint width, GLuint height);
