// Main program variants: the sand effect drawn with the variants the frame
// picks and with the general program only must give the same pictures, frame
// by frame, however the switches move; a variant that cannot be built leaves
// the general program drawing.

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <utility>
#include <vector>
#include <memory>
#include <string>

#include "effects/sand/DORO_Sand.h"
#include "framework/FXBase.h"
#include "framework/FrameworkParams.h"
#include "gl/GlContext.h"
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

constexpr double kStep = 1.0 / 30.0;

class MainProgramVariants : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kDemoClockSet);
    std::string why;
    ASSERT_TRUE(host.Open(&why)) << why;
  }
  void TearDown() override {
    for (auto& fx : instances) fx->GLTeardown();
    instances.clear();
    host.Close();
  }

  void MakeHost(int w, int h) { ASSERT_TRUE(host.Resize(w, h)); }

  template <typename Effect = DORO_Sand>
  FXBase& Make(bool variants) {
    instances.push_back(std::make_unique<Effect>());
    FXBase& fx = *instances.back();
    fx.UseProgramVariants(variants);
    EXPECT_EQ(fx.GLSetup({0, 0, static_cast<FFUInt32>(host.Width()),
                          static_cast<FFUInt32>(host.Height())}),
              kFFSuccess);
    return fx;
  }

  static void Set(FXBase& fx, const char* name, float value) { testkit::SetParam(fx, name, value); }

  // One host frame at time t of the moving performer, checked for GL state.
  harness::Image Render(FXBase& fx, double t) {
    harness::Image out = host.Render(fx, t);
    EXPECT_EQ(host.StateChanges(), "");
    EXPECT_EQ(harness::PremultipliedProblems(out, 1), "");
    return out;
  }

  testkit::InProcessHost host;
  std::vector<std::unique_ptr<FXBase>> instances;
};

int DifferingPixels(const harness::Image& a, const harness::Image& b) {
  int n = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x)
      for (int c = 0; c < 4; ++c)
        if (a.At(x, y)[c] != b.At(x, y)[c]) {
          ++n;
          break;
        }
  return n;
}

// One pair of instances walks through every on/off combination of the four
// switches the variants fold (each change makes new variants wanted while
// the general program draws their forms), six frames each, and the inertia
// low-pass's choice folded with them. A frame builds one variant, so the
// first frames of a combination mix variants and the general program.
TEST_F(MainProgramVariants, EverySwitchCombinationDrawsTheGeneralProgramsPictures) {
  MakeHost(64, 36);
  FXBase& general = Make(false);
  FXBase& varied = Make(true);
  struct Switch {
    const char* name;
    float on;
  };
  const Switch switches[] = {
      {"Studio_3D", 0.8f}, {"Volume_3D", 0.6f}, {"Motion_Mode", 1.0f}, {"Inertia", 1.3f}};
  double t = 1.0;
  for (int combo = 0; combo < 16; ++combo) {
    for (int s = 0; s < 4; ++s) {
      const float v = (combo >> s) & 1 ? switches[s].on : 0.0f;
      Set(general, switches[s].name, v);
      Set(varied, switches[s].name, v);
    }
    bool mixed = false;
    for (int f = 0; f < 6; ++f, t += kStep) {
      const harness::Image want = Render(general, t);
      const harness::Image got = Render(varied, t);
      // A variant computes what the general program computes, but the
      // compiler may round it a step apart where a folded constant changes
      // which multiply-adds it fuses: a rare pixel may land 1/255 apart
      // (one of 2304 here, once in the 96 frames), never more.
      EXPECT_LE(harness::MaxDifference(got, want), 1.0 / 255.0 + 1e-6)
          << "combination " << combo << " frame " << f;
      EXPECT_LE(DifferingPixels(got, want), 2) << "combination " << combo << " frame " << f;
      EXPECT_FALSE(general.MainProgramIsVariant());
      mixed |= !varied.MainProgramIsVariant();
    }
    // By the sixth frame every form's variant is built (the software
    // rasteriser builds at once): the comparison covered variants, and,
    // in the frames before, the general program standing in for them.
    EXPECT_TRUE(varied.MainProgramIsVariant()) << "combination " << combo;
    EXPECT_TRUE(mixed || combo == 0) << "combination " << combo;
  }
}

// Above four million pixels the wrapper reads the once-per-frame inertia
// field instead of low-passing in the shader, and the variant folds that
// choice the other way round.
TEST_F(MainProgramVariants, TheInertiaFieldReadAtLargeSizesDrawsTheSamePictures) {
  MakeHost(2080, 2016);
  FXBase& general = Make(false);
  FXBase& varied = Make(true);
  for (FXBase* fx : {&general, &varied}) Set(*fx, "Render_Scale", 1.0f);  // "Full"
  for (int f = 0; f < 3; ++f) {
    const double t = 1.0 + f * kStep;
    const harness::Image want = Render(general, t);
    const harness::Image got = Render(varied, t);
    EXPECT_EQ(harness::MaxDifference(got, want), 0.0) << "frame " << f;
  }
  EXPECT_TRUE(varied.MainProgramIsVariant());
}

