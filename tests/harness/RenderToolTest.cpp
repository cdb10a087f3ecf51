// The render tool, run as a user runs it, with the stand-in plug-in: every
// output kind is complete and correct, and every kind of bad request ends
// with a message, a non-zero exit and no output that looks finished.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Fixtures.h"
#include "HostOs.h"
#include "ImageChecks.h"
#include "ImageIo.h"
#include "VideoIo.h"

using namespace harness;
namespace fs = std::filesystem;

namespace {

struct ToolRun {
  int code = -1;
  std::string output;  // standard output and error together
};

ToolRun RunTool(std::vector<std::string> args) {
  args.insert(args.begin(), QS_HARNESS_TOOL);
  ToolRun run;
  std::string why;
  EXPECT_TRUE(RunAndCapture(args, &run.output, &run.code, &why, true)) << why;
  return run;
}

class RenderToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("qs_render_tool_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string In(const std::string& name) const { return (dir / name).string(); }
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    return names;
  }
  fs::path dir;
};

}  // namespace

TEST_F(RenderToolTest, WritesEveryOutputKindCompletely) {
  const ToolRun run = RunTool({"render", "--plugin", QS_FAKE_PLUGIN_PATH, "--size", "64x36", "--fps", "10",
                               "--duration", "1", "--set", "Gain=0.5", "--out", In("still.png"), "--out",
                               In("clip.gif"), "--out", In("clip.mp4"), "--out", In("frames") + "/",
                               "--contact-sheet", In("sheet.png")});
  ASSERT_EQ(run.code, 0) << run.output;
  EXPECT_NE(run.output.find("frame 10/10"), std::string::npos) << run.output;  // progress shown

  Image still;
  std::string why;
  ASSERT_TRUE(ReadImageFile(In("still.png"), &still, &why)) << why;
  EXPECT_EQ(still.width, 64);
  EXPECT_EQ(still.height, 36);
  // Alpha kept: transparent background, a half-strength figure (Gain 0.5).
  EXPECT_EQ(still.At(0, 0)[3], 0);
  const Image expected = Performer(64, 36, 0.9);  // the last frame's time
  EXPECT_NEAR(Mean(Premultiplied(still)).a, Mean(expected).a * 0.5, 0.01);

  for (const char* video : {"clip.gif", "clip.mp4"}) {
    VideoInfo info;
    ASSERT_TRUE(ProbeVideo(In(video), &info, &why)) << video << ": " << why;
    EXPECT_EQ(info.width, 64);
    EXPECT_EQ(info.height, 36);
  }
  int frames = 0;
  for (const auto& e : fs::directory_iterator(dir / "frames")) frames += e.path().extension() == ".png";
  EXPECT_EQ(frames, 10);
  Image last;
  ASSERT_TRUE(ReadImageFile(In("frames/frame_00009.png"), &last, &why)) << why;
  EXPECT_EQ(last.rgba, still.rgba);
  Image sheet;
  ASSERT_TRUE(ReadImageFile(In("sheet.png"), &sheet, &why)) << why;
  EXPECT_GT(sheet.width, 4 * 64);
  EXPECT_GT(sheet.height, 2 * 36);
  for (const auto& name : Files()) EXPECT_EQ(name.find("partial"), std::string::npos) << name;
}

TEST_F(RenderToolTest, PicturesAndVideosAreUsableInputs) {
  // A picture with alpha goes through the stand-in unchanged (gain 1).
  const Image picture = Performer(48, 30, 0.3);
  std::string why;
  ASSERT_TRUE(WritePng(In("in.png"), Straightened(picture), &why)) << why;
  ToolRun run = RunTool({"render", "--plugin", QS_FAKE_PLUGIN_PATH, "--input", In("in.png"), "--duration", "0",
                         "--out", In("out.png")});
  ASSERT_EQ(run.code, 0) << run.output;
  Image out;
  ASSERT_TRUE(ReadImageFile(In("out.png"), &out, &why)) << why;
  EXPECT_LE(MaxDifference(Premultiplied(out), picture), 2 / 255.0);

  // A short video, made with the harness's own encoder, then rendered at
  // another size and for longer than it lasts (it loops).
  {
    auto writer = VideoWriter::Open(In("ramp.mp4"), VideoFormat::kMp4, 64, 32, 10, &why);
    ASSERT_TRUE(writer) << why;
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(writer->Write(LumaRamp(64, 32)));
    ASSERT_TRUE(writer->Finish(&why)) << why;
  }
  run = RunTool({"render", "--plugin", QS_FAKE_PLUGIN_PATH, "--input", In("ramp.mp4"), "--size", "32x16", "--fps",
                 "10", "--duration", "1", "--out", In("video.png")});
  ASSERT_EQ(run.code, 0) << run.output;
  ASSERT_TRUE(ReadImageFile(In("video.png"), &out, &why)) << why;
  EXPECT_EQ(out.width, 32);
  EXPECT_EQ(Coverage(out, 0.99), 1.0);  // opaque video
  EXPECT_LT(out.At(1, 8)[0], 40);       // still a dark-to-light ramp
  EXPECT_GT(out.At(30, 8)[0], 215);
}

