// Time rules: frame step, smoothing and decay factors, the state clock, the
// beat counter and the past-frame ring.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "passes/FrameTiming.h"

namespace {
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
}

TEST(FrameTiming, FrameStepFromHostTime) {
  passes::FrameClock clock;
  EXPECT_FLOAT_EQ(clock.StoredDt(), passes::kDtDefault);
  struct Step { double now; float dt; };
  const Step steps[] = {
      {10.0, passes::kDtDefault},     // first frame
      {10.02, 0.02f},
      {10.02, passes::kDtDefault},    // time stands still
      {9.0, passes::kDtDefault},      // jumps backwards
      {10.0, passes::kDtMax},         // a one-second pause
      {10.001, passes::kDtMin},       // faster than 240 frames per second
      {kNaN, passes::kDtDefault},     // a broken host time
      {11.0, passes::kDtDefault},     // starts afresh after it
      {11.05, 0.05f},
  };
  for (const auto& s : steps) {
    EXPECT_NEAR(clock.Advance(s.now), s.dt, 1e-6) << s.now;
    EXPECT_NEAR(clock.StoredDt(), s.dt, 1e-6);
  }
  clock.Restart();
  EXPECT_FLOAT_EQ(clock.StoredDt(), 0.05f);  // kept for the passes that use the previous dt
  EXPECT_FLOAT_EQ(clock.Advance(11.06), passes::kDtDefault);
}

TEST(FrameTiming, HostThatNeverSendsTimeStaysAtOneSixtieth) {
  passes::FrameClock clock;
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(clock.Advance(0.0), passes::kDtDefault);
}

TEST(FrameTiming, SmoothingFactors) {
  EXPECT_NEAR(passes::FieldBlendAmin(0.8f, passes::kDtDefault), 0.28f, 1e-5);
  EXPECT_NEAR(passes::FieldBlendAmin(0.8f, 1.0f / 30.0f), 1.0f - 0.72f * 0.72f, 1e-5);
  EXPECT_FLOAT_EQ(passes::FieldBlendAmin(0.0f, passes::kDtDefault), 1.0f);
  EXPECT_FLOAT_EQ(passes::FieldBlendAmin(0.001f, passes::kDtDefault), 1.0f);
  // The stabiliser has no off switch: 0 gives a factor of 1 all the same.
  EXPECT_FLOAT_EQ(passes::SmoothingAmin(0.0f, passes::kDtDefault), 1.0f);
  // Out-of-range strengths never produce NaN.
  EXPECT_FLOAT_EQ(passes::SmoothingAmin(-0.5f, passes::kDtDefault), 1.0f);
  EXPECT_FLOAT_EQ(passes::SmoothingAmin(1e30f, passes::kDtMax), -1.0f);
  EXPECT_FLOAT_EQ(passes::SmoothingAmin(std::numeric_limits<float>::quiet_NaN(), 0.02f), 1.0f);

  EXPECT_NEAR(passes::TrailDecay(0.92f, 1.0f / 30.0f), 0.92f * 0.92f, 1e-5);
  EXPECT_NEAR(passes::TrailDecay(0.9f, passes::kDtDefault), 0.9f, 1e-6);
  EXPECT_NEAR(passes::TrailDecay(5.0f, passes::kDtDefault), 0.999f, 1e-6);
  EXPECT_FLOAT_EQ(passes::TrailDecay(-1.0f, passes::kDtDefault), 0.0f);
  EXPECT_FLOAT_EQ(passes::TrailDecay(std::numeric_limits<float>::quiet_NaN(), 0.02f), 0.0f);
}

TEST(FrameTiming, StateClockRestartsAfterGapsAndBackwardsJumps) {
  passes::StateClock clock;
  struct Step { double now; bool reset; float dt; };
  const Step steps[] = {
      {5.0, true, passes::kDtDefault},   // first frame
      {5.02, false, 0.02f},
      {5.02, false, passes::kDtMin},     // the same time again: 1/240
      {7.02, true, passes::kDtDefault},  // a two-second pause
      {7.5, false, passes::kDtMax},
      {7.4, true, passes::kDtDefault},   // backwards
      {kNaN, true, passes::kDtDefault},
      {8.0, true, passes::kDtDefault},
  };
  for (const auto& s : steps) {
    EXPECT_EQ(clock.Advance(s.now), s.reset) << s.now;
    EXPECT_NEAR(clock.Dt(), s.dt, 1e-6) << s.now;
  }
}

TEST(FrameTiming, BeatCountAcrossAPhaseWrap) {
  passes::BeatCounter beat;
  const float phases[] = {0.9f, 0.95f, 0.02f, 0.1f};
  const float clocks[] = {0.9f, 0.95f, 1.02f, 1.1f};
  for (int i = 0; i < 4; ++i) {
    // Passes before the main pass see the count of the previous frame.
    const float before = beat.ClockAt(phases[i]);
    EXPECT_NEAR(beat.Advance(phases[i]), clocks[i], 1e-6) << i;
    if (i == 2) {
      EXPECT_NEAR(before, clocks[i] - 1.0f, 1e-6);
    }
  }
  EXPECT_FLOAT_EQ(beat.Advance(std::numeric_limits<float>::quiet_NaN()), 1.0f);
}

TEST(FrameTiming, EchoSlotsNewestFirst) {
  struct Case { int count, write; int slots[4]; };
  const Case cases[] = {
      {4, 2, {1, 0, 3, 2}},
      {4, 0, {3, 2, 1, 0}},
      {2, 1, {0, 1, 1, 1}},
      {2, 0, {1, 0, 0, 0}},
      {1, 0, {0, 0, 0, 0}},
      {3, 1, {0, 2, 1, 1}},
  };
  for (const auto& c : cases)
    for (int s = 0; s < 4; ++s)
      EXPECT_EQ(passes::EchoTargetIndex(s, c.count, c.write), c.slots[s])
          << "count " << c.count << " write " << c.write << " slot " << s;
}

TEST(FrameTiming, HistoryCaptureDecision) {
  struct Case { bool recreated; double last, now, interval; bool capture, fresh; };
  const Case cases[] = {
      {false, -1.0, 0.0, 0.1, true, true},   // first frame
      {true, 4.0, 4.01, 0.1, true, true},    // re-created targets
      {false, 4.0, 4.0625, 0.125, false, false},  // within the interval
      {false, 4.0, 4.125, 0.125, true, false},    // interval reached
      {false, 4.0, 3.0, 0.1, true, true},    // backwards
      {false, 4.0, 6.0, 0.1, true, true},    // a pause above 1.5 s
      {false, 4.0, 5.5, 0.1, true, false},   // exactly 1.5 s is not a pause
      {false, 0.0, 0.0, 0.1, false, false},  // a host that never sends time
  };
  for (const auto& c : cases) {
    const auto d = passes::DecideHistoryCapture(c.recreated, c.last, c.now, c.interval);
    EXPECT_EQ(d.capture, c.capture) << c.last << " -> " << c.now;
    EXPECT_EQ(d.fresh, c.fresh) << c.last << " -> " << c.now;
  }
}
