// Render targets, the screen quad and the scoped bindings.

#include <gtest/gtest.h>

#include "GlTestSupport.h"
#include "glbase/ScopedBindings.h"
#include "glbase/ScreenQuad.h"

namespace {

TEST(RenderTarget, CreatesEachFormatAndDescribesItself) {
  QS_GL_CONTEXT(ctx);
  for (GLenum format : {GL_RGBA8, GL_RGBA16F, GL_RGBA32F}) {
    RenderTarget t;
    ASSERT_TRUE(t.CreateTarget(12, 6, format)) << format;
    EXPECT_NE(t.FramebufferName(), 0u);
    EXPECT_NE(t.TextureName(), 0u);
    EXPECT_EQ(t.RenderbufferName(), 0u);
    const FFGLTextureStruct rec = t.AsTextureRecord();
    EXPECT_EQ(rec.Width, 12u);
    EXPECT_EQ(rec.Height, 6u);
    EXPECT_EQ(rec.HardwareWidth, 12u);
    EXPECT_EQ(rec.HardwareHeight, 6u);
    EXPECT_EQ(rec.Handle, t.TextureName());
    t.FreeTarget();
    EXPECT_EQ(t.FramebufferName(), 0u);
    EXPECT_EQ(t.TextureName(), 0u);
    EXPECT_EQ(t.Width(), 0u);
    EXPECT_EQ(t.InternalFormat(), format);  // kept for the next creation
  }
  ExpectNoGlErrors(*ctx);
}

TEST(RenderTarget, RefusesWhatItCannotHoldWithoutAGlError) {
  QS_GL_CONTEXT(ctx);
  RenderTarget held;
  ASSERT_TRUE(held.CreateTarget(4, 4, GL_RGBA8));
  const GLuint fbo = held.FramebufferName(), tex = held.TextureName();
  EXPECT_FALSE(held.CreateTarget(8, 8, GL_RGBA16F));
  EXPECT_EQ(held.FramebufferName(), fbo);
  EXPECT_EQ(held.TextureName(), tex);
  EXPECT_EQ(held.Width(), 4u);
  EXPECT_EQ(held.InternalFormat(), static_cast<GLenum>(GL_RGBA8));
  held.FreeTarget();

  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  const GLuint tooBig = static_cast<GLuint>(maxSize) + 1;
  const struct {
    GLuint w, h;
  } sizes[] = {{0, 4}, {4, 0}, {0, 0}, {tooBig, 4}, {4, tooBig}, {0xFFFFFFFFu, 1}};
  for (const auto& s : sizes) {
    RenderTarget t;
    EXPECT_FALSE(t.CreateTarget(s.w, s.h, GL_RGBA8)) << s.w << "x" << s.h;
    EXPECT_EQ(t.FramebufferName(), 0u);
    EXPECT_EQ(t.TextureName(), 0u);
  }
  GLint draw = -1;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
  EXPECT_EQ(draw, 0);
  ExpectNoGlErrors(*ctx);
}

TEST(ScreenQuad, LivesAndDies) {
  QS_GL_CONTEXT(ctx);
  ScreenQuad q;
  q.DrawQuad();  // nothing to draw yet: nothing happens
  ASSERT_TRUE(q.InitQuad(false));
  EXPECT_NE(q.VertexArrayName(), 0u);
  EXPECT_NE(q.VertexBufferName(), 0u);
  GLint vao = -1;
  glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vao);
  EXPECT_EQ(vao, 0);
  q.FreeQuad();
  EXPECT_EQ(q.VertexArrayName(), 0u);
  q.FreeQuad();
  ExpectNoGlErrors(*ctx);
}

TEST(ScopedBindings, RestoreWhatTheyChanged) {
  QS_GL_CONTEXT(ctx);
  RenderTarget a, b, c;
  ASSERT_TRUE(a.CreateTarget(2, 2, GL_RGBA8));
  ASSERT_TRUE(b.CreateTarget(2, 2, GL_RGBA8));
  ASSERT_TRUE(c.CreateTarget(2, 2, GL_RGBA8));
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, a.FramebufferName());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, b.FramebufferName());
  GLint draw = 0, read = 0;
  {
    ScopedTargetBinding bind(c.FramebufferName(), true);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
    EXPECT_EQ(static_cast<GLuint>(draw), c.FramebufferName());
    EXPECT_EQ(static_cast<GLuint>(read), c.FramebufferName());
  }
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
  EXPECT_EQ(static_cast<GLuint>(draw), a.FramebufferName());
  EXPECT_EQ(static_cast<GLuint>(read), b.FramebufferName());
  { ScopedTargetBinding unsaved(c.FramebufferName(), false); }
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
  EXPECT_EQ(draw, 0);

  GLint unit = 0, bound = -1;
  {
    ScopedTextureUnit u(3);
    ffglex::ScopedTextureBinding t(GL_TEXTURE_2D, a.TextureName());
    glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
    EXPECT_EQ(unit, GL_TEXTURE3);
    t.EndScope();
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, 0);
    glBindTexture(GL_TEXTURE_2D, b.TextureName());  // ended: the destructor leaves this alone
  }
  glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
  EXPECT_EQ(unit, GL_TEXTURE0);
  glActiveTexture(GL_TEXTURE3);
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(static_cast<GLuint>(bound), b.TextureName());
  glBindTexture(GL_TEXTURE_2D, 0);
  glActiveTexture(GL_TEXTURE0);
  a.FreeTarget();
  b.FreeTarget();
  c.FreeTarget();
  ExpectNoGlErrors(*ctx);
}

}  // namespace
