// Debris inside whole frames of the sand effect: when it runs, where the main
// pass draws, and what the final picture looks like.

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "effects/sand/DORO_Sand.h"
#include "gl/GlContext.h"
#include "hosting/GlState.h"
#include "hosting/HostFrame.h"
#include "media/Fixtures.h"
#include "media/ImageChecks.h"
#include "passes/FramePipeline.h"
#include "support/InProcess.h"
#include "support/InProcessHost.h"
#include "support/PluginState.h"

namespace {

// The plug-in clock follows the host time, so frames are reproducible.
const bool kDemoClockSet = testkit::SetDemoClock();

// Both sides divide by four, so the 75% render scale used below gives whole sizes: 64 x 0.75 = 48
// and 36 x 0.75 = 27.
constexpr int kW = 64;
constexpr int kH = 36;
constexpr double kStep = 1.0 / 30.0;

// Material option values.
constexpr float kNone = 0.0f;
// The option is not the table row: 0 is off, 1 is "Auto" and the presets start at 2, so 10 selects
// row 8.
constexpr float kSandDust = 10.0f;

// Each test opens its own host and renders one or more effect instances through it. Instances
// given the same times and the same performer can be compared frame by frame, because the demo
// clock ties the effect to the host time.
class DebrisFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kDemoClockSet);
    std::string why;
    ASSERT_TRUE(host.Open(&why)) << why;
    ASSERT_TRUE(host.Resize(kW, kH));
  }
  // Order matters: the effects free their GL objects while the host is still open, and only then
  // is the host closed.
  void TearDown() override {
    for (auto& fx : instances) fx->GLTeardown();
    instances.clear();
    host.Close();
  }

  // The vector holds pointers, so a reference returned here stays valid when later calls add more
  // instances. Setup is checked with EXPECT because a fatal ASSERT cannot be used in a function
  // that returns a value.
  DORO_Sand& Make() {
    instances.push_back(std::make_unique<DORO_Sand>());
    DORO_Sand& fx = *instances.back();
    EXPECT_EQ(fx.GLSetup({0, 0, kW, kH}), kFFSuccess);
    // Inertia displaces the picture and would blur comparisons between
    // instances that saw different histories; it plays no part here.
    Set(fx, "Inertia", 0.0f);
    return fx;
  }

  static void Set(DORO_Sand& fx, const char* name, float value) { testkit::SetParam(fx, name, value); }

  // The cast is unchecked and relies on the sand effect's pipeline being a FramePipeline. The
  // result is used after GLTeardown too, to look at what was released.
  static passes::FramePipeline& Pipeline(DORO_Sand& fx) {
    return *static_cast<passes::FramePipeline*>(fx.Pipeline());
  }

  // One host frame at time t of a performer (moving unless still).
  harness::Image Render(DORO_Sand& fx, double t, bool still = false) {
    return host.Render(fx, t, still ? harness::PerformerMotion::Still() : harness::PerformerMotion());
  }

  std::string StateChanges() const { return host.StateChanges(); }

  // Reads back the second state texture of the stage's current copy, one texel for each of 96
  // pieces, and counts those whose red value is above zero. Zero is also the answer while no piece
  // state exists, so tests that need to know the stage ran check the frame's output as well.
  int LivePieces(DORO_Sand& fx) {
    const DebrisStage& stage = Pipeline(fx).Debris();
    if (!stage.Resources().PieceStateReady()) return 0;
    harness::FloatImage s1 =
        harness::ReadTextureFloat(stage.Resources().State(stage.CurrentCopy(), 1).TextureName(),
                                  96, 1);
    int alive = 0;
    for (int i = 0; i < 96; ++i) alive += s1.At(i, 0)[0] > 0.0f ? 1 : 0;
    return alive;
  }

  testkit::InProcessHost host;
  std::vector<std::unique_ptr<DORO_Sand>> instances;
};

