// The render tool, run as a user runs it, with the stand-in plug-in: every
// output kind is complete and correct, the clock and background reach the
// outputs, and every kind of bad request or failure during a run ends with a
// message, a non-zero exit and the folder as it was before.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "HarnessTestSupport.h"
#include "media/Fixtures.h"
#include "media/ImageChecks.h"
#include "media/ImageIo.h"
#include "media/VideoIo.h"
#include "os/HostOs.h"

using namespace harness;
using harness_test::RunTool;
using harness_test::ToolRun;
namespace fs = std::filesystem;

namespace {

// Frames in a video file as ffprobe counts them by decoding; -1 when it cannot.
int VideoFrames(const std::string& path) {
  std::string out, why;
  int code = -1;
  if (!RunAndCapture({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                      "stream=nb_read_frames", "-of", "csv=p=0", "file:" + path},
                     &out, &code, &why) ||
      code != 0)
    return -1;
  return std::atoi(out.c_str());
}

// The first frame of a video, decoded at its own size.
Image FirstVideoFrame(const std::string& path, int width, int height) {
  std::string why;
  auto reader = VideoReader::Open(path, width, height, 10, Fit::kBars, &why);
  Image frame;
  EXPECT_TRUE(reader && reader->Next(&frame)) << path << ": " << why;
  return frame;
}

// Every file under a folder with its content, so a run can be shown to have
// left the folder exactly as it found it.
std::map<std::string, std::string> Tree(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    const std::string name = fs::relative(e.path(), root).generic_string();
    if (e.is_directory()) {
      files[name + "/"] = "";
      continue;
    }
    std::ifstream in(e.path(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    files[name] = bytes.str();
  }
  return files;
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
    EXPECT_EQ(VideoFrames(In(video)), 10) << video;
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

  // A short video of five distinct frames (a dark-to-light ramp, brighter
  // each frame), rendered at another size and for longer than it lasts: the
  // sixth frame is the first again.
  auto level = [](int frame, int x, int width) { return 255 * x / (2 * (width - 1)) + 25 * frame; };
  {
    auto writer = VideoWriter::Open(In("ramp.mp4"), VideoFormat::kMp4, 64, 32, 10, &why);
    ASSERT_TRUE(writer) << why;
    for (int i = 0; i < 5; ++i) {
      Image frame = SolidColor(64, 32, 0, 0, 0, 1);
      for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
          for (int c = 0; c < 3; ++c) frame.At(x, y)[c] = static_cast<std::uint8_t>(level(i, x, 64));
      ASSERT_TRUE(writer->Write(frame));
    }
    ASSERT_TRUE(writer->Finish(&why)) << why;
  }
  run = RunTool({"render", "--plugin", QS_FAKE_PLUGIN_PATH, "--input", In("ramp.mp4"), "--size", "32x16", "--fps",
                 "10", "--duration", "0.7", "--out", In("frames") + "/"});
  ASSERT_EQ(run.code, 0) << run.output;
  for (int i = 0; i < 7; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "frames/frame_%05d.png", i);
    ASSERT_TRUE(ReadImageFile(In(name), &out, &why)) << why;
    ASSERT_EQ(out.width, 32);
    EXPECT_EQ(Coverage(out, 0.99), 1.0) << name;  // opaque video
    // Video frame i % 5; the mean of its ramp is its middle value. A
    // four-level tolerance covers the encoder; neighbouring frames are 25
    // levels apart.
    const int frame = i % 5;
    EXPECT_NEAR(Mean(out).r * 255, level(frame, 32, 64), 4) << name;
    EXPECT_LT(out.At(1, 8)[0], level(frame, 8, 64)) << name;  // still dark to light
    EXPECT_GT(out.At(30, 8)[0], level(frame, 56, 64)) << name;
  }
}

// The box around the pixels where `inside` holds: {x, y, width, height}.
template <typename Inside>
Rect Bounds(const Image& image, Inside inside) {
  int x0 = image.width, y0 = image.height, x1 = -1, y1 = -1;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      if (inside(image.At(x, y))) x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
  return x1 < 0 ? Rect{} : Rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

TEST_F(RenderToolTest, FootageKeepsItsShapeInAFrameOfAnotherShape) {
  // A white disc on an opaque red square, as a picture and as a video (and
  // as a video stored with pixels twice as wide as they are high, squeezed
  // to half its width), rendered through the stand-in into a 2:1 frame.
  constexpr int kSide = 60, kRadius = 20;
  Image square = SolidColor(kSide, kSide, 0.8, 0.1, 0.1, 1);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x)
      if (std::hypot(x + 0.5 - kSide / 2.0, y + 0.5 - kSide / 2.0) < kRadius)
        for (int c = 0; c < 3; ++c) square.At(x, y)[c] = 255;
  std::string why, log;
  int code = -1;
  ASSERT_TRUE(WritePng(In("disc.png"), square, &why)) << why;
  for (const auto& [name, squeeze] : {std::pair{"disc.mp4", ""}, std::pair{"squeezed.mp4", ",scale=30:60,setsar=2"}}) {
    ASSERT_TRUE(RunAndCapture({"ffmpeg", "-hide_banner", "-loglevel", "error", "-loop", "1", "-i", In("disc.png"),
                               "-t", "0.3", "-vf", std::string("format=yuv444p") + squeeze, "-c:v", "libx264",
                               "-crf", "1", In(name)},
                              &log, &code, &why, true))
        << why;
    ASSERT_EQ(code, 0) << log;
  }
  auto white = [](const std::uint8_t* p) { return p[0] > 200 && p[1] > 200 && p[3] > 200; };
  auto opaque = [](const std::uint8_t* p) { return p[3] > 128; };
  for (const char* input : {"disc.png", "disc.mp4", "squeezed.mp4"}) {
    SCOPED_TRACE(input);
    // Whole, with transparent bars left and right: the square stays square
    // and the disc round, both 60 high in the middle of the frame.
    ToolRun run = RunTool({"render", "--plugin", QS_FAKE_PLUGIN_PATH, "--input", In(input), "--size", "120x60",
                           "--duration", "0", "--out", In("bars.png")});
    ASSERT_EQ(run.code, 0) << run.output;
    Image out;
    ASSERT_TRUE(ReadImageFile(In("bars.png"), &out, &why)) << why;
    const Rect picture = Bounds(out, opaque), disc = Bounds(out, white);
    EXPECT_NEAR(picture.x, 30, 1);
    EXPECT_NEAR(picture.width, 60, 2);
    EXPECT_EQ(picture.height, 60);
    EXPECT_NEAR(disc.width, 2 * kRadius, 2);
    EXPECT_NEAR(disc.height, 2 * kRadius, 2);
    EXPECT_NEAR(disc.x + disc.width / 2.0, 60, 1.5);
    EXPECT_EQ(Coverage(out, 0.01, {0, 0, 28, 60}), 0.0) << "the bar is transparent";

    // Cropped to fill: the picture covers the frame, scaled by 2, so the
    // disc is 80 wide and cut to the frame's 60 rows.
    run = RunTool({"render", "--plugin", QS_FAKE_PLUGIN_PATH, "--input", In(input), "--size", "120x60", "--fit",
                   "crop", "--duration", "0", "--out", In("crop.png")});
    ASSERT_EQ(run.code, 0) << run.output;
    ASSERT_TRUE(ReadImageFile(In("crop.png"), &out, &why)) << why;
    EXPECT_EQ(Coverage(out, 0.99), 1.0);
    const Rect cut = Bounds(out, white);
    EXPECT_NEAR(cut.width, 4 * kRadius, 3);
    EXPECT_EQ(cut.height, 60);
  }
  // The same fit from a preset, and a bad fit named with its option.
  std::ofstream(In("crop.preset")) << "[input]\nsource = " << In("disc.png") << "\nsize = 120x60\nfit = crop\n";
  ToolRun run = RunTool({"render", "--plugin", QS_FAKE_PLUGIN_PATH, "--preset", In("crop.preset"), "--duration", "0",
                         "--out", In("preset.png")});
  ASSERT_EQ(run.code, 0) << run.output;
  Image out;
  ASSERT_TRUE(ReadImageFile(In("preset.png"), &out, &why)) << why;
  EXPECT_EQ(Coverage(out, 0.99), 1.0);
  run = RunTool({"render", "--plugin", QS_FAKE_PLUGIN_PATH, "--fit", "stretch", "--out", In("x.png")});
  EXPECT_EQ(run.code, 2);
  EXPECT_NE(run.output.find("--fit"), std::string::npos) << run.output;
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

TEST_F(RenderToolTest, AVideoInputStopsWithoutTheDecoderComplaining) {
  // A render shorter than its video stops the decoder while it is blocked
  // writing a frame larger than the pipe holds. On one processor the
  // decoder, woken by its pipe closing, used to print a broken pipe before
  // its end came; a few runs showed it nearly every time.
  std::string why, log;
  int code = -1;
  ASSERT_TRUE(RunAndCapture({"ffmpeg", "-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i",
                             "testsrc=size=320x240:rate=10", "-t", "3", "-pix_fmt", "yuv420p", In("long.mp4")},
                            &log, &code, &why, true))
      << why;
  ASSERT_EQ(code, 0) << log;
  for (int run = 0; run < 6; ++run) {
    const ToolRun render = RunTool({"render", "--plugin", QS_FAKE_PLUGIN_PATH, "--input", In("long.mp4"), "--fps",
                                    "10", "--duration", "0.2", "--out", In("still.png")},
                                   {"taskset", "-c", "0"});
    ASSERT_EQ(render.code, 0) << render.output;
    EXPECT_EQ(render.output.find("Broken pipe"), std::string::npos) << "run " << run << ":\n" << render.output;
    EXPECT_EQ(render.output.find("av_"), std::string::npos) << "run " << run << ":\n" << render.output;
  }
}

TEST_F(RenderToolTest, APngSequenceReplacesTheFramesOfAnEarlierLongerRender) {
  fs::create_directories(dir / "frames");
  for (int i = 0; i < 10; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "frames/frame_%05d.png", i);
    std::ofstream(In(name)) << "an earlier frame";
  }
  std::ofstream(In("frames/notes.txt")) << "not a frame: kept";
  std::ofstream(In("frames/frame_1.png")) << "not a name the tool writes: kept";
  const ToolRun run = RunTool({"render", "--plugin", QS_FAKE_PLUGIN_PATH, "--size", "16x9", "--fps", "10",
                               "--duration", "0.3", "--out", In("frames") + "/"});
  ASSERT_EQ(run.code, 0) << run.output;
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir / "frames")) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"frame_00000.png", "frame_00001.png", "frame_00002.png",
                                             "frame_1.png", "notes.txt"}));
  Image frame;
  std::string why;
  EXPECT_TRUE(ReadImageFile(In("frames/frame_00002.png"), &frame, &why)) << why;
  EXPECT_EQ(frame.width, 16);
}

