// The benchmark's arithmetic: frame-time summaries, the plug-in's timing
// lines read back, which of its windows a size reports, and size lists.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "BenchStats.h"

using namespace harness::bench;

namespace {

TEST(BenchSummary, MeanMedianAndP95) {
  struct Case {
    std::vector<double> samples;
    int count;
    double mean, median, p95;
  };
  std::vector<double> oneToTwenty;
  for (int i = 20; i >= 1; --i) oneToTwenty.push_back(i);  // order must not matter
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {oneToTwenty, 20, 10.5, 10.5, 19.05},  // p95 between the 19th and 20th
      {{4.0}, 1, 4.0, 4.0, 4.0},
      {{1.0, 100.0}, 2, 50.5, 50.5, 95.05},
      {{3.0, nan, 1.0, 2.0}, 3, 2.0, 2.0, 2.9},  // NaN left out, not poisoning
      {{}, 0, 0, 0, 0},
      {{nan}, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const FrameStats s = Summarise(c.samples);
    EXPECT_EQ(s.count, c.count);
    EXPECT_NEAR(s.mean, c.mean, 1e-9);
    EXPECT_NEAR(s.median, c.median, 1e-9);
    EXPECT_NEAR(s.p95, c.p95, 1e-9);
  }
  const FrameStats s = Summarise(oneToTwenty);
  EXPECT_EQ(s.min, 1.0);
  EXPECT_EQ(s.max, 20.0);
}

TEST(BenchPassTimesLine, ReadsThePluginsLine) {
  const auto t = ParsePassTimesLine(
      "passes ms: stab 0.125 fields 12.500 hist 0.000 pre 3.250 state 0.001 main 40.000 "
      "blit 0.000 debris 7.750 bin 0.500\n");
  ASSERT_TRUE(t);
  const PassTimes want = {0.125, 12.5, 0.0, 3.25, 0.001, 40.0, 0.0, 7.75, 0.5};
  for (int k = 0; k < kPassStages; ++k) EXPECT_DOUBLE_EQ((*t)[k], want[k]) << kPassStageLabels[k];
  EXPECT_TRUE(ParsePassTimesLine("passes ms: stab 1.000 fields 1.000 hist 1.000 pre 1.000 state "
                                 "1.000 main 1.000 blit 1.000 debris 1234.567 bin 1.000\r\n"));
}

TEST(BenchPassTimesLine, RefusesEverythingElse) {
  const char* const bad[] = {
      "",
      "passes ms:",
      "Fragment Shader error: 0:1(1): syntax error",
      "bench-frame 3 1.0 2.0",
      // a stage missing, out of order, misspelt or glued to its value
      "passes ms: stab 1.000 fields 1.000 hist 1.000 pre 1.000 state 1.000 main 1.000 blit 1.000",
      "passes ms: fields 1.000 stab 1.000 hist 1.000 pre 1.000 state 1.000 main 1.000 blit 1.000 debris 1.000 bin 1.000",
      "passes ms: stab 1.000 fields 1.000 hist 1.000 pre 1.000 state 1.000 main 1.000 blit 1.000 debri 1.000 bin 1.000",
      "passes ms: stab1.000 fields 1.000 hist 1.000 pre 1.000 state 1.000 main 1.000 blit 1.000 debris 1.000 bin 1.000",
      // values that are no time
      "passes ms: stab nan fields 1.000 hist 1.000 pre 1.000 state 1.000 main 1.000 blit 1.000 debris 1.000 bin 1.000",
      "passes ms: stab -1.000 fields 1.000 hist 1.000 pre 1.000 state 1.000 main 1.000 blit 1.000 debris 1.000 bin 1.000",
      "passes ms: stab 1.000 fields inf hist 1.000 pre 1.000 state 1.000 main 1.000 blit 1.000 debris 1.000 bin 1.000",
      "passes ms: stab 1.0x fields 1.000 hist 1.000 pre 1.000 state 1.000 main 1.000 blit 1.000 debris 1.000 bin 1.000",
      // something after the last stage, or before the line
      "passes ms: stab 1.000 fields 1.000 hist 1.000 pre 1.000 state 1.000 main 1.000 blit 1.000 debris 1.000 bin 1.000 x 2",
      "xpasses ms: stab 1.000 fields 1.000 hist 1.000 pre 1.000 state 1.000 main 1.000 blit 1.000 debris 1.000 bin 1.000",
  };
  for (const char* line : bad) EXPECT_FALSE(ParsePassTimesLine(line)) << line;
}

TEST(BenchWindows, WarmupWindowsAreLeftOutWhenLaterOnesExist) {
  struct Case {
    int windows, warmup;
    int first, count;
    bool includesWarmup;
  };
  const Case cases[] = {
      {0, 2, 0, 0, false},   // no line at all
      {1, 2, 0, 1, true},    // the only window holds the warm-up: used, and said so
      {1, 0, 0, 1, false},
      {2, 2, 1, 1, false},   // frames 31..60 are clear of it
      {3, 0, 0, 3, false},
      {3, 30, 1, 2, false},  // exactly one window of warm-up
      {2, 31, 0, 2, true},   // the warm-up reaches into the second window too
      {4, 45, 2, 2, false},
  };
  for (const Case& c : cases) {
    const WindowChoice w = ChooseWindows(c.windows, c.warmup);
    EXPECT_EQ(w.first, c.first) << c.windows << " windows, warm-up " << c.warmup;
    EXPECT_EQ(w.count, c.count) << c.windows << " windows, warm-up " << c.warmup;
    EXPECT_EQ(w.includesWarmup, c.includesWarmup) << c.windows << " windows, warm-up " << c.warmup;
  }
  const std::vector<PassTimes> windows = {{9, 9, 9, 9, 9, 9, 9, 9}, {1, 2, 3, 4, 5, 6, 7, 8},
                                          {3, 2, 1, 0, 1, 2, 3, 4}};
  const PassTimes mean = MeanPassTimes(windows, ChooseWindows(3, 2));
  const PassTimes want = {2, 2, 2, 2, 3, 4, 5, 6};
  EXPECT_EQ(mean, want);
  EXPECT_EQ(MeanPassTimes(windows, WindowChoice{}), PassTimes{});
}

TEST(BenchWindows, MeasuredFramesFillWholeWindows) {
  struct Case {
    int warmup, frames, want;
  };
  const Case cases[] = {{2, 28, 28}, {2, 1, 28}, {2, 29, 58}, {0, 30, 30}, {0, 31, 60}, {30, 1, 30}, {45, 20, 45}};
  for (const Case& c : cases) {
    EXPECT_EQ(FramesFillingWindows(c.warmup, c.frames), c.want) << c.warmup << " + " << c.frames;
    EXPECT_EQ((c.warmup + c.want) % kPassWindow, 0);
  }
}

}  // namespace
