// Render targets, the screen quad and the scoped bindings.

#include <gtest/gtest.h>

#include <EGL/egl.h>

#include <type_traits>
#include <utility>
#include <vector>

#include "GlTestSupport.h"
#include "glbase/DrawBufferFormat.h"
#include "glbase/ScopedBindings.h"
#include "glbase/ScreenQuad.h"
#include "glbase/PassDraw.h"
#include "support/Targets.h"

namespace {

// Runs the GL object owners and the guards that bind them against a live context, reading the GL's
// own state back rather than trusting what the objects report. Each test takes its own context
// first, makes what it needs, frees it by hand and ends by checking that no GL error is pending.
// Between those steps the pattern is to set bindings or a viewport as a host would, run the code
// under test, then query them again. The tests share no GL objects, but within one test the order
// matters, since later checks build on the bindings and names left by earlier steps.
TEST(RenderTarget, CreatesEachFormatAndDescribesItself) {
  QS_GL_CONTEXT(ctx);
  for (GLenum format : {GL_RGBA8, GL_RGBA16F, GL_RGBA32F}) {
    RenderTarget t;
    ASSERT_TRUE(t.CreateTarget(12, 6, format)) << format;
    EXPECT_NE(t.FramebufferName(), 0u);
    EXPECT_NE(t.TextureName(), 0u);
    const FFGLTextureStruct rec = t.AsTextureRecord();
    EXPECT_EQ(rec.Width, 12u);
    EXPECT_EQ(rec.Height, 6u);
    EXPECT_EQ(rec.HardwareWidth, 12u);
    EXPECT_EQ(rec.HardwareHeight, 6u);
    EXPECT_EQ(rec.Handle, t.TextureName());
    // Freeing zeroes the names and the size but leaves the format, so a freed target is told by
    // its names and not by InternalFormat().
    t.FreeTarget();
    EXPECT_EQ(t.FramebufferName(), 0u);
    EXPECT_EQ(t.TextureName(), 0u);
    EXPECT_EQ(t.Width(), 0u);
    EXPECT_EQ(t.InternalFormat(), format);  // kept for the next creation
  }
  ExpectNoGlErrors(*ctx);
}

// Swizzle is a parameter of the texture object, not of the unit it is bound to. Two targets of the
// same size and format show that setting one leaves the other at the GL default.
TEST(RenderTarget, AReadSwizzleIsItsTexturesAlone) {
  QS_GL_CONTEXT(ctx);
  RenderTarget t, other;
  ASSERT_TRUE(t.CreateTarget(4, 2, GL_RG16F));
  ASSERT_TRUE(other.CreateTarget(4, 2, GL_RG16F));
  // A stored texel (r, g) now samples as (0, r, 0, g): each entry names the source of one output
  // channel, in the order red, green, blue, alpha.
  t.SetReadSwizzle({GL_ZERO, GL_RED, GL_ZERO, GL_GREEN});
  // As every scoped binding of ours: the unit is left as frames find it.
  GLint bound = -1;
  // The variable starts at -1 so that a query which wrote nothing could not pass for an unbound
  // unit.
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(bound, 0);
  const auto swizzleOf = [](GLuint texture) {
    std::vector<GLint> rgba(4);
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, rgba.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return rgba;
  };
  EXPECT_EQ(swizzleOf(t.TextureName()), (std::vector<GLint>{GL_ZERO, GL_RED, GL_ZERO, GL_GREEN}));
  EXPECT_EQ(swizzleOf(other.TextureName()),
            (std::vector<GLint>{GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}));
  t.FreeTarget();
  other.FreeTarget();
  t.SetReadSwizzle({GL_RED, GL_RED, GL_RED, GL_RED});  // freed: nothing to set
  ExpectNoGlErrors(*ctx);
}

TEST(RenderTarget, AStencilIsAttachedWhenAskedAndFreedWithTheTarget) {
  QS_GL_CONTEXT(ctx);
  // A host's own renderbuffer stays bound across the creation.
  GLuint host = 0;
  // The name is only reserved here; the bind on the next line creates the object. A nonzero
  // binding is needed, as a creation that simply reset the binding to 0 would otherwise go
  // unnoticed.
  glGenRenderbuffers(1, &host);
  glBindRenderbuffer(GL_RENDERBUFFER, host);
  RenderTarget t;
  ASSERT_TRUE(t.CreateTarget(12, 6, GL_RGBA8, RenderTarget::Stencil::kWith));
  GLint bound = 0;
  glGetIntegerv(GL_RENDERBUFFER_BINDING, &bound);
  EXPECT_EQ(GLuint(bound), host);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  glDeleteRenderbuffers(1, &host);
  GLint type = GL_NONE, stencilBits = 0, renderbuffer = 0;
  glBindFramebuffer(GL_FRAMEBUFFER, t.FramebufferName());
  // Attachment queries answer for the framebuffer bound at the time, hence the bind just before.
  // The name is fetched along with the type because the target offers no way here to ask for it
  // once freed.
  glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT,
                                        GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
  glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT,
                                        GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &renderbuffer);
  glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT,
                                        GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE, &stencilBits);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  EXPECT_EQ(type, GL_RENDERBUFFER);
  EXPECT_GE(stencilBits, 8);
  // This must stop the test: glIsRenderbuffer(0) is false anyway, so with a zero name the check
  // after FreeTarget would pass without proving a thing.
  ASSERT_NE(renderbuffer, 0);
  t.FreeTarget();
  EXPECT_EQ(glIsRenderbuffer(GLuint(renderbuffer)), GL_FALSE);

  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
  // One past the limit in width alone is enough to be refused, and the refusal leaves no
  // framebuffer name behind, although the colour format itself is fine.
  EXPECT_FALSE(t.CreateTarget(GLuint(maxSize) + 1, 4, GL_RGBA8, RenderTarget::Stencil::kWith));
  EXPECT_EQ(t.FramebufferName(), 0u);

  // Kept at the same size, format and stencil; remade when the stencil
  // asked for differs.
  ASSERT_TRUE(EnsureTarget(t, 12, 6, GL_RGBA8));
  // The kept case is proved by an unchanged name. The remade case is judged by StencilBuffer()
  // instead, because a GL may hand a freed name out again.
  const GLuint first = t.FramebufferName();
  ASSERT_TRUE(EnsureTarget(t, 12, 6, GL_RGBA8));
  EXPECT_EQ(t.FramebufferName(), first);
  EXPECT_EQ(t.StencilBuffer(), RenderTarget::Stencil::kNone);
  ASSERT_TRUE(EnsureTarget(t, 12, 6, GL_RGBA8, RenderTarget::Stencil::kWith));
  EXPECT_EQ(t.StencilBuffer(), RenderTarget::Stencil::kWith);
  t.FreeTarget();
  ExpectNoGlErrors(*ctx);
}

