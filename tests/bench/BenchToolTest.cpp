// qsharness bench run as a user runs it, on the real plug-in: a tiny run
// prints its frame table (and the stage table when pass timing is on) with
// figures in them, and a bad setting stops it with a message before any work.

#include <gtest/gtest.h>

#include <sstream>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/BenchStats.h"
#include "os/HostOs.h"

namespace {

struct ToolRun {
  int code = -1;
  std::string output;  // standard output and error together
};

ToolRun RunBench(std::vector<std::string> args) {
  args.insert(args.begin(), {QS_HARNESS_TOOL, "bench", "--plugin", QS_PLUGIN_PATH});
  ToolRun run;
  std::string why;
  EXPECT_TRUE(harness::RunAndCapture(args, &run.output, &run.code, &why, true)) << why;
  return run;
}

// The numbers on the first line that starts with `head` after the line
// holding `title`; empty when there is none.
std::vector<double> Row(const std::string& output, const std::string& title, const std::string& head) {
  std::istringstream lines(output.substr(std::min(output.size(), output.find(title))));
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind(head, 0) != 0) continue;
    std::istringstream words(line.substr(head.size()));
    std::vector<double> numbers;
    std::string word;
    while (words >> word) {
      if (!word.empty() && word.back() == 'x') word.pop_back();  // the ratios
      try {
        numbers.push_back(std::stod(word));
      } catch (...) {
        break;
      }
    }
    return numbers;
  }
  return {};
}

TEST(BenchTool, ATinyRunPrintsItsTables) {
  for (bool passTimes : {true, false}) {
    SCOPED_TRACE(passTimes ? "with pass times" : "without pass times");
    std::vector<std::string> args = {"--sizes", "64x36", "--warmup", "1", "--frames", "4"};
    if (!passTimes) args.push_back("--no-pass-times");
    const ToolRun run = RunBench(args);
    ASSERT_EQ(run.code, 0) << run.output;

    // size, frames, then mean, median and p95 of the plug-in and of the
    // reference, then the two ratios. With pass timing the frames are raised
    // to fill one 30-frame window.
    const std::vector<double> frames = Row(run.output, "Frame time, ms", "64x36 ");
    ASSERT_EQ(frames.size(), 9u) << run.output;
    EXPECT_EQ(frames[0], passTimes ? 29.0 : 4.0);
    for (double v : frames) EXPECT_GT(v, 0.0) << run.output;

    const std::string stageTitle = "GPU time per stage";
    EXPECT_EQ(run.output.find(stageTitle) != std::string::npos, passTimes) << run.output;
    if (!passTimes) continue;
    // The eight stages of the plug-in's line, the binning part of its
    // detail line, the stages' sum and the window count.
    const std::string header =
        "size                stab   fields     hist      pre    state    "
        " main     blit   debris debris_bin      sum  windows";
    EXPECT_NE(run.output.find(header), std::string::npos) << run.output;
    const std::vector<double> stages = Row(run.output, stageTitle, "64x36 ");
    ASSERT_EQ(stages.size(), 11u) << run.output;
    constexpr int kMain = 5;
    EXPECT_GT(stages[kMain], 0.0) << run.output;
    double sum = 0;
    for (int k = 0; k < 8; ++k) sum += stages[k];
    EXPECT_NEAR(stages[9], sum, 0.005) << "the part is left out of the sum";
    EXPECT_EQ(stages[10], 1.0) << "one window";
    EXPECT_NE(run.output.find("debris_bin: a part of the stage"), std::string::npos) << run.output;
  }
}

