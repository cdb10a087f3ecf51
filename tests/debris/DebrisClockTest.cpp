// The debris frame seeds: the first 511 debris frames seed their randomness
// as (frame) x 0.61803 + 1, frame counted from 1. From frame 512 on the
// seeds run in cycles of 512 frames, each shifted by its own fraction, so
// that the hash's product with the seed keeps its fraction bits hours into
// a show and no cycle repeats an earlier one.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <set>

#include "debris/DebrisClock.h"

namespace {

float SeedOfFrame(std::uint32_t frame) {
  DebrisClock clock;
  clock.frame = frame - 1;
  return AdvanceDebrisClock(clock, 1.0f / 60.0f);
}

TEST(DebrisClock, TheFirstFramesSeedAsTheirCountAndCyclesShiftFromFrame512) {
  // Frames 1 to 511: the counter times the step, plus one, in float.
  DebrisClock clock;
  for (std::uint32_t frame = 1; frame < 512; ++frame) {
    const float seed = AdvanceDebrisClock(clock, 1.0f / 60.0f);
    ASSERT_EQ(clock.frame, frame);
    ASSERT_EQ(seed, static_cast<float>(frame) * 0.61803f + 1.0f) << "frame " << frame;
  }
  // The boundary and later cycles: the position in the cycle, plus one,
  // plus the cycle's own shift, a step of 0.7548776662466927 modulo 1.
  const struct {
    std::uint32_t frame;
    float seed;
  } rows[] = {
      {511, 511.0f * 0.61803f + 1.0f},
      {512, 0.0f * 0.61803f + 1.0f + 0.75487766f},
      {513, 1.0f * 0.61803f + 1.0f + 0.75487766f},
      {1023, 511.0f * 0.61803f + 1.0f + 0.75487766f},
      {1024, 0.0f * 0.61803f + 1.0f + 0.50975533f},
      {1536, 0.0f * 0.61803f + 1.0f + 0.26463300f},
  };
  for (const auto& r : rows) EXPECT_NEAR(SeedOfFrame(r.frame), r.seed, 2e-6f) << "frame " << r.frame;

  // Hours into a show at 60 frames a second the seeds stay small, and no
  // two cycles start on the same seed.
  std::set<float> starts;
  for (std::uint32_t cycle = 1; cycle < 2000; ++cycle) {
    const float seed = SeedOfFrame(cycle * 512u);
    EXPECT_LT(seed, 512.0f * 0.61803f + 2.0f);
    EXPECT_TRUE(starts.insert(seed).second) << "cycle " << cycle << " starts as an earlier one";
  }
  const float late = SeedOfFrame(60u * 3600u * 5u);  // five hours
  EXPECT_TRUE(std::isfinite(late));
  EXPECT_LT(late, 512.0f * 0.61803f + 2.0f);
}

}  // namespace