// Failures that come only after frames were rendered: the plug-in failing a
// frame, a video damaged part-way, an encoder that cannot write, and an
// output that cannot be moved into place. Outputs from an earlier run are
// there beforehand; afterwards the folder is exactly as it was: no new
// output, no hidden staged file, the earlier outputs untouched.
TEST_F(RenderToolTest, FailuresDuringARunLeaveTheFolderAsItWas) {
  std::string why;
  // Twenty frames of the moving performer; cut short, the last third is lost.
  const std::string damaged = dir.string() + "_walk.mp4";
  {
    auto writer = VideoWriter::Open(damaged, VideoFormat::kMp4, 64, 36, 10, &why);
    ASSERT_TRUE(writer) << why;
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(writer->Write(Over(Performer(64, 36, i / 10.0), LumaRamp(64, 36))));
    ASSERT_TRUE(writer->Finish(&why)) << why;
    fs::resize_file(damaged, fs::file_size(damaged) * 2 / 3);
  }
  const std::string fake = QS_FAKE_PLUGIN_PATH;
  const std::vector<std::string> outputs = {In("still.png"), In("frames") + "/", In("clip.gif"), In("clip.mp4")};
  struct Case {
    const char* what;
    std::vector<std::string> args;
    const char* inTheWay;  // where an output or its staged file goes: a file for the frames, else a folder
    const char* message;
  };
  const Case cases[] = {
      {"the plug-in fails frame 5", {"--set", "Fail_Frame=5"}, nullptr, "the plug-in failed to render frame 4"},
      {"a damaged video", {"--input", In("walk.mp4")}, nullptr, "cannot decode"},
      {"the encoder cannot write", {}, ".clip.mp4.partial", "ffmpeg"},
      {"the second output cannot be moved into place", {}, "frames", "it is not a folder"},
      {"the last output cannot be moved into place", {}, "sheet.png", "a folder of that name is in the way"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir);
    fs::create_directories(dir);
    ASSERT_TRUE(WritePng(In("still.png"), SolidColor(8, 8, 1, 0, 0, 1), &why)) << why;
    if (c.inTheWay && std::string(c.inTheWay) == "frames") {
      std::ofstream(In("frames")) << "a file in the way";
    } else {
      fs::create_directories(dir / "frames");
      std::ofstream(In("frames/frame_00000.png")) << "an earlier frame";
      std::ofstream(In("frames/frame_00099.png")) << "an earlier, longer render's frame";
      std::ofstream(In("frames/notes.txt")) << "not ours";
      if (c.inTheWay) {
        fs::create_directories(dir / c.inTheWay);
        std::ofstream(In(std::string(c.inTheWay) + "/inside.txt")) << "in the way";
      }
    }
    if (c.args.size() == 2 && c.args[0] == "--input") fs::copy_file(damaged, In("walk.mp4"));
    auto before = Tree(dir);

    std::vector<std::string> args = {"render", "--plugin", fake, "--size", "64x36", "--fps", "10", "--duration", "1.5"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    for (const std::string& out : outputs) args.insert(args.end(), {"--out", out});
    args.insert(args.end(), {"--contact-sheet", In("sheet.png")});
    const ToolRun run = RunTool(args);
    EXPECT_EQ(run.code, 1) << run.output;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("frame 2/15"), std::string::npos) << "failed only after frames were made\n"
                                                                 << run.output;
    // A hidden staged name belongs to the tool, which clears it.
    if (c.inTheWay && c.inTheWay[0] == '.') {
      before.erase(std::string(c.inTheWay) + "/");
      before.erase(std::string(c.inTheWay) + "/inside.txt");
    }
    const auto after = Tree(dir);
    for (const auto& [name, content] : after) EXPECT_TRUE(before.count(name)) << "left behind: " << name;
    for (const auto& [name, content] : before) {
      ASSERT_TRUE(after.count(name)) << "lost: " << name;
      EXPECT_TRUE(after.at(name) == content) << "changed: " << name;
    }
  }
  fs::remove(damaged);
}

