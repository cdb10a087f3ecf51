// One frame as a whole: what runs, the GL state it leaves, the hooks, and
// the output reaching the host framebuffer.
#include "PipelineRig.h"
#include "bench/BenchStats.h"
#include "diagnostics/Diagnostics.h"
#include "glbase/RenderTargetPool.h"
#include "media/ImageChecks.h"

namespace {

using passes::FrameOutput;
using passes::Size;

class PipelineFrame : public prig::PipelineRig {};

TEST_F(PipelineFrame, PassThroughFrameReachesTheHostWithStateRestored) {
  auto& fx = AddEffect();
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(Frame(fx, 1.0 + i / 60.0), kFFSuccess);
    EXPECT_EQ(StateChanges(), "") << "frame " << i;
  }
  const auto& r = fx.Pipe().LastFrame();
  EXPECT_TRUE(r.succeeded);
  EXPECT_EQ(r.field, (Size{480, 16}));
  EXPECT_EQ(r.controls.render, (Size{32, 18}));
  EXPECT_FLOAT_EQ(r.controls.scale, 1.0f);
  EXPECT_EQ(r.output, FrameOutput::kHost);
  EXPECT_TRUE(r.stabilised);  // Person scope, Edge_Smooth 0.8
  EXPECT_FALSE(r.revealed);
  EXPECT_EQ(after_.activeTexture, 0);
  for (int u = 0; u < harness::kSnapshotTextureUnits; ++u) EXPECT_EQ(after_.textures2D[u], 0) << u;

  const harness::Image out = Output();
  const harness::Rgba p = out.Pixel(16, 9);
  EXPECT_NEAR(p.r, 0.2, 0.01);
  EXPECT_NEAR(p.g, 0.4, 0.01);
  EXPECT_NEAR(p.b, 0.6, 0.01);
  EXPECT_NEAR(p.a, 1.0, 0.01);
  EXPECT_EQ(PoolEntryCount(), 0u);  // full scale never touches the pool
  EXPECT_FALSE(fx.Pipe().Programs().upscale.IsReady());
}

TEST_F(PipelineFrame, HooksRunOnceWithTheirStateAndMainSeesEveryField) {
  prig::EffectSetup setup;
  setup.source = prig::kProbe;
  setup.pre = true;
  setup.state = true;
  setup.history = 2;
  auto& fx = AddEffect(setup);
  fx.Set(fxparam::kMotionMode, 1.0f);  // reveal on
  for (int i = 0; i < 3; ++i) ASSERT_EQ(Frame(fx, 2.0 + i / 60.0), kFFSuccess);
  EXPECT_EQ(StateChanges(), "");
  EXPECT_EQ(fx.fieldsReady, 3);
  EXPECT_EQ(fx.beforeMain, 3);
  EXPECT_EQ(fx.afterMain, 3);
  EXPECT_EQ(fx.viewportAtFieldsReady, (std::array<GLint, 4>{0, 0, 32, 18}));
  EXPECT_EQ(GLuint(fx.programAtBeforeMain), fx.MainProgram().ProgramName());
  EXPECT_EQ(fx.viewportAtMain, (std::array<GLint, 4>{0, 0, 32, 18}));
  EXPECT_EQ(GLuint(fx.framebufferAtMain), output_->Framebuffer());

  // Every input on its fixed unit.
  auto& p = fx.Pipe();
  const auto& t = fx.texturesAtMain;
  EXPECT_EQ(GLuint(t[0]), p.Stabilising().Stabilised().Current().TextureName());
  EXPECT_EQ(GLuint(t[1]), p.Fields().field.Current().TextureName());
  EXPECT_EQ(GLuint(t[3]), p.Fields().motion.Current().TextureName());
  EXPECT_EQ(GLuint(t[4]), p.Pre().Target().TextureName());
  EXPECT_EQ(GLuint(t[5]), p.Fields().physics.CurrentPhys().TextureName());
  EXPECT_EQ(GLuint(t[6]), p.Stabilising().Reveal().Current().TextureName());
  EXPECT_EQ(GLuint(t[8]), p.State().Pair().Current().TextureName());
  for (int s = 0; s < 4; ++s) EXPECT_NE(t[9 + s], 0) << "echo " << s;
  EXPECT_EQ(t[15], 0);  // a small render low-passes the inertia in the main program
  for (int u : {2, 7, 13, 14}) EXPECT_EQ(t[u], 0) << u;

  EXPECT_FLOAT_EQ(MainUniform(fx, "fieldTexel", 2)[0], 0.0020833334f);
  EXPECT_FLOAT_EQ(MainUniform(fx, "fieldTexel", 2)[1], 1.0f / 16.0f);
  const auto maxUV = MainUniform(fx, "maxUV", 2);
  EXPECT_FLOAT_EQ(maxUV[0], 1.0f);  // 32 x 18 picture in a 32 x 32 texture
  EXPECT_FLOAT_EQ(maxUV[1], 18.0f / 32.0f);
  // On the host framebuffer the standard resolution (the announced viewport) stays.
  EXPECT_FLOAT_EQ(MainUniform(fx, "resolution", 2)[0], 480.0f);
  EXPECT_FLOAT_EQ(MainUniform(fx, "echoCount", 0)[0], 2.0f);
  const std::pair<const char*, int> samplers[] = {
      {"maskField", 1}, {"motionField", 3}, {"preTex", 4},   {"physField", 5},
      {"revealField", 6}, {"stateTex", 8}, {"echoTex0", 9}, {"echoTex3", 12}};
  for (const auto& [name, unit] : samplers)
    EXPECT_FLOAT_EQ(MainUniform(fx, name, 0)[0], float(unit)) << name;
}

