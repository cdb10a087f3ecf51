// The benchmark's arithmetic: frame-time summaries, the plug-in's timing
// lines read back, which of its windows a size reports, and size lists.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "bench/BenchStats.h"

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

TEST(BenchPaired, MeanDifferenceAndItsStandardError) {
  struct Case {
    std::vector<double> a, b;
    int count;
    double mean, standardError;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      // A shared drift cancels: differences 1, 1, 1.
      {{10.0, 20.0, 30.0}, {9.0, 19.0, 29.0}, 3, 1.0, 0.0},
      // Differences 1 and 3: sample deviation sqrt(2), over sqrt(2).
      {{5.0, 7.0}, {4.0, 4.0}, 2, 2.0, 1.0},
      {{2.0, nan, 4.0}, {1.0, 1.0, nan}, 1, 1.0, 0.0},  // a pair with a NaN is left out
      {{1.0, 2.0, 3.0}, {0.5}, 1, 0.5, 0.0},            // only whole pairs
      {{}, {}, 0, 0.0, 0.0},
  };
  for (const Case& c : cases) {
    const PairedDifference d = Paired(c.a, c.b);
    EXPECT_EQ(d.count, c.count);
    EXPECT_NEAR(d.mean, c.mean, 1e-12);
    EXPECT_NEAR(d.standardError, c.standardError, 1e-12);
  }
}

TEST(BenchPassTimesLine, ReadsTheStagesTheLineNames) {
  struct Case {
    const char* line;
    PassTimes want;
  };
  const Case cases[] = {
      {"passes ms: stab 0.125 fields 12.500 hist 0.000 pre 3.250 state 0.001 main 40.000 "
       "blit 0.000 debris 7.750\n",
       {{"stab", "fields", "hist", "pre", "state", "main", "blit", "debris"},
        {0.125, 12.5, 0.0, 3.25, 0.001, 40.0, 0.0, 7.75}}},
      // whatever stages the plug-in has, in its order
      {"passes ms: debris 1234.567 main 1.000\r\n", {{"debris", "main"}, {1234.567, 1.0}}},
      {"passes ms: field_2 0.500", {{"field_2"}, {0.5}}},
      {"passes ms:  main 2.000  ", {{"main"}, {2.0}}},
  };
  for (const Case& c : cases) {
    const auto t = ParsePassTimesLine(c.line);
    ASSERT_TRUE(t) << c.line;
    EXPECT_EQ(t->labels, c.want.labels) << c.line;
    ASSERT_EQ(t->ms.size(), c.want.ms.size()) << c.line;
    for (std::size_t k = 0; k < t->ms.size(); ++k) EXPECT_DOUBLE_EQ(t->ms[k], c.want.ms[k]) << c.line;
  }
}

TEST(BenchPassTimesLine, RefusesEverythingElse) {
  const char* const bad[] = {
      "",
      "passes ms:",
      "passes ms:   \n",
      "Fragment Shader error: 0:1(1): syntax error",
      "bench-frame 3 1.0 2.0",
      // a label without a time, a time without a label, a label glued to its
      // value or to the colon, a label that is no lower-case word, a repeat
      "passes ms: stab 1.000 fields",
      "passes ms: 1.000 stab 1.000",
      "passes ms: stab1.000 fields 1.000",
      "passes ms:stab 1.000",
      "passes ms: Stab 1.000",
      "passes ms: 2d 1.000",
      "passes ms: st-ab 1.000",
      "passes ms: stab 1.000 main 2.000 stab 3.000",
      // values that are no time
      "passes ms: stab nan fields 1.000",
      "passes ms: stab -1.000 fields 1.000",
      "passes ms: stab 1.000 fields inf",
      "passes ms: stab 1.0x fields 1.000",
      // something before the line
      "xpasses ms: stab 1.000 fields 1.000",
  };
  for (const char* line : bad) EXPECT_FALSE(ParsePassTimesLine(line)) << line;
}

// The detail line has its own heading and the same grammar; its parts join
// the window printed before it and stay out of the stages' sum.
TEST(BenchPassTimesLine, TheDetailLineAddsPartsToItsWindow) {
  const auto detail = ParsePassDetailLine("pass detail ms: debris_bin 2.500\r\n");
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->labels, std::vector<std::string>{"debris_bin"});
  EXPECT_EQ(detail->ms, std::vector<double>{2.5});
  // Neither reader takes the other's line, nor a detail line that is no
  // such line.
  for (const char* bad : {"pass detail ms: debris_bin 2.500", "pass detail ms:"})
    EXPECT_FALSE(ParsePassTimesLine(bad)) << bad;
  for (const char* bad : {"passes ms: stab 1.000", "pass detail ms:", "pass detail ms: debris_bin",
                          "pass detail ms: debris_bin -1.000", "pass detail ms: debris_bin 1.0 debris_bin 2.0"})
    EXPECT_FALSE(ParsePassDetailLine(bad)) << bad;

  PassTimes window = *ParsePassTimesLine("passes ms: stab 1.000 main 4.000 debris 3.000");
  const PassTimes plain = window;
  EXPECT_DOUBLE_EQ(StageSum(window), 8.0);
  ASSERT_TRUE(AddPassDetail(&window, *detail));
  EXPECT_EQ(window.labels, (std::vector<std::string>{"stab", "main", "debris", "debris_bin"}));
  EXPECT_EQ(window.ms, (std::vector<double>{1.0, 4.0, 3.0, 2.5}));
  EXPECT_EQ(window.parts, 1u);
  EXPECT_DOUBLE_EQ(StageSum(window), 8.0) << "the part is in debris already";
  EXPECT_FALSE(AddPassDetail(&window, *detail)) << "a part it has";
  EXPECT_EQ(window.labels.size(), 4u);
  // Windows are averaged only with windows of the same columns.
  EXPECT_EQ(MeanPassTimes({window, plain, window}, ChooseWindows(3, 0)), window);
  EXPECT_EQ(MeanPassTimes({plain, window}, ChooseWindows(2, 0)), plain);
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
}

TEST(BenchWindows, TheMeanTakesTheChosenWindowsWithTheFirstOnesStages) {
  const std::vector<std::string> stages = {"stab", "main", "debris"};
  const std::vector<PassTimes> windows = {
      {stages, {9, 9, 9}}, {stages, {1, 2, 3}}, {{"stab", "main"}, {50, 50}}, {stages, {3, 2, 1}}};
  const PassTimes mean = MeanPassTimes(windows, ChooseWindows(4, 2));  // windows 1..3
  EXPECT_EQ(mean, (PassTimes{stages, {2, 2, 2}}));
  EXPECT_EQ(MeanPassTimes(windows, ChooseWindows(1, 0)), windows[0]);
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
