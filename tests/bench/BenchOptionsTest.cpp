// The bench command line, and the hand-over of one size to a child process.

#include <gtest/gtest.h>

#include "BenchCase.h"
#include "BenchOptions.h"

using namespace harness::bench;

namespace {

using Args = std::vector<std::string>;

TEST(BenchOptions, DefaultsFillOneTimingWindowPerSize) {
  BenchOptions o;
  std::string why;
  ASSERT_TRUE(ParseBenchOptions({}, &o, &why)) << why;
  const std::vector<Size> sizes = {{1280, 720}, {1920, 1080}, {3840, 2160}};
  EXPECT_EQ(o.sizes, sizes);
  EXPECT_TRUE(o.passTimes);
  EXPECT_FALSE(o.debris);
  EXPECT_FALSE(o.runCase);
  for (const Size& s : o.sizes) EXPECT_EQ((o.warmup + MeasuredFrames(o, s)) % kPassWindow, 0);

  ASSERT_TRUE(ParseBenchOptions({"--debris"}, &o, &why)) << why;
  const std::vector<Size> debrisSizes = {{1280, 720}, {1920, 1080}};
  EXPECT_EQ(o.sizes, debrisSizes);
  ASSERT_TRUE(ParseBenchOptions({"--sizes", "640x360", "--debris"}, &o, &why)) << why;
  EXPECT_EQ(o.sizes, (std::vector<Size>{Size{640, 360}}));
}

TEST(BenchOptions, FramesAreRoundedOnlyWhenPassTimingIsOn) {
  BenchOptions o;
  std::string why;
  ASSERT_TRUE(ParseBenchOptions({"--frames", "10", "--warmup", "5"}, &o, &why)) << why;
  EXPECT_EQ(MeasuredFrames(o, o.sizes[0]), 25);
  ASSERT_TRUE(ParseBenchOptions({"--frames", "10", "--warmup", "5", "--no-pass-times"}, &o, &why)) << why;
  EXPECT_EQ(MeasuredFrames(o, o.sizes[0]), 10);
  ASSERT_TRUE(ParseBenchOptions({"--warmup", "0", "--frames", "31"}, &o, &why)) << why;
  EXPECT_EQ(MeasuredFrames(o, o.sizes[0]), 60);
}

TEST(BenchOptions, RefusesUnusableCommandLines) {
  const Args bad[] = {
      {"--frames"},           {"--frames", "0"},        {"--frames", "-3"},  {"--frames", "2.5"},
      {"--warmup", "x"},      {"--sizes", "1280"},      {"--sizes"},         {"--case", "64x36,32x18"},
      {"--set", "Mix"},       {"--set", "=1"},          {"--plugin"},        {"--fps", "30"},
      {"--frames", "9999999"},
  };
  for (const Args& args : bad) {
    BenchOptions o;
    std::string why;
    EXPECT_FALSE(ParseBenchOptions(args, &o, &why)) << args[0];
    EXPECT_FALSE(why.empty()) << args[0];
  }
}

TEST(BenchOptions, ACaseCarriesEverythingTheChildNeeds) {
  BenchOptions o;
  std::string why;
  ASSERT_TRUE(ParseBenchOptions({"--plugin", "some/QorSand.so", "--warmup", "3", "--debris", "--no-pass-times",
                                 "--set", "Mix=0.5", "--set", "Material=Sand Dust"},
                                &o, &why))
      << why;
  const Args args = CaseArguments(o, Size{320, 180}, 17);
  BenchOptions child;
  ASSERT_TRUE(ParseBenchOptions(args, &child, &why)) << why;
  EXPECT_TRUE(child.runCase);
  EXPECT_EQ(child.sizes, (std::vector<Size>{Size{320, 180}}));
  EXPECT_EQ(child.frames, 17);
  EXPECT_EQ(child.warmup, 3);
  EXPECT_EQ(child.plugin, "some/QorSand.so");
  EXPECT_TRUE(child.debris);
  EXPECT_FALSE(child.passTimes);
  EXPECT_EQ(child.settings, o.settings);
  // The child does not round again: it runs what it was given.
  EXPECT_EQ(MeasuredFrames(child, child.sizes[0]), 17);
}

TEST(BenchCaseLines, ReadsTheChildsEvents) {
  auto frame = ParseCaseLine("bench-frame 12 345.6789 1.2500\n");
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->kind, CaseEvent::Kind::kFrame);
  EXPECT_EQ(frame->frame, 12);
  EXPECT_DOUBLE_EQ(frame->pluginMs, 345.6789);
  EXPECT_DOUBLE_EQ(frame->referenceMs, 1.25);
  auto warm = ParseCaseLine("bench-warmup 0 900.0 2.0");
  ASSERT_TRUE(warm);
  EXPECT_EQ(warm->kind, CaseEvent::Kind::kWarmup);
  auto renderer = ParseCaseLine("bench-renderer llvmpipe (LLVM 15), OpenGL 4.5\r");
  ASSERT_TRUE(renderer);
  EXPECT_EQ(renderer->kind, CaseEvent::Kind::kRenderer);
  EXPECT_EQ(renderer->text, "llvmpipe (LLVM 15), OpenGL 4.5");
  auto error = ParseCaseLine("bench-error no parameter \"Mixx\"");
  ASSERT_TRUE(error);
  EXPECT_EQ(error->kind, CaseEvent::Kind::kError);
  EXPECT_EQ(error->text, "no parameter \"Mixx\"");
  for (const char* other : {"bench-frame", "bench-frame x 1 2", "bench-frame 1 2", "Fragment Shader error: x",
                            "passes ms: stab 1.000", ""})
    EXPECT_FALSE(ParseCaseLine(other)) << other;
}

}  // namespace
