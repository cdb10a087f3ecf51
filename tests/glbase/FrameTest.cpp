// One frame of the shader base: clock, standard uniforms, maxUV, trigger
// reset and frames without an input.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "GlTestSupport.h"
#include "glbase/PluginClock.h"

namespace {

// Runs the shader base frame by frame and checks what each frame leaves in the shader, the
// parameters and the GL state. The clock tests feed PluginClock::Advance fixed times and need no
// GL. The tests that draw share one order: context, GLSetup, target and texture, RenderInto,
// read-back, GLTeardown, then a check that no GL error is left. UniformProbe reads its values in
// BeforeDraw, while the frame is under way, because a trigger is back at zero once ProcessFrame
// returns.
const FFGLViewportStruct kViewport{0, 0, 4, 4};

TEST(Clock, DemoModeFollowsTheHostWithCappedSteps) {
  PluginClock clock(0);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The delta is the change in time held between 0 and 0.25: 10.0 to 10.1 gives 0.1, while 10.1 to
  // 20.0 is cut to 0.25. Host time wraps at 4096, so 4100 becomes 4.0; that lies before 19.0, and
  // its delta is 0.
  const struct {
    double host;
    float time, delta;
  } steps[] = {
      {10.0, 10.0f, 0.25f},  // from 0: capped
      {10.1, 10.1f, 0.1f},
      {20.0, 20.0f, 0.25f},
      {19.0, 19.0f, 0.0f},  // backwards
      {19.0, 19.0f, 0.0f},  // standing still
      {4096.0 + 4.0, 4.0f, 0.0f},
      {-3.0, -3.0f, 0.0f},  // fmod keeps the sign
      {nan, -3.0f, 0.0f},   // not a number: time holds
  };
  int frame = 0;
  for (const auto& s : steps) {
    clock.Advance(true, 123456789, s.host);
    EXPECT_EQ(clock.Frame(), ++frame);
    EXPECT_NEAR(clock.Time(), s.time, 1e-5f) << s.host;
    EXPECT_NEAR(clock.DeltaTime(), s.delta, 1e-5f) << s.host;
  }
}

TEST(Clock, WallClockCountsFromConstruction) {
  // Wall times are in nanoseconds: 6.5e9 - 5e9 gives 1.5 s. The limits of demo mode do not apply
  // here, so the first delta is the full 1.5 and the step back gives 1.0 - 1.75 = -0.75.
  PluginClock clock(5'000'000'000);
  clock.Advance(false, 6'500'000'000, 99.0);
  EXPECT_EQ(clock.Frame(), 1);
  EXPECT_NEAR(clock.Time(), 1.5f, 1e-6f);
  EXPECT_NEAR(clock.DeltaTime(), 1.5f, 1e-6f);
  clock.Advance(false, 6'750'000'000, 0.0);
  EXPECT_NEAR(clock.Time(), 1.75f, 1e-6f);
  EXPECT_NEAR(clock.DeltaTime(), 0.25f, 1e-6f);
  clock.Advance(false, 6'000'000'000, 0.0);  // the wall clock stepped back
  EXPECT_NEAR(clock.DeltaTime(), -0.75f, 1e-6f);
}

// Reads the uniforms the frame sent, from inside the frame.
class UniformProbe : public CodeEffect {
 public:
  // Adding the uniforms up keeps them active; a GLSL compiler may drop an unused one, and its
  // location would then be -1. The step() term is 0 for a sum below 1e9, so the input colour
  // passes through.
  UniformProbe()
      : CodeEffect(
            "void main() { float sum = time + deltaTime + float(frame) + bpm + phase + "
            "resolution.x + float(kick);\n"
            "fragColor = vec4(step(1e9, sum)) + texture(inputTexture, i_uv); }\n") {
    AppendParam(std::static_pointer_cast<ffglqs::Param>(ffglqs::ParamTrigger::Create("kick")));
  }
  void BeforeDraw() override {
    const GLuint p = MainProgram().ProgramName();
    glGetUniformiv(p, MainProgram().Location("frame"), &frame);
    glGetUniformiv(p, MainProgram().Location("kick"), &kick);
    glGetUniformfv(p, MainProgram().Location("bpm"), &bpm);
    glGetUniformfv(p, MainProgram().Location("resolution"), resolution);
  }
  GLint frame = 0, kick = 0;
  float bpm = 0, resolution[2] = {};
};

TEST(Frame, SendsStandardUniformsAndResetsTriggers) {
  QS_GL_CONTEXT(ctx);
  UniformProbe e;
  ASSERT_EQ(e.GLSetup(kViewport), kFFSuccess);
  RenderTarget out;
  ASSERT_TRUE(out.CreateTarget(4, 4, GL_RGBA8));
  const GLuint tex = SolidTexture(4, 4, {0, 255, 0, 255});

  e.SetBeat(100.0f, 0.5f);
  ASSERT_EQ(e.SetParamFloat(0, 1.0f), kFFSuccess);
  EXPECT_EQ(RenderInto(e, out, {4, 4, 4, 4, tex}), kFFSuccess);
  EXPECT_EQ(e.frame, 1);
  EXPECT_EQ(e.kick, 1);  // seen for this frame...
  EXPECT_EQ(e.ParamFloat(0), 0.0f);  // ...and reset after it
  EXPECT_EQ(e.bpm, 100.0f);
  EXPECT_EQ(e.resolution[0], 4.0f);
  EXPECT_EQ(e.resolution[1], 4.0f);

  // The trigger is not set again, so this frame must send 0.
  EXPECT_EQ(RenderInto(e, out, {4, 4, 4, 4, tex}), kFFSuccess);
  EXPECT_EQ(e.frame, 2);
  EXPECT_EQ(e.kick, 0);
  EXPECT_EQ(RenderInto(e, out, {4, 4, 4, 4, tex}), kFFSuccess);
  EXPECT_EQ(e.FrameCount(), 3);
  if (!DemoClockRequested()) {
    EXPECT_GT(e.Time(), 0.0f);  // the wall clock runs
  }

  GLint program = -1;
  glGetIntegerv(GL_CURRENT_PROGRAM, &program);
  EXPECT_EQ(program, 0);  // the frame stops using its program
  const std::vector<float> px = ReadTarget(out);
  EXPECT_FLOAT_EQ(px[1], 1.0f);
  e.GLTeardown();
  out.FreeTarget();
  glDeleteTextures(1, &tex);
  ExpectNoGlErrors(*ctx);
}

TEST(Frame, MaxUvCoversTheUsedPartOfTheInput) {
  float u = 0, v = 0;
  ffglqs::MaxUV({1280, 720, 2048, 1024, 0}, u, v);
  EXPECT_EQ(u, 1280.0f / 2048.0f);
  EXPECT_EQ(v, 720.0f / 1024.0f);
  ffglqs::MaxUV({16, 16, 0, 0, 0}, u, v);  // no allocated size: no division by zero
  EXPECT_EQ(u, 1.0f);
  EXPECT_EQ(v, 1.0f);

  QS_GL_CONTEXT(ctx);
  CodeEffect e("void main() { fragColor = vec4(i_uv, 0.0, 1.0); }\n");
  ASSERT_EQ(e.GLSetup(kViewport), kFFSuccess);
  RenderTarget out;
  // A float target keeps the coordinates from being rounded to steps of 1/255, which the 1e-5
  // tolerance would not allow.
  ASSERT_TRUE(out.CreateTarget(4, 4, GL_RGBA32F));
  const GLuint tex = SolidTexture(4, 4, {0, 0, 0, 255});
  EXPECT_EQ(RenderInto(e, out, {1280, 720, 2048, 1024, tex}), kFFSuccess);
  const std::vector<float> px = ReadTarget(out);
  // Row 3, column 3, four channels each: index 60. The centre is (3 + 0.5) / 4 = 0.875, so the
  // expected u is 0.875 * 0.625 = 0.546875.
  const std::size_t topRight = (3 * 4 + 3) * 4;  // pixel centre at 7/8 of the quad
  EXPECT_NEAR(px[topRight + 0], 0.875f * 1280.0f / 2048.0f, 1e-5f);
  EXPECT_NEAR(px[topRight + 1], 0.875f * 720.0f / 1024.0f, 1e-5f);
  EXPECT_NEAR(px[0], 0.125f * 1280.0f / 2048.0f, 1e-5f);
  e.GLTeardown();
  out.FreeTarget();
  glDeleteTextures(1, &tex);
  ExpectNoGlErrors(*ctx);
}

TEST(Frame, WithoutAnInputFailsAndTouchesNothing) {
  QS_GL_CONTEXT(ctx);
  CodeEffect e(kPassThrough);
  ASSERT_EQ(e.GLSetup(kViewport), kFFSuccess);
  FFGLTextureStruct* none[] = {nullptr};
  // Three ways to lack an input: a count of zero, a count of one without an array, and an array
  // whose only entry is null.
  const ProcessOpenGLStruct frames[] = {{0, nullptr, 0}, {1, nullptr, 0}, {1, none, 0}};
  for (const auto& f : frames) EXPECT_EQ(e.ProcessFrame(f), kFFFail);
  GLint program = -1;
  glGetIntegerv(GL_CURRENT_PROGRAM, &program);
  EXPECT_EQ(program, 0);
  e.GLTeardown();
  ExpectNoGlErrors(*ctx);
}

}  // namespace
