// The two other shader plug-in kinds: a mixer blends two inputs, a source
// draws without any.

#include <gtest/gtest.h>

#include "GlTestSupport.h"
#include "glbase/Mixer.h"
#include "glbase/Source.h"

namespace {

// Checks input counts and drawn pixels for the two plug-in kinds, each through a small struct that
// sets its fragment code in the constructor. Each test sets up the plug-in, binds a float or 8-bit
// target itself, calls ProcessFrame directly and reads the target back. The code must be set
// before GLSetup, which builds the program from it.
struct HalfMix : ffglqs::Mixer {
  HalfMix() {
    SetFragmentCode(
        "void main() { fragColor = mix( texture( textureDest, i_uv_dest ), texture( textureSrc, "
        "i_uv_src ), mixVal ); }\n");
  }
};

struct Solid : ffglqs::Source {
  Solid() { SetFragmentCode("void main() { fragColor = vec4( i_uv, 0.0, 1.0 ); }\n"); }
};

TEST(Mixer, BlendsDestinationAndSource) {
  QS_GL_CONTEXT(ctx);
  HalfMix m;
  EXPECT_EQ(m.MinInputs(), 2);
  ASSERT_EQ(m.GLSetup({0, 0, 4, 4}), kFFSuccess);
  RenderTarget out;
  ASSERT_TRUE(out.CreateTarget(4, 4, GL_RGBA8));
  const GLuint red = SolidTexture(4, 4, {255, 0, 0, 255}), blue = SolidTexture(4, 4, {0, 0, 255, 255});
  // The order matters: entry 0 is the destination and entry 1 the source.
  FFGLTextureStruct dest{4, 4, 4, 4, red}, src{4, 4, 4, 4, blue};
  FFGLTextureStruct* inputs[] = {&dest, &src};
  glBindFramebuffer(GL_FRAMEBUFFER, out.FramebufferName());
  glViewport(0, 0, 4, 4);
  EXPECT_EQ(m.ProcessFrame({2, inputs, 0}), kFFSuccess);
  // The same array with a count of one must be refused, although a second entry is there.
  EXPECT_EQ(m.ProcessFrame({1, inputs, 0}), kFFFail);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  const std::vector<float> px = ReadTarget(out);
  // mixVal is never set, so its starting value must weigh both inputs equally. An 8-bit channel
  // holds a half as 127 or 128, hence the 0.01 tolerance.
  EXPECT_NEAR(px[0], 0.5f, 0.01f);
  EXPECT_NEAR(px[2], 0.5f, 0.01f);
  m.GLTeardown();
  out.FreeTarget();
  glDeleteTextures(1, &red);
  glDeleteTextures(1, &blue);
  ExpectNoGlErrors(*ctx);
}

TEST(Source, DrawsWithoutInputs) {
  QS_GL_CONTEXT(ctx);
  Solid s;
  EXPECT_EQ(s.MaxInputs(), 0);
  ASSERT_EQ(s.GLSetup({0, 0, 4, 4}), kFFSuccess);
  RenderTarget out;
  ASSERT_TRUE(out.CreateTarget(4, 4, GL_RGBA32F));
  glBindFramebuffer(GL_FRAMEBUFFER, out.FramebufferName());
  glViewport(0, 0, 4, 4);
  EXPECT_EQ(s.ProcessFrame({0, nullptr, 0}), kFFSuccess);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  const std::vector<float> px = ReadTarget(out);
  // Red of the top right pixel is i_uv.x at its centre, 3.5 / 4 = 0.875.
  EXPECT_NEAR(px[(3 * 4 + 3) * 4], 0.875f, 1e-5f);
  s.GLTeardown();
  out.FreeTarget();
  ExpectNoGlErrors(*ctx);
}

}  // namespace