// The main program's variant is built by the frame's plan like every other
// program: the main pass of the first frame that wants it draws with it,
// and no program is built while the frame draws, at either render size.
TEST_F(PipelineFrame, TheMainVariantIsBuiltBeforeTheFrameDraws) {
  prig::EffectSetup setup;
  setup.source = prig::kDisplaced;
  auto& fx = AddEffect(setup);
  const std::array<GLint, 4> big{0, 0, 2001, 2000};
  double t = 1.0;
  for (const std::array<GLint, 4>* viewport : {(const std::array<GLint, 4>*)nullptr, &big}) {
    ASSERT_EQ(Frame(fx, t += 0.02, 0.0f, viewport), kFFSuccess);
    EXPECT_TRUE(fx.MainProgramIsVariant());
    EXPECT_EQ(fx.programsAtMain, fx.programsAtFieldsReady);
  }
}

TEST_F(PipelineFrame, GenericInertiaBindsTheLowPassOnlyForLargeRenders) {
  prig::EffectSetup setup;
  setup.source = prig::kDisplaced;
  auto& fx = AddEffect(setup);
  // The general program receives the choice as a uniform (a variant has it
  // folded in, which the variants' own tests compare against this).
  fx.UseProgramVariants(false);
  ASSERT_TRUE(fx.Settings().genericInertia);
  ASSERT_EQ(Frame(fx, 1.0), kFFSuccess);
  EXPECT_FALSE(fx.Pipe().LastFrame().controls.inertiaPre);
  EXPECT_FALSE(fx.Pipe().LastFrame().inertiaPass);
  EXPECT_FLOAT_EQ(MainUniform(fx, "fxInertiaPre")[0], 0.0f);
  EXPECT_EQ(fx.texturesAtMain[15], 0);

  // 2001 x 2000 is just above four million pixels (the draw outside the
  // small host framebuffer is clipped away).
  const std::array<GLint, 4> big{0, 0, 2001, 2000};
  ASSERT_EQ(Frame(fx, 1.02, 0.0f, &big), kFFSuccess);
  EXPECT_EQ(StateChanges(), "");
  EXPECT_TRUE(fx.Pipe().LastFrame().controls.inertiaPre);
  EXPECT_TRUE(fx.Pipe().LastFrame().inertiaPass);
  EXPECT_FLOAT_EQ(MainUniform(fx, "fxInertiaPre")[0], 1.0f);
  EXPECT_EQ(GLuint(fx.texturesAtMain[15]), fx.Pipe().Fields().inertia.TextureName());

  fx.Set(fxparam::kInertia, 0.0f);  // the spring is not used: no pass, still bound
  ASSERT_EQ(Frame(fx, 1.04, 0.0f, &big), kFFSuccess);
  EXPECT_FALSE(fx.Pipe().LastFrame().inertiaPass);
  EXPECT_FLOAT_EQ(MainUniform(fx, "fxInertiaPre")[0], 1.0f);
}

TEST_F(PipelineFrame, BusyHostKeepsItsOwnBindings) {
  auto& fx = AddEffect();
  GLuint vao = 0, tex = 0;
  glGenVertexArrays(1, &vao);
  glGenTextures(1, &tex);
  glBindVertexArray(vao);
  glActiveTexture(GL_TEXTURE7);
  glBindTexture(GL_TEXTURE_2D, tex);
  glActiveTexture(GL_TEXTURE0);
  for (int i = 0; i < 2; ++i) ASSERT_EQ(Frame(fx, 1.0 + i / 60.0), kFFSuccess);
  EXPECT_EQ(StateChanges(), "");
  EXPECT_EQ(after_.textures2D[7], GLint(tex));  // a unit the frame never uses
  glBindVertexArray(0);
  glDeleteVertexArrays(1, &vao);
  glDeleteTextures(1, &tex);
}