// The host clock the tool sends, read back from the stand-in's picture: red
// is bpm / 1000, green the bar phase (four beats to a bar), blue the
// fraction of the second.
TEST_F(RenderToolTest, TempoAndTimeReachThePlugin) {
  struct Case {
    std::vector<std::string> tempo;
    double bpm;
  };
  for (const Case& c : {Case{{}, 120.0}, Case{{"--bpm", "150"}, 150.0}}) {
    std::vector<std::string> args = {"render", "--plugin", QS_FAKE_PLUGIN_PATH, "--size", "16x8", "--fps", "10",
                                     "--duration", "1.2", "--set", "Show_Beat=1", "--out", In("frames") + "/"};
    args.insert(args.end(), c.tempo.begin(), c.tempo.end());
    const ToolRun run = RunTool(args);
    ASSERT_EQ(run.code, 0) << run.output;
    for (int i = 0; i < 12; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "frames/frame_%05d.png", i);
      Image frame;
      std::string why;
      ASSERT_TRUE(ReadImageFile(In(name), &frame, &why)) << why;
      const double t = i / 10.0, beats = t * c.bpm / 60.0;
      const std::uint8_t* p = frame.At(8, 4);
      EXPECT_NEAR(p[0], c.bpm / 1000.0 * 255, 1) << name;
      EXPECT_NEAR(p[1], std::fmod(beats, 4.0) / 4.0 * 255, 1) << name << " at " << c.bpm << " bpm";
      EXPECT_NEAR(p[2], std::fmod(t, 1.0) * 255, 1) << name;
    }
    fs::remove_all(dir / "frames");
  }
}