const passes::FramePipeline& Pipeline(FXBase& fx) {
  return *static_cast<const passes::FramePipeline*>(fx.Pipeline());
}

// Tiles the last frame's test left unmarked (not busy, and still), and
// those it found clear (left undrawn).
struct Unmarked {
  int quiet = 0;
  int still = 0;
  int clear = 0;
};
Unmarked UnmarkedTiles(const passes::FramePipeline& pipe) {
  const RenderTarget& flags = pipe.Quiet().Flags();
  std::vector<unsigned char> texels(flags.Width() * flags.Height() * 4);
  GLint read = 0;
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, flags.FramebufferName());
  glReadPixels(0, 0, GLsizei(flags.Width()), GLsizei(flags.Height()), GL_RGBA, GL_UNSIGNED_BYTE,
               texels.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(read));
  Unmarked u;
  for (std::size_t i = 0; i < texels.size(); i += 4) {
    u.quiet += texels[i] == 0;
    u.still += texels[i + 1] == 0;
    u.clear += texels[i + 2] != 0;
  }
  return u;
}

struct Look {
  const char* label;
  std::vector<std::pair<const char*, float>> params;
  bool someQuiet;  // the picture has tiles no grain reaches
  bool someStill;  // and tiles the inertia step moves nowhere
  bool someClear;  // and tiles left undrawn, transparent
  int width = 384, height = 216;
};

// The sand effect's main pass drawn in its forms (the quiet form where its
// tile test finds that no grain can land, the still form where the inertia
// step moves no pixel, both, or the full form) must give the pictures of
// one draw of the full form, frame by frame, whatever the parameters. An instance without variants never splits: it is the
// reference. Each look runs over a whole 2-second loop (the grains leave
// the body, fly and fade), a frame every 0.1 s, with the performer moving.
TEST_F(MainProgramVariants, QuietTilesDrawTheFullFormsPictures) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Look looks[] = {
      {"defaults", {}, true, true, true},
      {"strong wind to the left, rough",
       {{"Wind", 0.6f}, {"Direction", 180.0f}, {"Turbulence", 1.0f}},
       true,
       true,
       true},
      {"coarse grains, diagonal wind", {{"Grain", 8.0f}, {"Direction", 225.0f}}, true, true, true},
      // The studio light's rim and shadow fall beside the body: only tiles
      // the field's height keeps them from are clear.
      {"strong inertia and studio light",
       {{"Inertia", 2.0f}, {"Studio_3D", 0.7f}},
       true,
       true,
       true},
      // The tube at its widest, its shadows reaching furthest, in a picture
      // large enough that they reach past a tile's neighbours.
      {"full studio light, large picture", {{"Studio_3D", 1.0f}}, true, true, true, 960, 540},
      {"motion reveal", {{"Motion_Mode", 1.0f}}, true, true, true},
      {"half mixed, edges unsmoothed", {{"Mix", 0.5f}, {"Edge_Smooth", 0.0f}}, true, true, true},
      {"no inertia", {{"Inertia", 0.0f}}, true, false, true},
      // Large enough that the inertia step reaches past the alpha
      // coverage's blocks: a tile test that left the reach out would leave
      // tiles undrawn or quiet that the step moves the body into.
      {"strong inertia, large picture", {{"Inertia", 2.0f}}, true, true, true, 960, 540},
      {"half the render size", {{"Render_Scale", 3.0f}}, true, true, true},
      {"a gale, blowing the grains off the picture", {{"Wind", 3.0f}}, true, true, true},
      {"a wind that is not a number", {{"Wind", float(nan)}}, false, true, false},
      // The debris stage reads the split picture instead of its own target.
      {"sand dust debris", {{"Material", 10.0f}, {"Debris", 1.0f}}, true, true, true},
      {"gas fire debris at half the render size",
       {{"Material", 7.0f}, {"Debris", 1.0f}, {"Render_Scale", 3.0f}},
       true,
       true,
       true},
  };
  for (const Look& look : looks) {
    SCOPED_TRACE(look.label);
    MakeHost(look.width, look.height);
    FXBase& reference = Make(false);
    FXBase& split = Make(true);
    for (FXBase* fx : {&reference, &split}) {
      testkit::SetParam(*fx, "Loop_Time", 2.0f);
      for (const auto& [name, value] : look.params) testkit::SetParam(*fx, name, value);
    }
    int splitFrames = 0;
    Unmarked unmarked;
    for (int f = 0; f < 24; ++f) {
      const double t = 1.0 + 0.1 * f;
      // The split instance draws first: the instances share the pool's
      // render-size targets, and the reference must not leave its picture
      // in one the split frame should not read.
      const harness::Image got = Render(split, t);
      const harness::Image want = Render(reference, t);
      EXPECT_EQ(harness::MaxDifference(got, want), 0.0) << "frame " << f;
      EXPECT_FALSE(Pipeline(reference).LastFrame().QuietTiles());
      if (!Pipeline(split).LastFrame().QuietTiles()) continue;
      ++splitFrames;
      const Unmarked u = UnmarkedTiles(Pipeline(split));
      unmarked.quiet += u.quiet;
      unmarked.still += u.still;
      unmarked.clear += u.clear;
    }
    // The forms are built by the second frame (the software rasteriser
    // builds at once), so nearly every frame was split.
    EXPECT_GE(splitFrames, 20);
    EXPECT_EQ(unmarked.quiet > 0, look.someQuiet) << unmarked.quiet;
    EXPECT_EQ(unmarked.still > 0, look.someStill) << unmarked.still;
    EXPECT_EQ(unmarked.clear > 0, look.someClear) << unmarked.clear;
    for (auto& fx : instances) fx->GLTeardown();
    instances.clear();
  }
}