TEST_F(RenderToolTest, BadRequestsFailCleanlyWithoutOutput) {
  std::ofstream(In("not_a_video.mp4")) << "plain text";
  std::ofstream(In("not_a_picture.png")) << "plain text";
  const std::string fake = QS_FAKE_PLUGIN_PATH;
  struct Case {
    std::vector<std::string> args;
    const char* message;
    int code;
  };
  const std::vector<Case> cases = {
      {{"--input", In("missing.png")}, "input file not found", 2},
      {{"--input", In("not_a_video.mp4")}, "cannot read a video stream", 1},
      {{"--input", In("not_a_picture.png")}, "cannot read", 1},
      {{"--set", "Gian=1"}, "unknown parameter \"Gian\"", 2},
      {{"--set", "Gain=loud"}, "Gain=loud: not a number", 2},
      {{"--set", "Gain=5"}, "outside 0 to 2", 2},
      {{"--set", "Fault Mode=Sideways"}, "not one of", 2},
      {{"--set", "Gain"}, "expected Name=Value", 2},
      {{"--key", "luma"}, "unknown parameter \"Mask_Source\"", 2},
      {{"--key", "chroma"}, "--key: \"chroma\": the key is", 2},
      {{"--size", "64by36"}, "--size: \"64by36\": expected WIDTHxHEIGHT", 2},
      {{"--fps", "0"}, "--fps", 2},
      {{"--frobnicate", "1"}, "--frobnicate", 2},
      {{"--plugin", In("no_plugin.so")}, "cannot load", 1},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"render", "--plugin", fake, "--size", "32x18", "--duration", "0.2"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    for (const char* out : {"out.png", "out.gif", "out.mp4"}) args.insert(args.end(), {"--out", In(out)});
    const ToolRun run = RunTool(args);
    EXPECT_EQ(run.code, c.code) << c.message << "\n" << run.output;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
    for (const auto& name : Files())
      EXPECT_TRUE(name.rfind("not_a_", 0) == 0) << "left behind: " << name << " (" << c.message << ")";
  }
  const ToolRun noOutput = RunTool({"render", "--plugin", fake});
  EXPECT_EQ(noOutput.code, 2);
  EXPECT_NE(noOutput.output.find("nothing to write"), std::string::npos);
  const ToolRun badExtension = RunTool({"render", "--plugin", fake, "--out", In("x.avi")});
  EXPECT_EQ(badExtension.code, 2);
  const ToolRun missingValue = RunTool({"render", "--plugin", fake, "--out", In("x.png"), "--duration"});
  EXPECT_EQ(missingValue.code, 2);
  EXPECT_NE(missingValue.output.find("--duration: 1 required"), std::string::npos) << missingValue.output;
  EXPECT_EQ(RunTool({"paint"}).code, 2);
  EXPECT_EQ(RunTool({"render", "--help"}).code, 0);
}

// The soak run, cut to a few cycles: it drives the real plug-in and the
// reference on a shared and on fresh contexts, and refuses bad counts.
TEST_F(RenderToolTest, SoakRunsEveryPhaseAndRefusesBadCounts) {
  const ToolRun run =
      RunTool({"soak", "--plugin", QS_PLUGIN_PATH, "--cycles", "2", "--contexts", "1"});
  EXPECT_EQ(run.code, 0) << run.output;
  for (const char* heading : {"plug-in, 2 cycles on one context", "reference, 2 cycles on one context",
                              "plug-in, 1 cycles each on a fresh context",
                              "reference, 1 cycles each on a fresh context",
                              "GL objects alive after the warm-up: the same at every row"})
    EXPECT_NE(run.output.find(heading), std::string::npos) << heading << "\n" << run.output;

  for (const std::vector<std::string>& bad :
       {std::vector<std::string>{"soak", "--cycles", "0"}, {"soak", "--contexts", "x"},
        {"soak", "--cycles"}, {"soak", "--frames", "3"}})
    EXPECT_EQ(RunTool(bad).code, 2) << bad[1];
  EXPECT_EQ(RunTool({"soak", "--plugin", "no-such-plugin"}).code, 1);
}