// GIF, MP4 and the contact sheet are opaque: a transparent result shows the
// background asked for, the checkerboard of two greys by default.
TEST_F(RenderToolTest, BackgroundShowsWhereTheResultIsTransparent) {
  struct Case {
    const char* background;  // null: the default
    int r, g, b;             // -1: the checkerboard
  };
  const Case cases[] = {{"ff8000", 255, 128, 0}, {"white", 255, 255, 255}, {"black", 0, 0, 0}, {nullptr, -1, -1, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.background ? c.background : "default");
    std::vector<std::string> args = {"render", "--plugin", QS_FAKE_PLUGIN_PATH, "--size", "48x24", "--fps", "10",
                                     "--duration", "0.2", "--set", "Gain=0", "--out", In("clip.gif"), "--out",
                                     In("clip.mp4")};
    if (c.background) args.insert(args.end(), {"--background", c.background});
    const ToolRun run = RunTool(args);
    ASSERT_EQ(run.code, 0) << run.output;
    for (const char* video : {"clip.gif", "clip.mp4"}) {
      const Image frame = FirstVideoFrame(In(video), 48, 24);
      ASSERT_EQ(frame.width, 48) << video;
      if (c.r >= 0) {
        // The GIF palette and the MP4's 4:2:0 colour keep a flat colour
        // within a few levels.
        const Rgba m = Mean(frame);
        EXPECT_NEAR(m.r * 255, c.r, 6) << video;
        EXPECT_NEAR(m.g * 255, c.g, 6) << video;
        EXPECT_NEAR(m.b * 255, c.b, 6) << video;
      } else {
        // Cells of grey 92 and 64, at least four pixels wide.
        int light = 0, dark = 0;
        for (int y = 0; y < 24; ++y)
          for (int x = 0; x < 48; ++x) {
            const int v = frame.At(x, y)[1];
            light += std::abs(v - 92) <= 6;
            dark += std::abs(v - 64) <= 6;
          }
        EXPECT_GT(light, 48 * 24 / 3) << video;
        EXPECT_GT(dark, 48 * 24 / 3) << video;
      }
    }
  }
}
