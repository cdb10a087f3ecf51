/*
 * Checks the GL contexts made by the harness, with fresh ones for each test. One test queries
 * version, profile and flags and shows that an error is reported once; another clears a texture
 * through a framebuffer and compares every pixel. The last switches between two contexts and
 * compares the platform layer's identity with each native handle.
 */
#include <GL/glew.h>
#include <gtest/gtest.h>

#include "gl/GlContext.h"
#include "platform/Platform.h"

TEST(WglContext, IsCoreFourOneOrNewerWithDebugOutput) {
  std::string why;
  auto ctx = harness::GlContext::Create(&why);
  ASSERT_TRUE(ctx) << why;
  GLint major = 0, minor = 0, mask = 0, flags = 0;
  glGetIntegerv(GL_MAJOR_VERSION, &major);
  glGetIntegerv(GL_MINOR_VERSION, &minor);
  glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &mask);
  glGetIntegerv(GL_CONTEXT_FLAGS, &flags);
  // Folds the version into one number: 4.1 gives 41 and passes, 3.3 gives 33 and fails.
  EXPECT_GE(major * 10 + minor, 41);
  EXPECT_TRUE(mask & GL_CONTEXT_CORE_PROFILE_BIT);
  EXPECT_TRUE(flags & GL_CONTEXT_FLAG_DEBUG_BIT);
  EXPECT_TRUE(ctx->TakeErrors().empty());
  // A core profile rejects texture names that glGenTextures did not return.
  glBindTexture(GL_TEXTURE_2D, 12345678);  // provoke one error: it must be seen
  EXPECT_FALSE(ctx->TakeErrors().empty());
  // The previous call took the error out, so a second one finds nothing.
  EXPECT_TRUE(ctx->TakeErrors().empty());
}

TEST(WglContext, ClearsAnOffscreenTargetAndReadsItBack) {
  std::string why;
  auto ctx = harness::GlContext::Create(&why);
  ASSERT_TRUE(ctx) << why;
  GLuint tex = 0, fbo = 0;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 32, 18, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
  ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
  glViewport(0, 0, 32, 18);
  glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  unsigned char px[32 * 18 * 4] = {};
  glReadPixels(0, 0, 32, 18, GL_RGBA, GL_UNSIGNED_BYTE, px);
  for (int i = 0; i < 32 * 18; ++i) {
    // The clear colour scales by 255: 0.25 gives 63.75, 0.5 gives 127.5 and 0.75 gives 191.25, so
    // a tolerance of one absorbs the rounding. Alpha 1.0 is exactly 255.
    ASSERT_NEAR(px[i * 4 + 0], 64, 1) << i;
    ASSERT_NEAR(px[i * 4 + 1], 128, 1) << i;
    ASSERT_NEAR(px[i * 4 + 2], 191, 1) << i;
    ASSERT_EQ(px[i * 4 + 3], 255) << i;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &fbo);
  glDeleteTextures(1, &tex);
  EXPECT_TRUE(ctx->TakeErrors().empty());
}

// The shared caches are keyed by this identity, so it must follow the
// current WGL context and tell two contexts apart.
TEST(WglContext, PlatformIdentityFollowsTheCurrentContext) {
  std::string why;
  auto a = harness::GlContext::Create(&why);
  ASSERT_TRUE(a) << why;
  auto b = harness::GlContext::Create(&why);
  ASSERT_TRUE(b) << why;
  // Made current explicitly, so the check does not depend on which context creation left current.
  b->MakeCurrent();
  EXPECT_EQ(platform::CurrentGLContext(), reinterpret_cast<platform::ContextId>(b->Native()));
  a->MakeCurrent();
  EXPECT_EQ(platform::CurrentGLContext(), reinterpret_cast<platform::ContextId>(a->Native()));
  EXPECT_NE(a->Native(), b->Native());
  harness::GlContext::ReleaseCurrent();
  // With no context current the identity is zero.
  EXPECT_EQ(platform::CurrentGLContext(), platform::ContextId{0});
}
