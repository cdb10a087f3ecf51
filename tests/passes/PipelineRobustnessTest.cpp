// Frames under hostile conditions: new contexts, missing textures,
// impossible sizes, NaN and huge parameter values, and the promise that a
// steady frame allocates nothing.
#include <cmath>
#include <limits>

#include "PipelineRig.h"
#include "media/Fixtures.h"
#include "media/ImageChecks.h"
#include "support/AllocationCounter.h"

namespace {

using passes::Size;

// Puts a complete effect through set-up, frames and teardown, and judges it by its frame results
// and by what it leaves behind: field texels, output pixels, GL state, GL errors, live object
// names and heap allocations. The tests share the rig's host objects, `input_` and `output_`,
// which belong to the context that is current when they are made. Most frames go through the rig's
// `Frame`; tests that need an odd input record or an exact measuring window call `ProcessFrame`
// themselves. The fixture's two helpers check the float fields and the host picture after a run.
class PipelineRobustness : public prig::PipelineRig {
 protected:
  // Every texel of the framework's float fields is a finite number.
  void ExpectFiniteFields(prig::TestEffect& fx) {
    const auto& f = fx.Pipe().Fields();
    const RenderTarget* targets[] = {&f.field.Current(), &f.motion.Current(),
                                     &f.physics.CurrentPhys(), &f.physics.CurrentSpring()};
    for (const RenderTarget* t : targets) {
      const auto img = ReadFloat(*t);
      // A fatal assertion in a helper ends only the helper, so the calling test carries on with
      // its next check.
      for (float v : img.rgba) ASSERT_TRUE(std::isfinite(v)) << "target " << t->TextureName();
    }
  }
  // The host picture is validly premultiplied everywhere.
  void ExpectValidOutput() {
    const harness::Image out = Output();
    for (int y = 0; y < out.height; ++y)
      for (int x = 0; x < out.width; ++x) {
        const std::uint8_t* p = out.At(x, y);
        // Premultiplied colour can't exceed its alpha: a texel with red 200 and alpha 128 fails
        // here.
        ASSERT_LE(std::max({p[0], p[1], p[2]}), p[3]) << x << "," << y;
      }
  }
};

TEST_F(PipelineRobustness, SetUpAgainOnANewContextRendersFromTheFirstFrame) {
  prig::EffectSetup setup;
  setup.pre = true;
  setup.state = true;
  setup.history = 2;
  auto& fx = AddEffect(setup);
  fx.Set(fxparam::kRenderScale, 3.0f);
  for (int i = 0; i < 3; ++i) ASSERT_EQ(Frame(fx, 1.0 + i / 60.0), kFFSuccess);
  EXPECT_EQ(fx.GLTeardown(), kFFSuccess);
  EXPECT_EQ(PoolEntryCount(), 0u);
  EXPECT_FALSE(fx.Pipe().Fields().mask.IsReady());
  EXPECT_EQ(fx.Pipe().State().StoredSize(), Size{});
  // A negative capture time means the ring holds no picture, so the next frame has to fill it
  // afresh.
  EXPECT_LT(fx.Pipe().History().LastCapture(), 0.0);
  for (const std::string& e : Errors()) ADD_FAILURE() << e;

  // A new context: the host's objects are made there too.
  input_.reset();
  // Both host objects go before the second context is created. GL names belong to a context, so
  // deleting them after the switch would act on the wrong one.
  output_.reset();
  std::string why;
  auto second = harness::GlContext::Create(&why);
  ASSERT_TRUE(second) << why;
  MakeHost(32, 18);
  Upload(prig::Flat(32, 18, 0.9, 0.1, 0.1, 1.0));
  ASSERT_EQ(fx.GLSetup(FFGLViewportStruct{0, 0, 480, 16}), kFFSuccess);
  ASSERT_EQ(Frame(fx, 5.0), kFFSuccess);
  EXPECT_EQ(StateChanges(), "");
  // Warm-up counts from one again instead of continuing after the three frames drawn in the first
  // context. Likewise both ring slots are filled at once and the state pass starts from a reset.
  EXPECT_EQ(fx.Pipe().Fields().field.warmup.frames, 1);
  EXPECT_EQ(fx.Pipe().LastFrame().historyCaptures, 2);
  EXPECT_TRUE(fx.Pipe().State().ResetLastFrame());
  EXPECT_NEAR(Output().Pixel(16, 9).r, 0.9, 0.02);
  EXPECT_TRUE(second->TakeErrors().empty());
  // Order matters: the effect's and the host's objects are released while their own context is
  // current, then that context goes. The first one is made current again and given new host
  // objects, as the fixture had them at the start.
  fx.GLTeardown();
  input_.reset();
  output_.reset();
  second.reset();
  ctx_->MakeCurrent();
  MakeHost(32, 18);
}

// Live GL names of each kind among the first few thousand: what a context
// holds, whoever made it.
struct LiveNames {
  int textures = 0, framebuffers = 0, renderbuffers = 0, programs = 0, shaders = 0, buffers = 0,
      arrays = 0, queries = 0;
  // Comparing two of these strings checks all eight counts in one expectation, and a failure shows
  // which kind of object leaked.
  std::string Describe() const {
    return "textures " + std::to_string(textures) + ", framebuffers " +
           std::to_string(framebuffers) + ", renderbuffers " + std::to_string(renderbuffers) +
           ", programs " + std::to_string(programs) +
           ", shaders " + std::to_string(shaders) + ", buffers " + std::to_string(buffers) +
           ", vertex arrays " + std::to_string(arrays) + ", queries " + std::to_string(queries);
  }
  static LiveNames Count() {
    LiveNames n;
    // Name 0 is never an object, so the scan starts at 1. For textures, framebuffers, buffers and
    // the like, a name that was generated but never bound isn't counted yet.
    for (GLuint name = 1; name < 4096; ++name) {
      n.textures += glIsTexture(name) ? 1 : 0;
      n.framebuffers += glIsFramebuffer(name) ? 1 : 0;
      n.renderbuffers += glIsRenderbuffer(name) ? 1 : 0;
      n.programs += glIsProgram(name) ? 1 : 0;
      n.shaders += glIsShader(name) ? 1 : 0;
      n.buffers += glIsBuffer(name) ? 1 : 0;
      n.arrays += glIsVertexArray(name) ? 1 : 0;
      n.queries += glIsQuery(name) ? 1 : 0;
    }
    return n;
  }
};

TEST_F(PipelineRobustness, ATeardownReleasesEveryGlObjectItsFramesMade) {
  // Taken before the effect exists, so objects of the context and the host appear in both counts
  // and cancel out.
  const LiveNames before = LiveNames::Count();
  prig::EffectSetup setup;
  setup.source = prig::kProbe;
  setup.pre = true;
  setup.state = true;
  setup.history = 2;
  auto& fx = AddEffect(setup);
  Upload(harness::Performer(32, 18, 0.5));
  fx.Set(fxparam::kMotionMode, 1.0f);   // the reveal's lazy program and pair
  fx.Set(fxparam::kRenderScale, 3.0f);  // the upscale program and a pooled target
  double t = 1.0;
  for (int i = 0; i < 3; ++i) ASSERT_EQ(Frame(fx, t += 0.04), kFFSuccess);
  fx.Set(fxparam::kMaterial, 10.0f);  // debris: its programs, state, atlas and source
  for (int i = 0; i < 3; ++i) ASSERT_EQ(Frame(fx, t += 0.04), kFFSuccess);
  // Without this a run that never reached debris would pass, having made none of the objects whose
  // release is in question.
  ASSERT_EQ(fx.Pipe().LastFrame().output, passes::FrameOutput::kDebris);
  const LiveNames during = LiveNames::Count();
  // Guards against an empty comparison: if the scan missed the effect's objects, before and after
  // would match whatever the teardown did.
  ASSERT_GT(during.textures, before.textures + 20) << during.Describe();
  ASSERT_GT(during.renderbuffers, before.renderbuffers) << "the debris pieces' stencil";

  TearDownEffect(fx);
  const LiveNames after = LiveNames::Count();
  EXPECT_EQ(after.Describe(), before.Describe());
  for (const std::string& e : Errors()) ADD_FAILURE() << e;
}

TEST_F(PipelineRobustness, AnInputRecordWithoutTextureStillMakesAFrame) {
  auto& fx = AddEffect();
  FFGLTextureStruct record{32, 18, 0, 0, 0};  // no texture, no allocated size
  FFGLTextureStruct* records[1] = {&record};
  output_->Bind();
  ProcessOpenGLStruct frame{1, records, output_->Framebuffer()};
  EXPECT_EQ(fx.ProcessFrame(frame), kFFSuccess);
  EXPECT_EQ(fx.Pipe().LastFrame().controls.render, (Size{32, 18}));
  EXPECT_TRUE(Errors().empty());
  // Claims one input but passes no record array; the frame must report failure instead of reading
  // through the null pointer.
  ProcessOpenGLStruct nullRecord{1, nullptr, output_->Framebuffer()};
  EXPECT_EQ(fx.ProcessFrame(nullRecord), kFFFail);
}

TEST_F(PipelineRobustness, FieldTargetsTheGlCannotHoldFailTheFrameCleanly) {
  // A viewport 1 wide and 100000 high drives the field's line count far past any texture size
  // limit.
  auto& fx = AddEffect({}, 1, 100000);  // a field 48 million lines high
  EXPECT_EQ(Frame(fx, 1.0), kFFFail);
  EXPECT_TRUE(Errors().empty());
  EXPECT_EQ(StateChanges(), "");
  EXPECT_FALSE(fx.Pipe().Fields().mask.IsReady());
  // A normal size after the failed one: the failure must not be remembered.
  fx.OnResize(FFGLViewportStruct{0, 0, 480, 16});
  EXPECT_EQ(Frame(fx, 1.02), kFFSuccess);  // the next frame tries again
}

TEST_F(PipelineRobustness, NanAndHugeParametersGiveValidFrames) {
  prig::EffectSetup setup;
  setup.source = prig::kDisplaced;
  setup.pre = true;
  setup.state = true;
  setup.history = 2;
  setup.delayParam = true;
  auto& fx = AddEffect(setup);
  const harness::Image picture = harness::Performer(32, 18, 0.5);
  Upload(picture);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  std::vector<float> defaults;
  // Stored in parameter order, since the values are put back by index further down.
  for (const auto& p : fx.Params()) defaults.push_back(p->Read());
  for (float bad : {nan, 1e30f, -1e30f, inf, -inf}) {
    for (const auto& p : fx.Params()) fx.Set(p->Name(), bad);
    for (int i = 0; i < 3; ++i) {
      // The bad value is also passed as the beat phase. Each round starts at 1.0 again, so from
      // the second value on its first frame also steps back in time.
      ASSERT_EQ(Frame(fx, 1.0 + i / 30.0, bad), kFFSuccess) << bad;
      EXPECT_EQ(StateChanges(), "") << bad;
    }
    for (const std::string& e : Errors()) ADD_FAILURE() << bad << ": " << e;
    ExpectFiniteFields(fx);
    ExpectValidOutput();
    // The beat clock carries its bar count from frame to frame, so a value that isn't finite could
    // outlive the frame that brought it.
    EXPECT_TRUE(std::isfinite(fx.Pipe().LastFrame().beatClock));
  }
  // Nothing of them lingers in the fields: with the defaults back, the
  // still picture is shown where it is (the spring still settling from its
  // clamped swing softens its edge a little).
  for (std::size_t i = 0; i < defaults.size(); ++i) fx.Set(fx.Params()[i]->Name(), defaults[i]);
  for (int i = 0; i < 6; ++i) ASSERT_EQ(Frame(fx, 2.0 + i / 30.0), kFFSuccess);
  EXPECT_GT(harness::MeanAlphaWhere(Output(), picture, true), 0.85);
  EXPECT_LT(harness::MeanAlphaWhere(Output(), picture, false), 0.05);
  // A broken host time: the step stays within its bounds.
  fx.Set(fxparam::kInertia, 1.0f);
  // NaN fails every ordered comparison, so a plain clamp would let it through; the step has to
  // fall back to its default.
  ASSERT_EQ(Frame(fx, std::numeric_limits<double>::quiet_NaN()), kFFSuccess);
  EXPECT_FLOAT_EQ(fx.Pipe().LastFrame().dt, passes::kDtDefault);
  ExpectFiniteFields(fx);
}

// The effect's shaders and the frame's passes see one value for each
// parameter: the element the host shows, the range the host shows.
TEST_F(PipelineRobustness, ShadersAndPassesSeeWhatTheHostShows) {
  prig::EffectSetup setup;
  // The 1e-30 weight keeps each uniform in use without changing the picture. The compiler may drop
  // an unused uniform, and its value could then not be read back.
  setup.source =
      "void main() { fragColor = texture( inputTexture, i_uv ) + 1e-30 * vec4( Mask_Source,\n"
      "  Scope + Render_Scale, Inertia + Luma_Key + Motion_Sens, Motion_Mode + Motion ) ; }\n";
  auto& fx = AddEffect(setup);
  struct Write {
    const char* param;
    float value;
  };
  // Fractions test the options, where 1.6 must select element 1; values outside a range test the
  // clamping, where 9 for inertia must become 2.
  const Write writes[] = {{fxparam::kMaskSource, 1.6f},  {fxparam::kScope, 1.3f},
                          {fxparam::kRenderScale, 1.6f}, {fxparam::kMotionMode, 1.7f},
                          {fxparam::kMotion, 4.0f},      {fxparam::kInertia, 9.0f},
                          {fxparam::kLumaKey, -3.0f},    {fxparam::kMotionSens, 5.0f}};
  for (const Write& w : writes) ASSERT_TRUE(fx.Set(w.param, w.value)) << w.param;
  ASSERT_EQ(Frame(fx, 1.0), kFFSuccess);
  ASSERT_EQ(Frame(fx, 1.02), kFFSuccess);
  for (const std::string& e : Errors()) ADD_FAILURE() << e;

  struct Seen {
    GLuint program;
    const char* uniform;
    float value;
  };
  const auto& programs = fx.Pipe().Programs();
  const GLuint main = fx.MainProgram().ProgramName();
  // Uniform values stay in the program object after the draw, so they can be read once the frame
  // is over. The reveal threshold of 0.14 - 0.11 = 0.03 goes with a sensitivity cut from 5 to 1.
  const Seen seen[] = {
      {main, "Mask_Source", 1.0f},  // "Luma Key", not rounded up to 2
      {main, "Scope", 1.0f},
      {main, "Render_Scale", 1.0f},  // "Full", not 75%
      {main, "Motion_Mode", 1.0f},
      {main, "Motion", 1.0f},
      {main, "Inertia", 2.0f},
      {main, "Luma_Key", 0.0f},
      {main, "Motion_Sens", 1.0f},
      {programs.mask.ProgramName(), "maskMode", 1.0f},
      {programs.mask.ProgramName(), "lumaKey", 0.0f},
      {programs.physics.ProgramName(), "inertia", 2.0f},
      {programs.motion.ProgramName(), "sens", 1.0f},
      {programs.reveal.ProgramName(), "thr", 0.14f - 0.11f},
  };
  for (const Seen& s : seen)
    EXPECT_NEAR(UniformOf(s.program, s.uniform)[0], s.value, 1e-6) << s.uniform;
  EXPECT_EQ(fx.Pipe().LastFrame().controls.scale, 1.0f);
  // Shows that the reveal pass ran, so the threshold read above came from a frame.
  EXPECT_TRUE(fx.Pipe().LastFrame().revealed);
}

TEST_F(PipelineRobustness, ViewportChangesBetweenFramesRemakeOnlyWhatFollowsThem) {
  prig::EffectSetup setup;
  setup.pre = true;
  setup.state = true;
  setup.history = 2;
  auto& fx = AddEffect(setup);
  ASSERT_EQ(Frame(fx, 1.0), kFFSuccess);
  const GLuint mask = fx.Pipe().Fields().mask.FramebufferName();
  const std::array<GLint, 4> sizes[] = {{0, 0, 24, 12}, {2, 2, 30, 16}, {0, 0, 32, 18}};
  double t = 1.0;
  for (const auto& vp : sizes) {
    ASSERT_EQ(Frame(fx, t += 0.02, 0.0f, &vp), kFFSuccess);
    EXPECT_EQ(StateChanges(), "");
    // The render size has a floor of 16 on each side, while the state keeps the viewport's own
    // size: 24 x 12 renders at 24 x 16 but stores state at 24 x 12.
    EXPECT_EQ(fx.Pipe().LastFrame().controls.render, (Size{std::max(16, vp[2]), std::max(16, vp[3])}));
    EXPECT_EQ(fx.Pipe().State().StoredSize(), (Size{vp[2], vp[3]}));
    EXPECT_EQ(fx.Pipe().Pre().StoredSize(), fx.Pipe().LastFrame().controls.render);
  }
  EXPECT_EQ(fx.Pipe().Fields().mask.FramebufferName(), mask);  // the announced size did not change
  ExpectValidOutput();
}

TEST_F(PipelineRobustness, ASteadyFrameAllocatesNothing) {
  // Calls the operators directly because the compiler may remove a matched new and delete
  // expression. The expected count is 1, as only the allocation is counted.
  alloc::Start();
  ::operator delete(::operator new(16));
  ASSERT_EQ(alloc::Stop(), 1) << "the counter must see allocations";

  prig::EffectSetup setup;
  setup.source = prig::kProbe;
  setup.pre = true;
  setup.state = true;
  setup.history = 2;
  auto& fx = AddEffect(setup);
  fx.Set(fxparam::kMotionMode, 1.0f);
  fx.Set(fxparam::kRenderScale, 3.0f);
  Upload(harness::Performer(32, 18, 0.5));
  double t = 1.0;
  // Warm-up frames: programs, targets and the ring's first fill may allocate, and must do so
  // before counting starts.
  for (int i = 0; i < 6; ++i) ASSERT_EQ(Frame(fx, t += 1.0 / 30.0), kFFSuccess);

  FFGLTextureStruct record = input_->Record();
  FFGLTextureStruct* records[1] = {&record};
  const ProcessOpenGLStruct frame{1, records, output_->Framebuffer()};
  output_->Bind();
  long total = 0;
  // Four frames at 1/30 s cover more than the ring's 0.1 s interval, so a history capture falls
  // inside the measurement too.
  for (int i = 0; i < 4; ++i) {
    fx.SetHostTime(t += 1.0 / 30.0);
    alloc::Start();
    const FFResult r = fx.ProcessFrame(frame);
    // Counting stops before the result is asserted, so only `ProcessFrame` itself is measured.
    total += alloc::Stop();
    ASSERT_EQ(r, kFFSuccess);
  }
  EXPECT_EQ(total, 0);
  // Confirms that the last measured frame took the upscale route and not a shorter one.
  EXPECT_EQ(fx.Pipe().LastFrame().output, passes::FrameOutput::kScaled);
}

}  // namespace