// An offscreen copy is exact when it rounds as the draw buffer would: only
// 8-bit linear colour may be kept in 8 bits.
TEST(DrawBufferFormat, EightBitLinearColourOnlyCopiesExactlyFromEightBits) {
  QS_GL_CONTEXT(ctx);
  // Only the two plain 8-bit formats map to GL_RGBA8. GL_SRGB8_ALPHA8 also has 8 bits but stores
  // them on a curve, and GL_RGB10_A2 has 1023 steps per colour channel against 255, so both need
  // the float copy.
  const struct {
    GLenum attached;  // 0: no colour attachment, no draw buffer
    GLenum want;
  } cases[] = {
      {GL_RGBA8, GL_RGBA8},     {GL_RGB8, GL_RGBA8},        {GL_RGBA16F, GL_RGBA32F},
      {GL_RGBA32F, GL_RGBA32F}, {GL_RGB10_A2, GL_RGBA32F}, {GL_SRGB8_ALPHA8, GL_RGBA32F},
      {GL_RGBA16, GL_RGBA32F},  {0, GL_RGBA32F},
  };
  for (const auto& c : cases) {
    GLuint fbo = 0, tex = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    if (c.attached) {
      glGenTextures(1, &tex);
      glBindTexture(GL_TEXTURE_2D, tex);
      glTexStorage2D(GL_TEXTURE_2D, 1, c.attached, 4, 4);
      glBindTexture(GL_TEXTURE_2D, 0);
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
    } else {
      // A new framebuffer object draws to GL_COLOR_ATTACHMENT0 by default, so the draw buffer is
      // switched off explicitly to get the case with none at all.
      glDrawBuffer(GL_NONE);
    }
    // The function takes no argument and answers for the framebuffer bound now, so it has to run
    // before the unbind below.
    EXPECT_EQ(ExactCopyFormatForDrawBuffer(), c.want) << std::hex << c.attached;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    if (tex) glDeleteTextures(1, &tex);
    ExpectNoGlErrors(*ctx);
  }
  // The default framebuffer of a context without a surface has no colour.
  EXPECT_EQ(ExactCopyFormatForDrawBuffer(), GLenum(GL_RGBA32F));
  ExpectNoGlErrors(*ctx);
}