// Debris is off in two ways here: a material with an amount as small as 0.001, and a full amount
// with the material "None". Both must match an instance left at its defaults exactly, with no
// tolerance, and must draw straight to the host.
TEST_F(DebrisFrame, OffRendersExactlyAsWithoutDebris) {
  DORO_Sand& plain = Make();  // the defaults: Material "None"
  DORO_Sand& tiny = Make();
  Set(tiny, "Material", kSandDust);
  Set(tiny, "Debris", 0.001f);
  DORO_Sand& none = Make();
  Set(none, "Material", kNone);
  Set(none, "Debris", 1.0f);
  for (int f = 0; f < 6; ++f) {
    const double t = 1.0 + f * kStep;
    harness::Image want = Render(plain, t);
    // Equal frames prove nothing if they are blank or broken: the plain
    // frame is valid, and the figure is there in colour, not around it.
    ASSERT_EQ(harness::PremultipliedProblems(want), "") << "frame " << f;
    EXPECT_EQ(StateChanges(), "") << "frame " << f;
    const harness::Image input = harness::Performer(kW, kH, t);
    EXPECT_GT(harness::MeanAlphaWhere(want, input, true), 0.5) << "frame " << f;
    EXPECT_LT(harness::MeanAlphaWhere(want, input, false), 0.05) << "frame " << f;
    const harness::Rgba mean = harness::Mean(want);
    EXPECT_GT(mean.r + mean.g + mean.b, 0.05) << "frame " << f;
    for (DORO_Sand* fx : {&tiny, &none}) {
      harness::Image got = Render(*fx, t);
      EXPECT_EQ(harness::MaxDifference(got, want), 0.0) << "frame " << f;
      EXPECT_EQ(Pipeline(*fx).LastFrame().output, passes::FrameOutput::kHost);
    }
  }
  // An amount that counts as off must not even create the piece textures, although a material is
  // selected.
  EXPECT_FALSE(Pipeline(tiny).Debris().Resources().PieceStateReady());
}

TEST_F(DebrisFrame, WithoutPiecesTheFinalDrawIsTheEffectOutput) {
  // A performer standing still breaks nothing off.
  DORO_Sand& plain = Make();
  DORO_Sand& debris = Make();
  Set(debris, "Material", kSandDust);
  Set(debris, "Debris", 1.0f);
  for (int f = 0; f < 5; ++f) {
    const double t = 1.0 + f * kStep;
    harness::Image want = Render(plain, t, true);
    harness::Image got = Render(debris, t, true);
    // Without this check the comparison would also pass if debris had stayed off and both
    // instances had taken the same path.
    ASSERT_EQ(Pipeline(debris).LastFrame().output, passes::FrameOutput::kDebris);
    EXPECT_EQ(StateChanges(), "");
    // The picture now passes through the stage's source target and a second draw, so a tolerance
    // of 1 is given where the off case demands equality.
    EXPECT_LE(harness::CountDifferentPixels(got, want, 1), 0) << "frame " << f;
  }
  EXPECT_EQ(LivePieces(debris), 0);
}

TEST_F(DebrisFrame, EveryMaterialGivesValidFramesWithTheHostStateKept) {
  // Frames of the whole effect are costly on a software rasteriser: pieces
  // are thrown off first, then every material draws them for two frames.
  DORO_Sand& fx = Make();
  Set(fx, "Debris", 1.0f);
  Set(fx, "Material", kSandDust);
  double t = 1.0;
  for (int f = 0; f < 6; ++f, t += kStep) Render(fx, t);
  ASSERT_GT(LivePieces(fx), 0) << "the moving performer threw pieces off";
  // Options 1 to 11 are "Auto" and the ten presets. The same instance is kept and time runs on, so
  // pieces born as "Sand Dust" are carried into the other materials instead of being grown anew
  // for each.
  for (int option = 1; option <= 11; ++option) {
    Set(fx, "Material", static_cast<float>(option));
    for (int f = 0; f < 2; ++f, t += kStep) {
      harness::Image out = Render(fx, t);
      ASSERT_EQ(Pipeline(fx).LastFrame().output, passes::FrameOutput::kDebris);
      ASSERT_EQ(harness::PremultipliedProblems(out), "") << "material option " << option;
      ASSERT_EQ(StateChanges(), "") << "material option " << option;
      // The figure is still there under the pieces.
      const harness::Image input = harness::Performer(kW, kH, t);
      EXPECT_GT(harness::MeanAlphaWhere(out, input, true), 0.5) << "material option " << option;
    }
  }
}

