/*
 * Makes, hands over and frees a framebuffer with one colour texture and an optional depth and
 * stencil renderbuffer. CreateTarget checks the size against the GL's limits, makes the objects
 * and ends with a completeness check. A failure once objects exist goes through FreeTarget, so the
 * target is left either complete or without names. EnsureTarget uses both to change size or
 * format. Creating and freeing need the owning context current; moves only pass the names along.
 */
#include "glbase/RenderTarget.h"

#include <cassert>
#include <utility>

#include "glbase/ScopedBindings.h"

namespace {

// A limit that cannot be read stays 0 and refuses every size. The limit is tested as positive
// before the casts, so a negative one cannot turn into a huge unsigned number. With a limit of
// 16384, a side of 16384 passes and 16385 does not.
bool StencilBufferFits(GLuint width, GLuint height) {
  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
  return width > 0 && height > 0 && maxSize > 0 && width <= static_cast<GLuint>(maxSize) &&
         height <= static_cast<GLuint>(maxSize);
}

}  // namespace

GLuint CreateStencilBuffer(GLuint width, GLuint height) {
  if (!StencilBufferFits(width, height)) return 0;
  GLuint name = 0;
  glGenRenderbuffers(1, &name);
  if (!name) return 0;
  // The binding is the host's: put back as it was.
  GLint bound = 0;
  glGetIntegerv(GL_RENDERBUFFER_BINDING, &bound);
  glBindRenderbuffer(GL_RENDERBUFFER, name);
  // Stencil alone is not a format every driver renders with; this one is.
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, static_cast<GLsizei>(width),
                        static_cast<GLsizei>(height));
  glBindRenderbuffer(GL_RENDERBUFFER, GLuint(bound));
  return name;
}

RenderTarget::~RenderTarget() {
  assert(!framebuffer_ && !texture_ && !stencil_ &&
         "a render target is freed before it is destroyed");
}

// Each name is exchanged for 0, so the source passes its destructor's assert and the names keep a
// single owner.
RenderTarget::RenderTarget(RenderTarget&& other) noexcept
    : width_(std::exchange(other.width_, 0u)),
      height_(std::exchange(other.height_, 0u)),
      format_(std::exchange(other.format_, 0u)),
      framebuffer_(std::exchange(other.framebuffer_, 0u)),
      texture_(std::exchange(other.texture_, 0u)),
      stencil_(std::exchange(other.stencil_, 0u)) {}

RenderTarget& RenderTarget::operator=(RenderTarget&& other) noexcept {
  assert(!framebuffer_ && !texture_ && !stencil_ && "moved into a target that still holds names");
  if (this != &other) {
    width_ = std::exchange(other.width_, 0u);
    height_ = std::exchange(other.height_, 0u);
    format_ = std::exchange(other.format_, 0u);
    framebuffer_ = std::exchange(other.framebuffer_, 0u);
    texture_ = std::exchange(other.texture_, 0u);
    stencil_ = std::exchange(other.stencil_, 0u);
  }
  return *this;
}

bool RenderTarget::CreateTarget(GLuint width, GLuint height, GLenum internalFormat,
                                Stencil stencil) {
  if (framebuffer_) return false;
  // A size the GL cannot hold is refused before any object is made, so the
  // host's context never sees the error.
  if (width == 0 || height == 0) return false;
  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  if (maxSize <= 0 || width > static_cast<GLuint>(maxSize) || height > static_cast<GLuint>(maxSize)) {
    return false;
  }
  // CreateStencilBuffer tests this too, but only after the framebuffer and texture would have been
  // made.
  if (stencil == Stencil::kWith && !StencilBufferFits(width, height)) return false;

  width_ = width;
  height_ = height;
  format_ = internalFormat;
  glGenFramebuffers(1, &framebuffer_);
  glGenTextures(1, &texture_);
  if (!framebuffer_ || !texture_) {
    FreeTarget();
    return false;
  }
  {
    ffglex::ScopedTextureBinding bind(GL_TEXTURE_2D, texture_);
    // No pixels are uploaded, yet the GL still wants a legal pixel type; the texels are undefined
    // until something is drawn or cleared.
    const GLenum pixelType = internalFormat == GL_RGBA8 ? GL_UNSIGNED_BYTE : GL_FLOAT;
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internalFormat), static_cast<GLsizei>(width),
                 static_cast<GLsizei>(height), 0, GL_RGBA, pixelType, nullptr);
    // Only level 0 exists, and the GL's default minifying filter reads mipmaps, which would leave
    // the texture incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }
  if (stencil == Stencil::kWith) {
    stencil_ = CreateStencilBuffer(width, height);
    if (!stencil_) {
      FreeTarget();
      return false;
    }
  }
  GLenum status = 0;
  {
    ScopedTargetBinding bind(framebuffer_, true);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
    if (stencil_)
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                stencil_);
    // The check looks at the bound framebuffer, so it runs inside the scope; the result is judged
    // after the earlier bindings are back.
    status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  }
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    FreeTarget();
    return false;
  }
  return true;
}

// Names that are 0 are skipped, so this also clears a half-made target, and a second call makes no
// GL call. format_ keeps its old value, which EnsureTarget does not mistake for a live one because
// it tests IsReady first.
void RenderTarget::FreeTarget() {
  width_ = 0;
  height_ = 0;
  if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
  if (texture_) glDeleteTextures(1, &texture_);
  if (stencil_) glDeleteRenderbuffers(1, &stencil_);
  framebuffer_ = 0;
  texture_ = 0;
  stencil_ = 0;
}

// The swizzle is state of the texture, so a target remade by EnsureTarget needs it set again. With
// {GL_RED, GL_RED, GL_RED, GL_ONE}, a texel (0.3, 0.6, 0.9, 0.5) reads as (0.3, 0.3, 0.3, 1).
void RenderTarget::SetReadSwizzle(const ReadSwizzle& swizzle) {
  if (!texture_) return;
  ffglex::ScopedTextureBinding bind(GL_TEXTURE_2D, texture_);
  glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle.data());
}

FFGLTextureStruct RenderTarget::AsTextureRecord() const {
  return FFGLTextureStruct{width_, height_, width_, height_, texture_};
}

bool EnsureTarget(RenderTarget& target, GLuint width, GLuint height, GLenum internalFormat,
                  RenderTarget::Stencil stencil) {
  if (target.IsReady() && target.Width() == width && target.Height() == height &&
      target.InternalFormat() == internalFormat && target.StencilBuffer() == stencil)
    return true;
  // CreateTarget refuses a target that holds a framebuffer, so the old one goes first, and its
  // contents with it: 1920x1080 asked for at 1280x720 comes back with undefined texels.
  target.FreeTarget();
  return target.CreateTarget(width, height, internalFormat, stencil);
}
