#include "glbase/DrawBufferFormat.h"

namespace {

// The default framebuffer names its buffers by side; the draw buffer state
// may hold a name that covers two of them, which the attachment query
// refuses. Either side has the same format.
GLenum DefaultFramebufferAttachment(GLenum drawBuffer) {
  switch (drawBuffer) {
    case GL_BACK:
    case GL_FRONT_AND_BACK:
      return GL_BACK_LEFT;
    case GL_FRONT:
    case GL_LEFT:
      return GL_FRONT_LEFT;
    case GL_RIGHT:
      return GL_FRONT_RIGHT;
    default:
      return drawBuffer;
  }
}

GLint AttachmentValue(GLenum attachment, GLenum name) {
  GLint value = 0;
  glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, attachment, name, &value);
  return value;
}

}  // namespace

GLenum ExactCopyFormatForDrawBuffer() {
  GLint framebuffer = 0, drawBuffer = GL_NONE;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
  glGetIntegerv(GL_DRAW_BUFFER0, &drawBuffer);
  if (drawBuffer == GL_NONE) return GL_RGBA32F;
  const GLenum attachment = framebuffer == 0 ? DefaultFramebufferAttachment(GLenum(drawBuffer))
                                             : GLenum(drawBuffer);
  // Any other query of an empty attachment is an error.
  if (AttachmentValue(attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE) == GL_NONE)
    return GL_RGBA32F;
  const GLint alpha = AttachmentValue(attachment, GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE);
  const bool eightBit = AttachmentValue(attachment, GL_FRAMEBUFFER_ATTACHMENT_RED_SIZE) == 8 &&
                        AttachmentValue(attachment, GL_FRAMEBUFFER_ATTACHMENT_GREEN_SIZE) == 8 &&
                        AttachmentValue(attachment, GL_FRAMEBUFFER_ATTACHMENT_BLUE_SIZE) == 8 &&
                        (alpha == 8 || alpha == 0);
  const bool normalised =
      AttachmentValue(attachment, GL_FRAMEBUFFER_ATTACHMENT_COMPONENT_TYPE) == GL_UNSIGNED_NORMALIZED;
  const bool linear =
      AttachmentValue(attachment, GL_FRAMEBUFFER_ATTACHMENT_COLOR_ENCODING) == GL_LINEAR;
  return eightBit && normalised && linear ? GL_RGBA8 : GL_RGBA32F;
}