// Sand that notes whether a program was built (the program cache grew)
// between its fields being ready and any main draw of a frame.
class WatchedSand : public DORO_Sand {
 public:
  void OnFieldsReady() override {
    DORO_Sand::OnFieldsReady();
    atFields_ = ProgramCache::EntryCount();
    builtWhileDrawing = false;
  }
  void OnBeforeMainDraw() override {
    DORO_Sand::OnBeforeMainDraw();
    builtWhileDrawing |= ProgramCache::EntryCount() != atFields_;
  }
  bool builtWhileDrawing = false;

 private:
  std::size_t atFields_ = 0;
};

// The forms of the split main pass are built by the frames' plans, one a
// frame, and never while a frame draws: the frames split from the first on,
// each form drawing with the general program until its variant is built.
TEST_F(MainProgramVariants, TheFormsAreBuiltBeforeTheFramesDraw) {
  MakeHost(192, 108);
  auto& sand = static_cast<WatchedSand&>(Make<WatchedSand>(true));
  Set(sand, "Inertia", 1.0f);  // the still form too
  for (int f = 0; f < 8; ++f) {
    Render(sand, 1.0 + f * kStep);
    EXPECT_TRUE(Pipeline(sand).LastFrame().QuietTiles()) << "frame " << f;
    EXPECT_FALSE(sand.builtWhileDrawing) << "frame " << f;
  }
}

// A host may leave the depth test on: its framebuffer has no depth buffer,
// so every fragment drawn there passes. The split passes draw into targets
// of their own with a depth and stencil buffer, which must not see it; and
// the split main pass, whose copy to the host a blit would make without
// the test, copies by drawing instead.
TEST_F(MainProgramVariants, AHostsDepthTestChangesNoSplitPicture) {
  MakeHost(192, 108);
  FXBase& reference = Make(false);
  FXBase& split = Make(true);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_NEVER);
  int splitFrames = 0;
  for (int f = 0; f < 8; ++f) {
    const double t = 1.0 + 0.1 * f;
    const harness::Image want = Render(reference, t);
    const harness::Image got = Render(split, t);
    EXPECT_EQ(harness::MaxDifference(got, want), 0.0) << "frame " << f;
    EXPECT_GT(harness::MaxDifference(got, harness::Image(got.width, got.height)), 0.1)
        << "frame " << f;
    splitFrames += Pipeline(split).LastFrame().QuietTiles();
  }
  EXPECT_GE(splitFrames, 6);
  glDepthFunc(GL_LESS);
  glDisable(GL_DEPTH_TEST);
}

// A variant whose text does not compile (here a parameter's name the effect
// also gives a local variable, which the fold turns into a number) is given
// up for good; the general program draws on, and every picture is as without
// variants.
class LocalNameEffect : public FXBase {
 public:
  LocalNameEffect() {
    AppendParam(ffglqs::ParamRange::Create("Gain", 1.0f, {0.0f, 2.0f}));
    FoldWhenZero("Gain");
    SetupEffect(
        "// a plain copy, without generic inertia\n"
        "void main() { float Gain = 0.5; fragColor = texture( inputTexture, i_uv ) * Gain; }\n",
        0, 0, fxparam::kSubjectAlpha);
  }
};

TEST_F(MainProgramVariants, AVariantThatFailsToBuildLeavesTheGeneralProgramDrawing) {
  MakeHost(64, 36);
  FXBase& general = Make<LocalNameEffect>(false);
  FXBase& breaking = Make<LocalNameEffect>(true);
  for (FXBase* fx : {&general, &breaking}) Set(*fx, "Gain", 0.0f);
  ::testing::internal::CaptureStdout();
  harness::Image last;
  for (int f = 0; f < 4; ++f) {
    const double t = 1.0 + f * kStep;
    const harness::Image want = Render(general, t);
    last = Render(breaking, t);
    EXPECT_EQ(harness::MaxDifference(last, want), 0.0) << "frame " << f;
  }
  const std::string printed = ::testing::internal::GetCapturedStdout();
  EXPECT_FALSE(breaking.MainProgramIsVariant());
  // Reported once, as the host's log and the driver's debug output see it;
  // no GL error beyond the compiler's message.
  EXPECT_NE(printed.find("Fragment Shader error: "), std::string::npos) << printed;
  const std::vector<std::string> messages = host.Context().TakeErrors();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("syntax error"), std::string::npos) << messages[0];
  // The local variable, not the parameter, scales the picture: it is drawn.
  EXPECT_GT(harness::MaxDifference(last, harness::Image(64, 36)), 0.1);
}

}  // namespace