TEST_F(DebrisFrame, SwitchingToNoneAndBackResumesThePieces) {
  DORO_Sand& fx = Make();
  Set(fx, "Material", kSandDust);
  Set(fx, "Debris", 1.0f);
  double t = 1.0;
  // Runs at least four frames and then on until a piece is alive. The limit of 30 frames, one
  // second of host time, turns a stage that never spawns into a failure instead of an endless
  // loop.
  for (int f = 0; f < 4 || LivePieces(fx) == 0; ++f, t += kStep) {
    ASSERT_LT(f, 30) << "no piece was born";
    Render(fx, t);
  }
  const DebrisStage& stage = Pipeline(fx).Debris();
  const unsigned frames = stage.Clock().frame;
  const int alive = LivePieces(fx);

  Set(fx, "Material", kNone);
  for (int f = 0; f < 3; ++f, t += kStep) {
    Render(fx, t);
    EXPECT_EQ(Pipeline(fx).LastFrame().output, passes::FrameOutput::kHost);
  }
  // While the material is "None" the stage is paused, not reset: its frame counter stands still
  // and the pieces neither die nor multiply.
  EXPECT_EQ(stage.Clock().frame, frames);
  EXPECT_EQ(LivePieces(fx), alive);

  Set(fx, "Material", kSandDust);
  Render(fx, t);
  EXPECT_EQ(Pipeline(fx).LastFrame().output, passes::FrameOutput::kDebris);
  // One more than before the pause: the three frames in between were not counted, though the host
  // time moved on through them.
  EXPECT_EQ(stage.Clock().frame, frames + 1);
  // Only some survivor is asked for, not the earlier count, since the resumed frame may itself end
  // or add pieces.
  EXPECT_GT(LivePieces(fx), 0);
}

TEST_F(DebrisFrame, ReducedRenderScaleDrawsTheMainPassSmallAndNeedsNoBlit) {
  DORO_Sand& plain = Make();
  DORO_Sand& debris = Make();
  for (DORO_Sand* fx : {&plain, &debris}) Set(*fx, "Render_Scale", 2.0f);  // "75%"
  Set(debris, "Material", kSandDust);
  Set(debris, "Debris", 1.0f);
  for (int f = 0; f < 3; ++f) {
    const double t = 1.0 + f * kStep;
    harness::Image want = Render(plain, t, true);
    // The performer stands still in both renders, so no pieces hide a difference in how the 48 x
    // 27 picture is scaled up to 64 x 36.
    harness::Image got = Render(debris, t, true);
    const passes::FramePlan& r = Pipeline(debris).LastFrame();
    ASSERT_EQ(r.output, passes::FrameOutput::kDebris);
    EXPECT_EQ(r.controls.render.width, 48);
    EXPECT_EQ(r.controls.render.height, 27);
    const RenderTarget* source = Pipeline(debris).Debris().SourceTarget();
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->Width(), 48u);
    EXPECT_EQ(source->Height(), 27u);
    EXPECT_EQ(Pipeline(debris).ScaledOutputHandle(), nullptr) << "no scaled output target";
    // The debris draw scales up the same way the blit does.
    EXPECT_LE(harness::CountDifferentPixels(got, want, 2), 0) << "frame " << f;
  }
}

TEST_F(DebrisFrame, GlReleaseFreesEverythingAndTheNextSetupStartsAfresh) {
  DORO_Sand& fx = Make();
  Set(fx, "Material", kSandDust);
  Set(fx, "Debris", 1.0f);
  // Counted after setup, so the baseline holds whatever Make added, and the first debris frame
  // must add exactly one entry to it.
  const std::size_t entries = PoolEntryCount();
  Render(fx, 1.0);
  EXPECT_EQ(PoolEntryCount(), entries + 1);
  EXPECT_EQ(fx.GLTeardown(), kFFSuccess);
  EXPECT_EQ(PoolEntryCount(), entries);
  EXPECT_FALSE(Pipeline(fx).Debris().Resources().PieceStateReady());
  EXPECT_FALSE(Pipeline(fx).Debris().Resources().AnyProgramReady());
  ASSERT_EQ(fx.GLSetup({0, 0, kW, kH}), kFFSuccess);
  // The material and amount set before the teardown are still in force, so debris runs at once.
  // The still performer breaks nothing off, so a live piece here could only be a leftover of the
  // earlier state.
  harness::Image out = Render(fx, 2.0, true);
  EXPECT_EQ(Pipeline(fx).LastFrame().output, passes::FrameOutput::kDebris);
  EXPECT_EQ(harness::PremultipliedProblems(out), "");
  EXPECT_EQ(LivePieces(fx), 0) << "a fresh set starts with every piece dead";
}

}  // namespace
