// The sand look on small frames: when the picture passes untouched, which
// side the subject erodes from, where grains may appear and how they move,
// and the loop clock.
#include <cmath>
#include <limits>

#include "SandRig.h"

namespace {

using harness::Image;
using harness::Rect;
using sandtest::Block;
using sandtest::kHeight;
using sandtest::kWidth;
using sandtest::Region;

constexpr double kStep = 1.0 / 255.0;
constexpr float kManual = 1.0f;

double MaxAlpha(const Image& img, Rect region = {}) {
  if (region.width == 0) region = {0, 0, img.width, img.height};
  double m = 0;
  for (int y = region.y; y < region.y + region.height; ++y)
    for (int x = region.x; x < region.x + region.width; ++x) m = std::fmax(m, img.At(x, y)[3] / 255.0);
  return m;
}

// The subject block used where geometry matters: 0.7 of the picture high.
Image TestBlock() { return Block(0.25, 0.15, 0.75, 0.85); }

class SandLook : public sandtest::SandHost {};

TEST_F(SandLook, PicturePassesUntouched) {
  const Image picture = harness::Performer(kWidth, kHeight, 0.0, harness::PerformerMotion::Still());
  Input(picture);
  struct Case {
    const char* what;
    float mode, progress, mix;
  };
  // Manual at 0 releases nothing; Mix 0 shows the input whatever the dissolve.
  const Case cases[] = {
      {"manual progress 0", kManual, 0.0f, 1.0f},
      {"mix 0 in the loop", 0.0f, 0.0f, 0.0f},
      {"mix 0 at manual progress 0.7", kManual, 0.7f, 0.0f},
  };
  for (const Case& c : cases) {
    Set({{"Mode", c.mode}, {"Progress", c.progress}, {"Mix", c.mix}});
    const Image out = Settled(2.3);
    EXPECT_LE(harness::MaxDifference(out, picture), 2 * kStep) << c.what;
  }
}

TEST_F(SandLook, FullProgressLeavesNoSolidPart) {
  Input(harness::Performer(kWidth, kHeight, 0.0, harness::PerformerMotion::Still()));
  Set({{"Mode", kManual}, {"Progress", 0.0f}});
  const double whole = harness::Coverage(Settled());
  ASSERT_GT(whole, 0.04);

  Set("Progress", 1.0f);
  // What is left are grains that left the body within the last three seconds.
  EXPECT_LT(harness::Coverage(Settled()), 0.25 * whole);
  Set("Density", 0.0f);
  EXPECT_LE(MaxAlpha(Settled()), kStep);
}

// Halfway through, the downwind part of the block is gone and the upwind part
// is whole. With Spread 0 a point is solid at progress 0.5 when it lies more
// than about 0.3 picture heights from the downwind edge.
TEST_F(SandLook, ErodesFromTheDownwindEdge) {
  Input(TestBlock());
  Set({{"Mode", kManual}, {"Progress", 0.5f}, {"Spread", 0.0f}, {"Density", 0.0f}});
  struct Case {
    float direction;
    Rect gone, whole;
  };
  const Case cases[] = {
      {90.0f, Region(0.30, 0.62, 0.70, 0.82), Region(0.30, 0.18, 0.70, 0.50)},   // from the top
      {270.0f, Region(0.30, 0.18, 0.70, 0.38), Region(0.30, 0.50, 0.70, 0.82)},  // from the bottom
      {0.0f, Region(0.63, 0.20, 0.73, 0.80), Region(0.28, 0.20, 0.55, 0.80)},    // from the right
      {180.0f, Region(0.27, 0.20, 0.37, 0.80), Region(0.45, 0.20, 0.72, 0.80)},  // from the left
  };
  for (const Case& c : cases) {
    Set("Direction", c.direction);
    const Image out = Settled();
    EXPECT_LT(harness::Mean(out, c.gone).a, 0.02) << "direction " << c.direction;
    EXPECT_GT(harness::Mean(out, c.whole).a, 0.98) << "direction " << c.direction;
  }
}

TEST_F(SandLook, TransparentInputGivesTransparentResult) {
  Input(harness::SolidColor(kWidth, kHeight, 0, 0, 0, 0));
  // Nothing to settle: an empty subject is empty from the first frame.
  Set("Density", 1.0f);
  for (float progress : {0.0f, 0.5f, 1.0f}) {
    Set({{"Mode", kManual}, {"Progress", progress}});
    EXPECT_LE(MaxAlpha(Frame(1.0 + progress)), 0.0) << "progress " << progress;
  }
  Set("Mode", 0.0f);
  EXPECT_LE(MaxAlpha(Frame(4.2)), 0.0) << "in the loop";
}

// The top band of the block is released at progress 0.5 (Direction 90); with
// a short loop its grains are under a second old and fully visible.
TEST_F(SandLook, GrainsAppearOnlyWithDensity) {
  Input(TestBlock());
  Set({{"Mode", kManual}, {"Progress", 0.5f}, {"Spread", 0.0f}, {"Direction", 90.0f},
       {"Loop_Time", 2.0f}});
  const Rect released = Region(0.30, 0.64, 0.70, 0.82);
  Set("Density", 1.0f);
  EXPECT_GT(harness::Coverage(Settled(), 0.5, released), 0.3);
  Set("Density", 0.0f);
  EXPECT_LE(MaxAlpha(Settled(), released), 0.0);
}

// Without wind the grain grid stands still: between two progress values the
// grains of an area released in both are the same pixels in the same colour.
// With wind the grid travels and the grains land elsewhere.
TEST_F(SandLook, WindlessGrainsStayOnAFixedGrid) {
  Input(TestBlock());
  Set({{"Mode", kManual}, {"Spread", 0.0f}, {"Direction", 90.0f}, {"Loop_Time", 2.0f},
       {"Density", 1.0f}, {"Turbulence", 0.0f}});
  const Rect released = Region(0.30, 0.66, 0.70, 0.82);
  const int pixels = released.width * released.height;

  auto pair = [&](float wind) {
    Set({{"Wind", wind}, {"Progress", 0.45f}});
    Image a = Settled();
    Set("Progress", 0.5f);
    Image b = Settled();
    // Crop both to the released band.
    Image ca(released.width, released.height), cb(released.width, released.height);
    for (int y = 0; y < released.height; ++y)
      for (int x = 0; x < released.width; ++x)
        for (int k = 0; k < 4; ++k) {
          ca.At(x, y)[k] = a.At(released.x + x, released.y + y)[k];
          cb.At(x, y)[k] = b.At(released.x + x, released.y + y)[k];
        }
    // The band holds grains at both progress values.
    EXPECT_GT(harness::Coverage(ca), 0.3);
    EXPECT_GT(harness::Coverage(cb), 0.3);
    return harness::CountDifferentPixels(ca, cb, 1);
  };
  EXPECT_EQ(pair(0.0f), 0);
  EXPECT_GT(pair(1.0f), pixels / 10);
}

// On the plug-in clock the dissolve restarts every Loop_Time seconds: the
// same point of two loops looks the same, and just after the wrap the
// picture is whole again.
TEST_F(SandLook, AutoLoopRestartsEveryLoopTime) {
  const Image block = TestBlock();
  Input(block);
  Set({{"Mode", 0.0f}, {"Loop_Time", 2.0f}});
  const Image early = Settled(10.5);
  const Image nextLoop = Settled(12.5);
  EXPECT_LE(harness::MaxDifference(early, nextLoop), kStep);

  const Rect body = Region(0.25, 0.15, 0.75, 0.85);
  EXPECT_LT(harness::Mean(Settled(13.95), body).a, 0.3);
  EXPECT_LE(harness::MaxDifference(Frame(14.05), block), 2 * kStep);
}

// Whatever a host sends, a frame completes with valid premultiplied colour.
TEST_F(SandLook, HostileValuesStillGiveValidFrames) {
  const Image picture = harness::Performer(kWidth, kHeight, 0.0, harness::PerformerMotion::Still());
  Input(picture);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    float value, restore;
  };
  const Case cases[] = {
      {"Mode", nan, 0.0f},          {"Progress", nan, 0.0f},      {"Progress", -4.0f, 0.0f},
      {"Loop_Time", 0.0f, 5.0f},    {"Loop_Time", nan, 5.0f},     {"Loop_Time", -inf, 5.0f},
      {"Direction", nan, 88.0f},    {"Direction", 1e9f, 88.0f},   {"Grain", 0.0f, 3.2f},
      {"Grain", inf, 3.2f},         {"Density", -3.0f, 0.95f},    {"Wind", 1e30f, 0.15f},
      {"Wind", nan, 0.15f},         {"Turbulence", 1e20f, 0.5f},  {"Spread", nan, 0.35f},
      {"Spread", 1e30f, 0.35f},     {"Volume_3D", 50.0f, 0.0f},   {"Mix", nan, 1.0f},
      {"Mix", 7.0f, 1.0f},          {"Mix", -7.0f, 1.0f},
  };
  double t = 3.0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + "=" + std::to_string(c.value));
    Set(c.name, c.value);
    Frame(t += 0.3);  // checks status, GL errors and premultiplied validity
    Set(c.name, c.restore);
  }
  // Nothing of them lingers: at manual progress 0 the picture passes untouched.
  Set({{"Mode", kManual}, {"Progress", 0.0f}});
  EXPECT_LE(harness::MaxDifference(Settled(t + 1.0), picture), 2 * kStep);
}

}  // namespace