// A host that binds its own texture after the call without choosing a unit
// binds it on the unit it had active: every frame hands that unit back,
// whichever output the frame has and also when it fails. Unit 5 is one the
// passes bind themselves, 13 one they never touch for this effect (it has
// no tile test).
TEST_F(PipelineFrame, TheHostsActiveUnitComesBack) {
  prig::EffectSetup setup;
  setup.pre = true;
  setup.state = true;
  setup.history = 2;
  auto& fx = AddEffect(setup);
  double t = 1.0;
  for (int unit : {0, 5, 13}) {
    hostUnit_ = unit;
    for (float scale : {float(fxparam::kRenderFull), float(fxparam::kRender50)}) {
      fx.Set(fxparam::kRenderScale, scale);
      ASSERT_EQ(Frame(fx, t += 1 / 60.0), kFFSuccess);
      EXPECT_EQ(fx.Pipe().LastFrame().output,
                scale == fxparam::kRenderFull ? FrameOutput::kHost : FrameOutput::kScaled);
      EXPECT_EQ(before_.activeTexture, unit);
      EXPECT_EQ(after_.activeTexture, unit) << "scale option " << scale;
      EXPECT_EQ(StateChanges(), "") << "unit " << unit;
    }
    inputMissing_ = true;
    EXPECT_EQ(Frame(fx, t += 1 / 60.0), kFFFail);
    EXPECT_EQ(after_.activeTexture, unit) << "a failed frame";
    inputMissing_ = false;
  }
  hostUnit_ = 0;
}

// An effect whose main program reads only the pre pass's red gets a
// one-channel pre target, and the same pictures as with all four.
TEST_F(PipelineFrame, APrePassOfRedAloneKeepsOneChannelAndThePictures) {
  prig::EffectSetup setup;
  setup.source = "void main() { fragColor = vec4( vec3( preAt( i_uv / maxUV ).r ), 1.0 ); }\n";
  setup.pre = true;
  auto& all = AddEffect(setup);
  setup.preRedOnly = true;
  auto& red = AddEffect(setup);
  ASSERT_EQ(Frame(all, 1.0), kFFSuccess);
  const harness::Image want = Output();
  ASSERT_EQ(Frame(red, 1.0), kFFSuccess);
  const harness::Image got = Output();
  EXPECT_EQ(all.Pipe().Pre().Target().InternalFormat(), GLenum(GL_RGBA16F));
  EXPECT_EQ(red.Pipe().Pre().Target().InternalFormat(), GLenum(GL_R16F));
  EXPECT_EQ(harness::MaxDifference(got, want), 0.0);
  // The picture is the pre pass's ramp, not a blank frame.
  EXPECT_LT(got.Pixel(2, 9).r, 0.2);
  EXPECT_GT(got.Pixel(29, 9).r, 0.8);
  EXPECT_EQ(StateChanges(), "");
}

TEST_F(PipelineFrame, AFrameWithoutInputDrawsNothing) {
  auto& fx = AddEffect();
  ASSERT_EQ(Frame(fx, 1.0), kFFSuccess);
  inputMissing_ = true;
  EXPECT_EQ(Frame(fx, 1.02), kFFFail);
  EXPECT_FALSE(fx.Pipe().LastFrame().succeeded);
  EXPECT_EQ(fx.fieldsReady, 1);
  const harness::Rgba p = Output().Pixel(3, 3);
  EXPECT_NEAR(p.r, clearColor_[0], 0.01);
  EXPECT_NEAR(p.b, clearColor_[2], 0.01);
  EXPECT_EQ(StateChanges(), "");
  inputMissing_ = false;
  EXPECT_EQ(Frame(fx, 1.04), kFFSuccess);
}

// With pass timing on, whole frames time each stage where it runs: the main
// pass over a 512 x 288 picture takes time; the stages with nothing to do
// here (no history, pre or state pass, full scale, no debris) are empty
// queries. On a software rasteriser an empty query still takes in the CPU
// time around it, which a busy machine stretches, so "next to nothing" is
// held to well under the main pass, and ctest runs this case alone.
TEST_F(PipelineFrame, PassTimingMeasuresEachStageWhereItRuns) {
  MakeHost(512, 288);
  prig::EffectSetup setup;
  setup.source = prig::kProbe;  // ten texture reads a pixel
  auto& fx = AddEffect(setup);
  diagnostics::testing::ResetProcessState();
  diagnostics::testing::SetPassTimesOn(true);
  ::testing::internal::CaptureStderr();
  for (int i = 0; i < 30; ++i) ASSERT_EQ(Frame(fx, 1.0 + i / 60.0), kFFSuccess);
  const std::string printed = ::testing::internal::GetCapturedStderr();
  diagnostics::testing::SetPassTimesOn(false);
  diagnostics::testing::ResetProcessState();

  const auto times = harness::bench::ParsePassTimesLine(printed.substr(0, printed.find('\n')));
  ASSERT_TRUE(times) << printed;
  enum { kStab, kFields, kHist, kPre, kState, kMain, kBlit, kDebris };
  ASSERT_GT(times->ms.size(), static_cast<size_t>(kDebris)) << printed;
  const double main = times->ms[kMain];
  EXPECT_GT(main, 0.0) << printed;
  EXPECT_GT(times->ms[kStab], 0.0) << printed;
  EXPECT_GT(times->ms[kFields], 0.0) << printed;
  for (int idle : {kHist, kPre, kState, kBlit, kDebris})
    EXPECT_LT(times->ms[idle], 0.5 * main) << times->labels[idle] << "\n" << printed;
  EXPECT_EQ(fx.Pipe().LastFrame().output, passes::FrameOutput::kHost);
}

}  // namespace
