/*
 * Asks the live GL state whether a blit can stand in for a copy draw, then performs that blit; the
 * question changes no state, and the blit puts back the read binding it borrows.
 */
#include "glbase/TexelBlit.h"

#include <initializer_list>

bool BlitWritesWhatADrawWould() {
  for (const GLenum step : {GL_BLEND, GL_COLOR_LOGIC_OP, GL_DEPTH_TEST, GL_STENCIL_TEST})
    if (glIsEnabled(step)) return false;
  GLboolean writes[4] = {};
  glGetBooleanv(GL_COLOR_WRITEMASK, writes);
  GLint samples = 0, second = GL_NONE;
  glGetIntegerv(GL_SAMPLE_BUFFERS, &samples);
  // A blit writes to each selected draw buffer, so a second one would receive the texels too.
  glGetIntegerv(GL_DRAW_BUFFER1, &second);
  return writes[0] && writes[1] && writes[2] && writes[3] && samples == 0 && second == GL_NONE;
}

void BlitTexels(const RenderTarget& source, GLint x, GLint y) {
  GLint read = 0;
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, source.FramebufferName());
  const GLint w = GLint(source.Width()), h = GLint(source.Height());
  glBlitFramebuffer(0, 0, w, h, x, y, x + w, y + h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(read));
}