// Two builds compared: here the plug-in against itself. Both columns hold
// times, and the paired differences are reported for every measured frame.
TEST(BenchTool, AnotherBuildIsTimedFrameByFrameAlongside) {
  const ToolRun run = RunBench({"--sizes", "64x36", "--warmup", "1", "--frames", "4", "--against", QS_PLUGIN_PATH});
  ASSERT_EQ(run.code, 0) << run.output;
  EXPECT_NE(run.output.find(std::string("against:  ") + QS_PLUGIN_PATH), std::string::npos) << run.output;
  const std::vector<double> frames = Row(run.output, "Frame time, ms", "64x36 ");
  ASSERT_EQ(frames.size(), 9u) << run.output;
  EXPECT_EQ(frames[0], 4.0) << "not raised: pass timing is off";
  for (double v : frames) EXPECT_GT(v, 0.0) << run.output;
  // frames, mean, standard error
  const std::vector<double> paired = Row(run.output, "Plug-in minus other build", "64x36 ");
  ASSERT_EQ(paired.size(), 3u) << run.output;
  EXPECT_EQ(paired[0], 4.0);
  EXPECT_GE(paired[2], 0.0);
  EXPECT_EQ(run.output.find("GPU time per stage"), std::string::npos) << run.output;

  const ToolRun missing = RunBench({"--sizes", "64x36", "--frames", "1", "--against", "no/such/QorSand.so"});
  EXPECT_NE(missing.code, 0) << missing.output;
  EXPECT_NE(missing.output.find("--against: cannot load no/such/QorSand.so"), std::string::npos) << missing.output;
}

// Show times: one case per size and time, each labelled with its time and
// measured after as many warm-up frames as the time takes at 60 fps.
TEST(BenchTool, EachShowTimeIsMeasuredInItsOwnWindow) {
  const ToolRun run =
      RunBench({"--sizes", "64x36", "--frames", "4", "--at", "0,0.2", "--no-pass-times"});
  ASSERT_EQ(run.code, 0) << run.output;
  for (const char* head : {"64x36 @0s ", "64x36 @0.2s "}) {
    const std::vector<double> frames = Row(run.output, "Frame time, ms", head);
    ASSERT_EQ(frames.size(), 9u) << head << "\n" << run.output;
    EXPECT_EQ(frames[0], 4.0) << head;
    for (double v : frames) EXPECT_GT(v, 0.0) << head << "\n" << run.output;
  }
  EXPECT_NE(run.output.find("bench 64x36: 16 frames"), std::string::npos)
      << "12 warm-up frames before 0.2 s, and the 4 measured\n" << run.output;
}

// A feature switched on between the warm-up and the measured frames: its
// frames are measured, and the slowest is set against the median.
TEST(BenchTool, ASwitchMidShowReportsTheSlowestFrame) {
  const ToolRun run = RunBench({"--sizes", "64x36", "--frames", "4", "--no-pass-times", "--switch",
                                "Studio_3D=0.8", "--switch", "Motion_Mode=Motion"});
  ASSERT_EQ(run.code, 0) << run.output;
  const std::vector<double> frames = Row(run.output, "Frame time, ms", "64x36 ");
  ASSERT_EQ(frames.size(), 9u) << run.output;
  const std::string line = "after the switch: slowest frame ";
  const std::size_t at = run.output.find(line);
  ASSERT_NE(at, std::string::npos) << run.output;
  const double slowest = std::atof(run.output.c_str() + at + line.size());
  EXPECT_GE(slowest, frames[2]) << "the slowest frame is not below the median\n" << run.output;
  EXPECT_NE(run.output.find("x the median"), std::string::npos) << run.output;

  const ToolRun bad = RunBench({"--sizes", "64x36", "--frames", "2", "--switch", "Studio3D=1"});
  EXPECT_EQ(bad.code, 2) << bad.output;
  EXPECT_NE(bad.output.find("unknown parameter \"Studio3D\""), std::string::npos) << bad.output;
}

// A bad setting fails the run with a message that names it: an unknown
// parameter or a value it cannot take fails the case, a malformed one the
// command line.
TEST(BenchTool, ABadSettingFailsWithAMessage) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  const Case cases[] = {
      {{"--set", "Mixx=1"}, "unknown parameter \"Mixx\""},
      {{"--set", "Mix=loud"}, "Mix=loud: not a number"},
      {{"--set", "Mix"}, "expected Name=Value"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--sizes", "64x36"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ToolRun run = RunBench(args);
    EXPECT_NE(run.code, 0) << run.output;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
  }
}

}  // namespace
