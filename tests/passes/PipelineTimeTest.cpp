// Time across frames: the frame step, the past-frame ring, the beat clock
// and the state pass's memory.
#include <cmath>

#include "PipelineRig.h"

namespace {

using passes::Size;

class PipelineTime : public prig::PipelineRig {};

TEST_F(PipelineTime, FrameStepFollowsTheHostTime) {
  auto& fx = AddEffect();
  struct Step { double t; float dt; };
  const Step steps[] = {
      {5.0, passes::kDtDefault},  {5.02, 0.02f},
      {4.0, passes::kDtDefault},  // backwards
      {5.0, passes::kDtMax},      // a one-second pause
      {5.001, passes::kDtMin},
  };
  for (const auto& s : steps) {
    ASSERT_EQ(Frame(fx, s.t), kFFSuccess);
    EXPECT_NEAR(fx.Pipe().LastFrame().dt, s.dt, 1e-6) << s.t;
  }
  // The field blend uses the previous frame's step: 1/240 at 60 % smoothing.
  ASSERT_EQ(Frame(fx, 5.02), kFFSuccess);
  EXPECT_NEAR(fx.Pipe().LastFrame().controls.mask.amin, 1.0 - std::pow(0.72, 60.0 / 240.0), 1e-5);
}

TEST_F(PipelineTime, AHostThatNeverSendsTimeFillsTheRingOnce) {
  prig::EffectSetup setup;
  setup.history = 2;
  setup.state = true;
  auto& fx = AddEffect(setup);
  for (int i = 0; i < 4; ++i) {
    ASSERT_EQ(Frame(fx, 0.0), kFFSuccess);
    EXPECT_FLOAT_EQ(fx.Pipe().LastFrame().dt, passes::kDtDefault);
    EXPECT_EQ(fx.Pipe().LastFrame().historyCaptures, i == 0 ? 2 : 0) << i;
    EXPECT_FLOAT_EQ(fx.Pipe().State().Dt(), i == 0 ? passes::kDtDefault : passes::kDtMin) << i;
  }
}

TEST_F(PipelineTime, RingOfTwoCapturesEveryIntervalNewestFirst) {
  prig::EffectSetup setup;
  setup.source = prig::kProbe;
  setup.history = 2;
  auto& fx = AddEffect(setup);
  const auto& ring = fx.Pipe().History();
  double t = 10.0;
  ASSERT_EQ(Frame(fx, t), kFFSuccess);  // the first frame fills the ring
  EXPECT_EQ(fx.Pipe().LastFrame().historyCaptures, 2);
  EXPECT_EQ(ring.StoredSize(), (Size{16, 9}));  // half of 32 x 18
  EXPECT_EQ(ring.WritePosition(), 0);

  std::vector<int> captures;
  for (int i = 1; i <= 15; ++i) {
    t = 10.0 + i / 64.0;  // exact steps, so no capture sits on the boundary
    ASSERT_EQ(Frame(fx, t), kFFSuccess);
    if (fx.Pipe().LastFrame().historyCaptures) captures.push_back(i);
    // echoTex0 is always the newest capture, echoTex1 to 3 the older one.
    const int newest = (ring.WritePosition() + 1) % 2;
    const int older = ring.WritePosition();
    EXPECT_EQ(GLuint(fx.texturesAtMain[9]), ring.Target(newest).TextureName()) << i;
    for (int s = 1; s < 4; ++s)
      EXPECT_EQ(GLuint(fx.texturesAtMain[9 + s]), ring.Target(older).TextureName()) << i;
    const auto age = MainUniform(fx, "echoAge", 4);
    EXPECT_NEAR(age[0], t - ring.CaptureTime(newest), 1e-5);
    EXPECT_NEAR(age[3], t - ring.CaptureTime(older), 1e-5);
  }
  // One capture per 0.1 s: on the first frame whose elapsed time reaches it.
  EXPECT_EQ(captures, (std::vector<int>{7, 14}));
  EXPECT_FLOAT_EQ(MainUniform(fx, "echoCount", 0)[0], 2.0f);
}

TEST_F(PipelineTime, ARingRecoversFromATimeThatIsNotANumber) {
  prig::EffectSetup setup;
  setup.source = prig::kProbe;
  setup.history = 2;
  auto& fx = AddEffect(setup);
  const auto& ring = fx.Pipe().History();
  ASSERT_EQ(Frame(fx, 10.0), kFFSuccess);
  ASSERT_EQ(Frame(fx, std::nan("")), kFFSuccess);
  // The next good time refills the ring, then it captures every interval.
  ASSERT_EQ(Frame(fx, 10.5), kFFSuccess);
  EXPECT_EQ(fx.Pipe().LastFrame().historyCaptures, 2);
  EXPECT_DOUBLE_EQ(ring.CaptureTime(0), 10.5);
  EXPECT_DOUBLE_EQ(ring.CaptureTime(1), 10.5);
  int captures = 0;
  for (int i = 1; i <= 15; ++i) {
    const double t = 10.5 + i / 64.0;
    ASSERT_EQ(Frame(fx, t), kFFSuccess);
    captures += fx.Pipe().LastFrame().historyCaptures;
    const int newest = (ring.WritePosition() + 1) % 2;
    EXPECT_NEAR(MainUniform(fx, "echoAge", 4)[0], t - ring.CaptureTime(newest), 1e-5) << i;
  }
  EXPECT_EQ(captures, 2);
  EXPECT_GT(MainUniform(fx, "echoAge", 4)[3], 0.1f) << "the older slot ages";
}

TEST_F(PipelineTime, RingOfFourShowsTargetsNewestFirst) {
  prig::EffectSetup setup;
  setup.history = 4;
  setup.delayParam = true;
  setup.delay = 0.005f;  // acts as 0.02
  auto& fx = AddEffect(setup);
  const auto& ring = fx.Pipe().History();
  ASSERT_EQ(Frame(fx, 1.0), kFFSuccess);
  EXPECT_EQ(fx.Pipe().LastFrame().historyCaptures, 4);
  // 0.02 s apart: captures into targets 0 and 1, so the write position is 2.
  ASSERT_EQ(Frame(fx, 1.01), kFFSuccess);
  EXPECT_EQ(fx.Pipe().LastFrame().historyCaptures, 0);
  ASSERT_EQ(Frame(fx, 1.02), kFFSuccess);
  ASSERT_EQ(Frame(fx, 1.04), kFFSuccess);
  EXPECT_EQ(ring.WritePosition(), 2);
  const int expected[4] = {1, 0, 3, 2};
  for (int s = 0; s < 4; ++s)
    EXPECT_EQ(GLuint(fx.texturesAtMain[9 + s]), ring.Target(expected[s]).TextureName()) << s;

  // After a pause of two seconds every slot is this frame's picture.
  Upload(prig::Flat(32, 18, 1.0, 0.0, 0.0, 1.0));
  ASSERT_EQ(Frame(fx, 3.04), kFFSuccess);
  EXPECT_EQ(fx.Pipe().LastFrame().historyCaptures, 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_DOUBLE_EQ(ring.CaptureTime(i), 3.04);
    const auto img = harness::ReadTextureRgba8(ring.Target(i).TextureName(), 16, 9);
    EXPECT_NEAR(img.Pixel(8, 4).r, 1.0, 0.01) << i;
  }
}

TEST_F(PipelineTime, BeatClockCountsBarsAndEarlierPassesSeeTheCountBefore) {
  prig::EffectSetup setup;
  setup.source = prig::kProbe;
  setup.pre = true;
  auto& fx = AddEffect(setup);
  const float phases[] = {0.9f, 0.95f, 0.02f, 0.1f};
  const float clocks[] = {0.9f, 0.95f, 1.02f, 1.1f};
  for (int i = 0; i < 4; ++i) {
    ASSERT_EQ(Frame(fx, 1.0 + i / 60.0, phases[i]), kFFSuccess);
    EXPECT_NEAR(MainUniform(fx, "beatClock")[0], clocks[i], 1e-6) << i;
    const float pre = PipelineRig::UniformOf(fx.Pipe().Programs().pre.ProgramName(), "beatClock")[0];
    EXPECT_NEAR(pre, i == 2 ? clocks[i] - 1.0f : clocks[i], 1e-6) << i;
  }
}

TEST_F(PipelineTime, PreTargetFollowsTheRenderSize) {
  prig::EffectSetup setup;
  setup.pre = true;
  auto& fx = AddEffect(setup);
  ASSERT_EQ(Frame(fx, 1.0), kFFSuccess);
  EXPECT_EQ(fx.Pipe().Pre().StoredSize(), (Size{32, 18}));  // a small render keeps its lines
  EXPECT_EQ(fx.Pipe().Pre().Target().InternalFormat(), GLenum(GL_RGBA16F));
  // fxPre returns its position: the target covers the picture.
  const auto pre = ReadFloat(fx.Pipe().Pre().Target());
  EXPECT_NEAR(pre.AtGl(31, 17)[0], 31.5f / 32.0f, 1e-3);
  EXPECT_NEAR(pre.AtGl(31, 17)[1], 17.5f / 18.0f, 1e-3);
  EXPECT_FLOAT_EQ(pre.AtGl(0, 0)[3], 32.0f);  // its resolution is the render size
}

TEST_F(PipelineTime, StateIteratesAndResetsAfterAPause) {
  prig::EffectSetup setup;
  setup.state = true;
  setup.stateIterations = 3;
  auto& fx = AddEffect(setup);
  const auto& state = fx.Pipe().State();
  auto value = [&] { return ReadFloat(state.Pair().Current()).AtGl(4, 4); };

  ASSERT_EQ(Frame(fx, 1.0), kFFSuccess);
  EXPECT_TRUE(state.ResetLastFrame());
  EXPECT_EQ(state.StoredSize(), (Size{32, 18}));
  // fxState adds 1 per iteration and records the last iteration's number.
  EXPECT_FLOAT_EQ(value()[0], 3.0f);
  EXPECT_FLOAT_EQ(value()[2], 0.0f + 1.0f + 2.0f);
  EXPECT_EQ(GLuint(fx.texturesAtMain[8]), state.Pair().Current().TextureName());
  EXPECT_NEAR(value()[1], 3 * passes::kDtDefault, 1e-4);  // half floats

  ASSERT_EQ(Frame(fx, 1.02), kFFSuccess);
  EXPECT_FALSE(state.ResetLastFrame());
  EXPECT_FLOAT_EQ(value()[0], 6.0f);
  EXPECT_NEAR(state.Dt(), 0.02f, 1e-6);

  ASSERT_EQ(Frame(fx, 3.02), kFFSuccess);  // two seconds later
  EXPECT_TRUE(state.ResetLastFrame());
  EXPECT_FLOAT_EQ(state.Dt(), passes::kDtDefault);
  EXPECT_FLOAT_EQ(value()[0], 3.0f);

  ASSERT_EQ(Frame(fx, 2.5), kFFSuccess);  // backwards
  EXPECT_TRUE(state.ResetLastFrame());
  EXPECT_FLOAT_EQ(value()[0], 3.0f);
}

TEST_F(PipelineTime, StateAndHistoryFollowTheCurrentViewport) {
  prig::EffectSetup setup;
  setup.state = true;
  setup.history = 1;
  auto& fx = AddEffect(setup);
  ASSERT_EQ(Frame(fx, 1.0), kFFSuccess);
  EXPECT_EQ(fx.Pipe().State().StoredSize(), (Size{32, 18}));
  EXPECT_EQ(fx.Pipe().History().StoredSize(), (Size{16, 9}));
  const std::array<GLint, 4> smaller{0, 0, 20, 10};
  ASSERT_EQ(Frame(fx, 1.02, 0.0f, &smaller), kFFSuccess);
  EXPECT_EQ(StateChanges(), "");
  EXPECT_EQ(fx.Pipe().State().StoredSize(), (Size{20, 10}));
  EXPECT_TRUE(fx.Pipe().State().ResetLastFrame());
  EXPECT_EQ(fx.Pipe().History().StoredSize(), (Size{10, 8}));
  EXPECT_EQ(fx.Pipe().LastFrame().historyCaptures, 1);  // refilled
}

}  // namespace