// A host drawing into a surface's own framebuffer: its draw buffer carries a
// name for both sides (GL_FRONT or GL_BACK), which the desktop attachment
// query may refuse; it is read without leaving an error in the host's
// context.
TEST(DrawBufferFormat, ASurfacesOwnFramebufferIsReadWithoutAnError) {
  QS_GL_CONTEXT(ctx);
  EGLDisplay display = eglGetCurrentDisplay();
  EGLContext context = eglGetCurrentContext();
  // Name and value pairs closed by EGL_NONE. The sizes are minimums, not exact demands, so the
  // chosen config may have deeper channels.
  const EGLint want[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                         EGL_RED_SIZE,     8,               EGL_GREEN_SIZE,      8,
                         EGL_BLUE_SIZE,    8,               EGL_ALPHA_SIZE,      8,
                         EGL_NONE};
  EGLConfig config = nullptr;
  EGLint found = 0;
  // eglChooseConfig succeeds even when nothing matches, so the count is checked as well before
  // config is used.
  ASSERT_TRUE(eglChooseConfig(display, want, &config, 1, &found) && found == 1);
  const EGLint size[] = {EGL_WIDTH, 4, EGL_HEIGHT, 4, EGL_NONE};
  EGLSurface surface = eglCreatePbufferSurface(display, config, size);
  ASSERT_NE(surface, EGL_NO_SURFACE);
  // The same context is made current again with a surface, so its objects and error state carry
  // over; only what framebuffer 0 refers to changes.
  ASSERT_TRUE(eglMakeCurrent(display, surface, surface, context));
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  GLint drawBuffer = GL_NONE;
  glGetIntegerv(GL_DRAW_BUFFER0, &drawBuffer);
  EXPECT_TRUE(drawBuffer == GL_FRONT || drawBuffer == GL_BACK) << std::hex << drawBuffer;
  const GLenum format = ExactCopyFormatForDrawBuffer();
  // Either answer is right: the config may be deeper than 8 bits or its encoding may not be
  // linear. The point of the test is the error check that follows.
  EXPECT_TRUE(format == GL_RGBA8 || format == GL_RGBA32F) << std::hex << format;
  ExpectNoGlErrors(*ctx);
  // The surface is released from the context first, since EGL puts off destroying a surface while
  // it is still current. The context stays current without one, as the test found it.
  eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context);
  eglDestroySurface(display, surface);
}

