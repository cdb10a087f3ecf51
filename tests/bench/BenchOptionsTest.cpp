// The bench command line, and the hand-over of one size to a child process.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "bench/BenchCase.h"
#include "bench/BenchOptions.h"

using namespace harness::bench;

namespace {

using Args = std::vector<std::string>;

// Parses a command line that is meant to be accepted.
bool Parse(const Args& args, BenchOptions* o, std::string* why) { return ParseBenchOptions(args, o, why) == -1; }

// Parses several command lines into the same BenchOptions one after another. The checks hold only
// because each parse starts from the defaults again: the sizes of one call must not be added to
// those of the next.
TEST(BenchOptions, DefaultsFillOneTimingWindowPerSize) {
  BenchOptions o;
  std::string why;
  ASSERT_TRUE(Parse({}, &o, &why)) << why;
  const std::vector<Size> sizes = {{1280, 720}, {1920, 1080}, {3840, 2160}};
  EXPECT_EQ(o.sizes, sizes);
  EXPECT_TRUE(o.passTimes);
  EXPECT_FALSE(o.debris);
  EXPECT_FALSE(o.pad);
  EXPECT_FALSE(o.runCase);
  // Pass times are printed once per kPassWindow frames, so warm-up and measured frames together
  // have to end on a window boundary, or the last frames would never be reported.
  for (const Size& s : o.sizes) EXPECT_EQ((o.warmup + MeasuredFrames(o, s)) % kPassWindow, 0);

  // With debris on, the default list loses 3840x2160. Sizes the user names are kept as given, and
  // --sizes stands before --debris below to show that the order of the two does not matter.
  ASSERT_TRUE(Parse({"--debris"}, &o, &why)) << why;
  const std::vector<Size> debrisSizes = {{1280, 720}, {1920, 1080}};
  EXPECT_EQ(o.sizes, debrisSizes);
  ASSERT_TRUE(Parse({"--sizes", "640x360", "--debris"}, &o, &why)) << why;
  EXPECT_EQ(o.sizes, (std::vector<Size>{Size{640, 360}}));
  // One size syntax: a list, or --size repeated, in the order given.
  ASSERT_TRUE(Parse({"--size", "64x36,32x18", "--size=16X9"}, &o, &why)) << why;
  // The list and the repeated option add up to one sequence. The last item also covers the joined
  // --size=value form and a capital X.
  EXPECT_EQ(o.sizes, (std::vector<Size>{{64, 36}, {32, 18}, {16, 9}}));
}

// Rounding raises the sum of warm-up and measured frames to the next multiple of kPassWindow, then
// takes the warm-up off again.
TEST(BenchOptions, FramesAreRoundedOnlyWhenPassTimingIsOn) {
  BenchOptions o;
  std::string why;
  ASSERT_TRUE(Parse({"--frames", "10", "--warmup", "5"}, &o, &why)) << why;
  // 5 + 10 = 15 goes up to one window of 30, which leaves 25 to measure.
  EXPECT_EQ(MeasuredFrames(o, o.sizes[0]), 25);
  ASSERT_TRUE(Parse({"--frames", "10", "--warmup", "5", "--no-pass-times"}, &o, &why)) << why;
  EXPECT_EQ(MeasuredFrames(o, o.sizes[0]), 10);
  ASSERT_TRUE(Parse({"--warmup", "0", "--frames", "31"}, &o, &why)) << why;
  // With no warm-up, 31 frames are one too many for a single window, so two are filled: 60.
  EXPECT_EQ(MeasuredFrames(o, o.sizes[0]), 60);
}

// A window later in a show: the frames up to its show time are warm-up,
// never fewer than --warmup asks.
TEST(BenchOptions, AShowTimeMakesTheFramesBeforeItWarmUp) {
  BenchOptions o;
  std::string why;
  ASSERT_TRUE(Parse({"--at", "0.5,4,20", "--warmup", "3"}, &o, &why)) << why;
  ASSERT_EQ(o.at, (std::vector<double>{0.5, 4.0, 20.0}));
  // Show time counts at 60 frames a second: 0.5 s is 30 frames, more than the 3 asked for. At 0 s
  // the product is 0, so --warmup's 3 stands.
  EXPECT_EQ(WarmupAt(o, 0.5), 30);
  EXPECT_EQ(WarmupAt(o, 4.0), 240);
  EXPECT_EQ(WarmupAt(o, 20.0), 1200);
  EXPECT_EQ(WarmupAt(o, 0.0), 3);
  EXPECT_EQ(WarmupAt(o, -1.0), 3) << "no show time: the start";
}

// ParseBenchOptions returns -1 to go on, 2 for a refused command line and 0 after --help; its
// string receives the error in one case and the help text in the other.
TEST(BenchOptions, RefusesUnusableCommandLinesNamingTheOption) {
  struct Case {
    Args args;
    const char* named;  // the message names this
  };
  // Each row needs at least one argument, since the failure messages read args[0]. Rows with
  // --sizes look for "--size", which matches either spelling in the message.
  const Case bad[] = {
      {{"--frames"}, "--frames"},           {{"--frames", "0"}, "--frames"},
      {{"--frames", "-3"}, "--frames"},     {{"--frames", "2.5"}, "--frames"},
      {{"--warmup", "x"}, "--warmup"},      {{"--sizes", "1280"}, "--size"},
      {{"--sizes"}, "--size"},              {{"--case", "64x36", "--case", "32x18"}, "--case"},
      {{"--set", "Mix"}, "--set"},          {{"--set", "=1"}, "--set"},
      {{"--plugin"}, "--plugin"},           {{"--fps", "30"}, "--fps"},
      {{"--frames", "9999999"}, "--frames"}, {{"--preset", "no/such.preset"}, "--preset"},
      {{"--against"}, "--against"},         {{"--at", "-1"}, "--at"},
      {{"--at", "soon"}, "--at"},           {{"--switch", "Mix"}, "--switch"},
      {{"--switch"}, "--switch"},
  };
  for (const Case& c : bad) {
    BenchOptions o;
    std::string why;
    EXPECT_EQ(ParseBenchOptions(c.args, &o, &why), 2) << c.args[0];
    EXPECT_NE(why.find(c.named), std::string::npos) << c.args[0] << ": " << why;
  }
  BenchOptions o;
  std::string help;
  EXPECT_EQ(ParseBenchOptions({"--help"}, &o, &help), 0);
  for (const char* option : {"--plugin", "--set", "--preset", "--size", "--frames", "--debris", "--against"})
    EXPECT_NE(help.find(option), std::string::npos) << option;
  EXPECT_EQ(help.find("--case"), std::string::npos) << "the hand-over to a child is not for users";
}

// Round trip: the parent's options become an argument list, and parsing that list must give the
// same run back. Any new option that affects a case needs to survive this trip too.
TEST(BenchOptions, ACaseCarriesEverythingTheChildNeeds) {
  BenchOptions o;
  std::string why;
  ASSERT_TRUE(Parse({"--plugin", "some/QorSand.so", "--warmup", "3", "--debris", "--pad", "--no-pass-times", "--set",
                     "Mix=0.5", "--set", "Material=Sand Dust", "--switch", "Studio_3D=0.8"},
                    &o, &why))
      << why;
  // Size and frame count are passed separately because the parent starts one case per size.
  // Neither 320x180 nor 17 appears on the command line above, so the child can only have them from
  // here.
  const Args args = CaseArguments(o, Size{320, 180}, 17);
  BenchOptions child;
  ASSERT_TRUE(Parse(args, &child, &why)) << why;
  EXPECT_TRUE(child.runCase);
  EXPECT_EQ(child.sizes, (std::vector<Size>{Size{320, 180}}));
  EXPECT_EQ(child.frames, 17);
  EXPECT_EQ(child.warmup, 3);
  EXPECT_EQ(child.host.plugin, "some/QorSand.so");
  EXPECT_TRUE(child.debris);
  EXPECT_TRUE(child.pad);
  EXPECT_FALSE(child.passTimes);
  EXPECT_EQ(child.host.settings, o.host.settings);
  ASSERT_EQ(child.switches.size(), 1u);
  EXPECT_EQ(child.switches[0].name, "Studio_3D");
  // The value stays text, because a switch can also take a word, as in Motion_Mode=Motion.
  EXPECT_EQ(child.switches[0].value, "0.8");
  // The child does not round again: it runs what it was given.
  EXPECT_EQ(MeasuredFrames(child, child.sizes[0]), 17);
}

// Another build to compare with reaches the child, and turns pass timing
// off: both builds would print their stages into the one stream.
TEST(BenchOptions, AnotherBuildReachesTheChildWithoutPassTiming) {
  BenchOptions o;
  std::string why;
  ASSERT_TRUE(Parse({"--against", "old/QorSand.so", "--frames", "10"}, &o, &why)) << why;
  EXPECT_EQ(o.against, "old/QorSand.so");
  // Nothing on the command line turns pass timing off, so this comes from --against alone. The 10
  // frames then stay 10 instead of being raised to fill a window.
  EXPECT_FALSE(o.passTimes);
  EXPECT_EQ(MeasuredFrames(o, o.sizes[0]), 10);
  BenchOptions child;
  ASSERT_TRUE(Parse(CaseArguments(o, Size{64, 36}, 10), &child, &why)) << why;
  EXPECT_EQ(child.against, "old/QorSand.so");
  EXPECT_FALSE(child.passTimes);
  ASSERT_TRUE(Parse({}, &o, &why)) << why;
  EXPECT_TRUE(o.against.empty());
}

// A preset reaches the child as the preset itself, so the child's settings
// (and the origins its messages name) are the parent's, in the same order,
// and its size is the preset's when no --size is given.
TEST(BenchOptions, APresetReachesTheChildWithItsLines) {
  const auto path = std::filesystem::temp_directory_path() / "qs_bench_options.preset";
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before the parser opens it.
  std::ofstream(path) << "[input]\nsize = 64x36\n[parameters]\nMix = 0.25\n";
  BenchOptions o;
  std::string why;
  ASSERT_TRUE(Parse({"--set", "Mix=0.5", "--preset", path.string()}, &o, &why)) << why;
  EXPECT_EQ(o.sizes, (std::vector<Size>{{64, 36}}));
  ASSERT_EQ(o.host.settings.size(), 2u);
  EXPECT_EQ(o.host.settings[0].origin, path.string() + ":4");
  BenchOptions child;
  ASSERT_TRUE(Parse(CaseArguments(o, o.sizes[0], 30), &child, &why)) << why;
  EXPECT_EQ(child.host.settings, o.host.settings);
  // The child's parse reads the preset again from its path, so the file has to exist until then.
  std::filesystem::remove(path);
}

// The child reports through lines of text, each starting with a word that tells its kind. A frame
// line holds the frame number, the plug-in's time and the baseline's time; renderer and error
// lines carry the rest of the line as free text, without its line ending.
TEST(BenchCaseLines, ReadsTheChildsEvents) {
  auto frame = ParseCaseLine("bench-frame 12 345.6789 1.2500\n");
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->kind, CaseEvent::Kind::kFrame);
  EXPECT_EQ(frame->frame, 12);
  EXPECT_DOUBLE_EQ(frame->pluginMs, 345.6789);
  EXPECT_DOUBLE_EQ(frame->baselineMs, 1.25);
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
  // Other output can share the stream, such as shader errors and pass times, so an unknown line
  // gives no event. A frame line with a missing or non-numeric field is refused whole, not filled
  // in with zeros.
  for (const char* other : {"bench-frame", "bench-frame x 1 2", "bench-frame 1 2", "Fragment Shader error: x",
                            "passes ms: stab 1.000", ""})
    EXPECT_FALSE(ParseCaseLine(other)) << other;
}

}  // namespace
