/*
 * Makes a headless context and checks its version, its profile and that taking the errors empties
 * the list.
 */
#include <GL/glew.h>
#include <gtest/gtest.h>

#include "gl/GlContext.h"

TEST(HeadlessContext, IsCoreFourOneOrNewerAndClean) {
  std::string why;
  auto ctx = harness::GlContext::Create(&why);
  ASSERT_TRUE(ctx) << why;
  GLint major = 0, minor = 0, mask = 0;
  glGetIntegerv(GL_MAJOR_VERSION, &major);
  glGetIntegerv(GL_MINOR_VERSION, &minor);
  glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &mask);
  // Folds both parts into one number: 4.1 gives 41, 3.3 gives 33.
  EXPECT_GE(major * 10 + minor, 41);
  EXPECT_TRUE(mask & GL_CONTEXT_CORE_PROFILE_BIT);
  glBindTexture(GL_TEXTURE_2D, 12345678);  // provoke one error: it must be seen
  EXPECT_FALSE(ctx->TakeErrors().empty());
  EXPECT_TRUE(ctx->TakeErrors().empty());
}