TEST(RenderTarget, RefusesWhatItCannotHoldWithoutAGlError) {
  QS_GL_CONTEXT(ctx);
  RenderTarget held;
  ASSERT_TRUE(held.CreateTarget(4, 4, GL_RGBA8));
  const GLuint fbo = held.FramebufferName(), tex = held.TextureName();
  // A target that already holds something refuses a second creation and keeps names, size and
  // format. Callers must free it first, or go through EnsureTarget or MakeTargets.
  EXPECT_FALSE(held.CreateTarget(8, 8, GL_RGBA16F));
  EXPECT_EQ(held.FramebufferName(), fbo);
  EXPECT_EQ(held.TextureName(), tex);
  EXPECT_EQ(held.Width(), 4u);
  EXPECT_EQ(held.InternalFormat(), static_cast<GLenum>(GL_RGBA8));
  held.FreeTarget();

  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  const GLuint tooBig = static_cast<GLuint>(maxSize) + 1;
  // Zero in either or both dimensions, one past the limit in each, and a value that would turn
  // into -1 as a GLsizei. All must be turned down before the GL sees them, as the error check at
  // the end shows.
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

// One owner per GL name: `TargetPair a = b;` must not compile, and a move
// leaves nothing behind in the source to be freed twice.
TEST(RenderTarget, MovingHandsTheNamesOverAndEmptiesTheSource) {
  static_assert(!std::is_copy_constructible_v<RenderTarget>, "targets are not copied");
  static_assert(!std::is_copy_assignable_v<RenderTarget>, "targets are not copied");
  QS_GL_CONTEXT(ctx);
  RenderTarget a;
  ASSERT_TRUE(a.CreateTarget(4, 2, GL_RGBA16F));
  const GLuint fbo = a.FramebufferName(), tex = a.TextureName();
  // Two hops, a to b by construction and b to c by assignment, so both kinds of move are covered
  // and both sources must end up empty.
  RenderTarget b(std::move(a));
  RenderTarget c;
  c = std::move(b);
  for (const RenderTarget* emptied : {&a, &b}) {
    EXPECT_FALSE(emptied->IsReady());
    EXPECT_EQ(emptied->TextureName(), 0u);
    EXPECT_EQ(emptied->Width(), 0u);
  }
  EXPECT_EQ(c.FramebufferName(), fbo);
  EXPECT_EQ(c.TextureName(), tex);
  EXPECT_EQ(c.Width(), 4u);
  EXPECT_EQ(c.Height(), 2u);
  EXPECT_EQ(c.InternalFormat(), static_cast<GLenum>(GL_RGBA16F));
  a.FreeTarget();  // empty: frees nothing
  b.FreeTarget();
  // Had a or b kept the names, the two frees above would have deleted what c now owns.
  EXPECT_TRUE(glIsFramebuffer(fbo));
  c.FreeTarget();
  EXPECT_FALSE(glIsFramebuffer(fbo));
  EXPECT_FALSE(glIsTexture(tex));
  ExpectNoGlErrors(*ctx);
}

TEST(PassTargets, ASetIsMadeWholeOrNotAtAll) {
  QS_GL_CONTEXT(ctx);
  const Viewport frame{1, 2, 3, 4};
  frame.Apply();
  // One target already holds an old size and two are empty, so a single call has to cover both
  // remaking and making.
  RenderTarget a, b[2];
  ASSERT_TRUE(a.CreateTarget(2, 2, GL_RGBA8));  // an old size, made anew
  const GLuint old = a.FramebufferName();
  ASSERT_TRUE(MakeTargets({&a, &b[0], &b[1]}, {8, 4, GL_RGBA16F, false}, frame));
  EXPECT_FALSE(glIsFramebuffer(old));
  for (const RenderTarget* t : {&a, &b[0], &b[1]}) {
    EXPECT_EQ(t->Width(), 8u);
    EXPECT_EQ(t->Height(), 4u);
    EXPECT_EQ(t->InternalFormat(), static_cast<GLenum>(GL_RGBA16F));
  }

  // A size the GL cannot hold: the whole set is freed, the made ones too.
  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  // The description holds signed sizes, unlike CreateTarget, which is why a negative height can be
  // passed below and has to be refused.
  const TargetDesc tooBig{maxSize + 1, 4, GL_RGBA8, true};
  EXPECT_FALSE(MakeTargets({&a, &b[0], &b[1]}, tooBig, frame));
  EXPECT_FALSE(MakeTargets(b, 2, {8, -4, GL_RGBA8, false}, frame));
  for (const RenderTarget* t : {&a, &b[0], &b[1]}) EXPECT_FALSE(t->IsReady());

  // Cleared targets start transparent black, and the frame's viewport is back.
  ASSERT_TRUE(MakeTargets(b, 2, {3, 2, GL_RGBA32F, true}, frame));
  for (const RenderTarget& t : b)
    for (const testkit::Texel& texel : testkit::Read(t)) EXPECT_EQ(texel.w, 0.0f);
  GLint vp[4] = {};
  glGetIntegerv(GL_VIEWPORT, vp);
  EXPECT_EQ(vp[0], 1);
  EXPECT_EQ(vp[3], 4);
  a.FreeTarget();
  for (RenderTarget& t : b) t.FreeTarget();
  ExpectNoGlErrors(*ctx);
}

TEST(PassTargets, AScopedPassTargetBindsClearsAndPutsBack) {
  QS_GL_CONTEXT(ctx);
  RenderTarget host, t;
  ASSERT_TRUE(host.CreateTarget(8, 8, GL_RGBA8));
  ASSERT_TRUE(t.CreateTarget(6, 3, GL_RGBA32F));
  // Opaque red makes the clear visible: x + w is 2 before it and 0 after, while an x still at 1
  // shows that the plain guard left the contents alone.
  testkit::Clear(t, {1.0f, 0.0f, 0.0f, 1.0f});
  // Draw and read are bound to different framebuffers so that a guard saving only one of them, or
  // restoring both from one, would be caught.
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, host.FramebufferName());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  const Viewport frame{1, 1, 5, 5};
  frame.Apply();
  // Six integers: draw binding, read binding, then the four of the viewport, which the last query
  // writes from s[2] on.
  auto state = [] {
    GLint s[6] = {};
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &s[0]);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &s[1]);
    glGetIntegerv(GL_VIEWPORT, &s[2]);
    return std::vector<GLint>(s, s + 6);
  };
  const GLint fbo = GLint(t.FramebufferName()), hostFbo = GLint(host.FramebufferName());
  {
    ScopedPassTarget keep(t);
    // Inside the scope both bindings point at the target and the viewport covers it whole, 6 by 3
    // from the origin.
    EXPECT_EQ(state(), (std::vector<GLint>{fbo, fbo, 0, 0, 6, 3}));
  }
  EXPECT_EQ(state(), (std::vector<GLint>{hostFbo, 0, 0, 0, 6, 3}));  // no viewport given back
  EXPECT_EQ(testkit::Read(t)[0].x, 1.0f);
  frame.Apply();
  { ScopedPassTarget clear(t, ScopedPassTarget::kClear, &frame); }
  // Given a frame, the guard applies that viewport on leaving as well as restoring the bindings;
  // without one, the viewport stays at the target's size.
  EXPECT_EQ(state(), (std::vector<GLint>{hostFbo, 0, 1, 1, 5, 5}));
  for (const testkit::Texel& texel : testkit::Read(t)) EXPECT_EQ(texel.x + texel.w, 0.0f);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  host.FreeTarget();
  t.FreeTarget();
  ExpectNoGlErrors(*ctx);
}

