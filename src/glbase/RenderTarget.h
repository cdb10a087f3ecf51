#pragma once
// A framebuffer with one colour texture. A plain value: all zero is empty.

#include <GL/glew.h>

#include "host/FFGLTypes.h"

class RenderTarget {
 public:
  // False when a framebuffer is already held (release first to resize), when
  // the size is 0 or beyond what the GL can hold (refused before any object
  // is made), or when the target cannot be completed (then released).
  bool CreateTarget(GLuint width, GLuint height, GLenum internalFormat);
  void FreeTarget();

  GLuint FramebufferName() const { return framebuffer_; }
  GLuint TextureName() const { return texture_; }
  GLuint RenderbufferName() const { return renderbuffer_; }
  GLuint Width() const { return width_; }
  GLuint Height() const { return height_; }
  GLenum InternalFormat() const { return format_; }
  bool IsReady() const { return framebuffer_ != 0; }

  // As drawing code sees it: hardware size equals the size.
  FFGLTextureStruct AsTextureRecord() const;

 private:
  GLuint width_ = 0;
  GLuint height_ = 0;
  GLenum format_ = 0;
  GLuint framebuffer_ = 0;
  GLuint renderbuffer_ = 0;  // never created
  GLuint texture_ = 0;
};