TEST(ScreenQuad, LivesAndDies) {
  QS_GL_CONTEXT(ctx);
  ScreenQuad q;
  q.DrawQuad();  // nothing to draw yet: nothing happens
  ASSERT_TRUE(q.InitQuad(false));
  EXPECT_NE(q.VertexArrayName(), 0u);
  EXPECT_NE(q.VertexBufferName(), 0u);
  // Creation must leave no vertex array bound, and -1 cannot be mistaken for that.
  GLint vao = -1;
  glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vao);
  EXPECT_EQ(vao, 0);
  q.FreeQuad();
  EXPECT_EQ(q.VertexArrayName(), 0u);
  // Freeing twice is allowed, since the first call has already zeroed the names.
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
  // With false nothing is remembered, so the scope ends on framebuffer 0 and not on a, which was
  // bound for drawing before it.
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
  EXPECT_EQ(draw, 0);

  GLint unit = 0, bound = -1;
  {
    // Order matters: destructors run in reverse, so the texture binding ends while unit 3 is still
    // active, and only then does the unit go back.
    ScopedTextureUnit u(3);
    ffglex::ScopedTextureBinding t(GL_TEXTURE_2D, a.TextureName());
    glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
    EXPECT_EQ(unit, GL_TEXTURE3);
    t.EndScope();
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, 0);
    // Binding b by hand plants a marker on unit 3. A destructor that unbound a second time would
    // wipe it, and the check after the scope would read 0.
    glBindTexture(GL_TEXTURE_2D, b.TextureName());  // ended: the destructor leaves this alone
  }
  glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
  EXPECT_EQ(unit, GL_TEXTURE0);
  // Texture bindings belong to a unit, so unit 3 has to be made active again before its binding
  // can be read and then cleared.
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
