// qspreview as a person uses it, on a virtual display: started on the
// performer with a shipped preset, the window shows the effect beside the
// untouched input with the panel drawn; parameter changes, a reload and a
// resize driven by a script act on what the window shows; and a preset saved
// there renders the same frames in the render tool.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "media/Fixtures.h"
#include "media/ImageChecks.h"
#include "media/ImageIo.h"
#include "os/HostOs.h"
#include "settings/Preset.h"

using namespace harness;
namespace fs = std::filesystem;

namespace {

constexpr int kPanelWidth = 400;  // the panel's width in the window, right side

class PreviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("qs_preview_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string In(const std::string& name) const { return (dir / name).string(); }

  // Runs the preview on a display of its own (in the folder `cwd`, when
  // given); its output in *output.
  int Preview(std::vector<std::string> args, std::string* output, const std::string& cwd = "") {
    args.insert(args.begin(), {"xvfb-run", "-a", "-s", "-screen 0 1280x800x24", QS_PREVIEW_TOOL, "--plugin",
                               QS_PLUGIN_PATH, "--fps", "10"});
    if (!cwd.empty()) args.insert(args.begin(), {"env", "-C", cwd});
    int code = -1;
    std::string why;
    EXPECT_TRUE(RunAndCapture(args, output, &code, &why, true)) << why;
    return code;
  }
  Image Read(const std::string& name) {
    Image image;
    std::string why;
    EXPECT_TRUE(ReadImageFile(In(name), &image, &why)) << why;
    return image;
  }
  fs::path dir;
};

Image Crop(const Image& image, int x0, int y0, int w, int h) {
  Image out(w, h);
  for (int y = 0; y < h; ++y)
    std::copy_n(image.At(x0, y0 + y), static_cast<std::size_t>(w) * 4, out.At(0, y));
  return out;
}

// Pixels whose colour is clearly not a shade of grey: the checkerboard and
// the panel's background are grey, the performer's shirt and skin are not.
double ColouredFraction(const Image& image) {
  int coloured = 0;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const std::uint8_t* p = image.At(x, y);
      coloured += std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]}) > 40;
    }
  return static_cast<double>(coloured) / (image.width * image.height);
}

// The compositor's checkerboard, as the window shows it: 12-pixel cells
// counted from the window's bottom left, in the window's top-down rows.
Image WindowChecker(int windowWidth, int windowHeight) {
  Image out(windowWidth, windowHeight);
  for (int y = 0; y < windowHeight; ++y)
    for (int x = 0; x < windowWidth; ++x) {
      const std::uint8_t level = ((x / 12 + (windowHeight - 1 - y) / 12) & 1) == 0 ? 204 : 140;
      std::uint8_t* p = out.At(x, y);
      p[0] = p[1] = p[2] = level;
      p[3] = 255;
    }
  return out;
}

double BrightFraction(const Image& image) {
  int bright = 0;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) bright += image.At(x, y)[1] > 150;
  return static_cast<double>(bright) / (image.width * image.height);
}

TEST_F(PreviewTest, ShowsTheEffectBesideTheInputWithThePanel) {
  // 20 frames at 10 fps of host time (0 to 1.9 s): the slow drift is well
  // under way.
  std::string output;
  const int code = Preview({"--preset", QS_SOURCE_DIR "/presets/slow-drift.preset", "--size", "320x180", "--window",
                            "1040x360", "--side-by-side", "--frames", "20", "--screenshot", In("window.png"),
                            "--snapshot", In("output.png")},
                           &output);
  ASSERT_EQ(code, 0) << output;
  EXPECT_NE(output.find("screenshot written to " + In("window.png")), std::string::npos) << output;

  const Image window = Read("window.png");
  ASSERT_EQ(window.width, 1040);
  ASSERT_EQ(window.height, 360);
  // The effect area (left of the panel) holds the input and the output, each
  // 320x180 in a half; the panel fills the right.
  const Image input = Crop(window, 0, 90, 320, 180);
  const Image effect = Crop(window, 320, 90, 320, 180);
  const Image panel = Crop(window, 1040 - kPanelWidth, 0, kPanelWidth, 360);
  EXPECT_GT(ColouredFraction(input), 0.01) << "the input side shows the performer";
  EXPECT_GT(ColouredFraction(effect), 0.01) << "the effect side is not empty";
  EXPECT_GT(MeanDifference(input, effect), 0.01) << "the effect side differs from the input";
  EXPECT_GT(BrightFraction(panel), 0.01) << "the panel's text is drawn";
  EXPECT_LT(BrightFraction(panel), 0.5) << "over the panel's dark background";

  // The output itself, with alpha, next to the input the preview sent at the
  // same host time: sand has left the figure.
  const Image out = Premultiplied(Read("output.png"));
  ASSERT_EQ(out.width, 320);
  const Image performer = Performer(320, 180, 1.9);

  // Each half is its picture over the checkerboard, the right way up and in
  // place: a picture drawn flipped, shifted or stretched fails here.
  const Image checker = WindowChecker(1040, 360);
  EXPECT_LE(MaxDifference(input, Over(performer, Crop(checker, 0, 90, 320, 180))), 3 / 255.0)
      << "the input half is the performer over the checkerboard";
  EXPECT_LE(MaxDifference(effect, Over(out, Crop(checker, 320, 90, 320, 180))), 3 / 255.0)
      << "the output half is the snapshot over the checkerboard";
  EXPECT_GT(Coverage(out, 0.5), 0.3 * Coverage(performer, 0.5));
  EXPECT_GT(MeanDifference(out, performer), 0.01);
  EXPECT_EQ(PremultipliedProblems(out), "");
}

TEST_F(PreviewTest, AScriptedParameterChangeReachesTheOutputAndSurvivesAReload) {
  // Manual mode holds the dissolve where Progress puts it, so what changes
  // between the pictures is the parameter, not time.
  std::ofstream(In("actions.txt")) << "# frame action\n"
                                      "1 set Mode = Manual\n"
                                      "1 set Progress = 0\n"
                                      "3 snapshot " << In("before.png") << "\n"
                                      "4 set Progress = 1\n"
                                      "7 snapshot " << In("after.png") << "\n"
                                      "8 reload\n"
                                      "10 snapshot " << In("reloaded.png") << "\n"
                                      "11 resize 640x300\n"
                                      "14 screenshot " << In("resized.png") << "\n"
                                      "14 quit\n";
  std::string output;
  const int code = Preview({"--size", "160x90", "--window", "800x300", "--script", In("actions.txt")}, &output);
  ASSERT_EQ(code, 0) << output;
  const Image before = Premultiplied(Read("before.png"));
  const Image after = Premultiplied(Read("after.png"));
  const Image reloaded = Premultiplied(Read("reloaded.png"));
  const double intact = Coverage(before, 0.5);
  EXPECT_NEAR(intact, Coverage(Performer(160, 90, 0.2), 0.5), 0.02) << "Progress 0 leaves the figure whole";
  EXPECT_LT(Coverage(after, 0.5), 0.5 * intact) << "Progress 1 has dissolved it";
  EXPECT_LT(Coverage(reloaded, 0.5), 0.5 * intact) << "a reload keeps the parameter values";
  EXPECT_NE(output.find("reloaded"), std::string::npos) << output;
  const Image resized = Read("resized.png");
  EXPECT_EQ(resized.width, 640);
  EXPECT_EQ(resized.height, 300);
}

TEST_F(PreviewTest, APresetSavedInThePreviewRendersTheSameFramesInTheRenderTool) {
  std::ofstream(In("actions.txt")) << "1 set Mode = Manual\n"
                                      "1 set Progress = 0.3\n"
                                      "1 set Direction = 200\n"
                                      "1 set Material = Sand Dust\n"
                                      "3 snapshot " << In("preview.png") << "\n"
                                      "3 save " << In("look.preset") << "\n"
                                      "3 quit\n";
  std::string output;
  ASSERT_EQ(Preview({"--size", "160x90", "--window", "600x300", "--script", In("actions.txt")}, &output), 0)
      << output;
  Preset preset;
  std::string why;
  ASSERT_TRUE(ReadPreset(In("look.preset"), &preset, &why)) << why;
  auto value = [&](const std::string& name) {
    for (const auto& s : preset.parameters)
      if (s.name == name) return s.value;
    return std::string("(missing)");
  };
  EXPECT_EQ(value("Mode"), "Manual");
  EXPECT_EQ(value("Progress"), "0.3");
  EXPECT_EQ(value("Direction"), "200");
  EXPECT_EQ(value("Material"), "Sand Dust");

  // The same three frames (host time 0, 0.1, 0.2) from the render tool with
  // the saved preset: the same look, pixel for pixel within rounding.
  int code = -1;
  ASSERT_TRUE(RunAndCapture({QS_HARNESS_TOOL, "render", "--plugin", QS_PLUGIN_PATH, "--preset", In("look.preset"),
                             "--size", "160x90", "--fps", "10", "--duration", "0.3", "--out", In("render.png")},
                            &output, &code, &why, true))
      << why;
  ASSERT_EQ(code, 0) << output;
  const Image previewed = Read("preview.png"), rendered = Read("render.png");
  EXPECT_LE(MaxDifference(previewed, rendered), 2 / 255.0);
  EXPECT_GT(Coverage(Premultiplied(rendered), 0.1), 0.01) << "not an empty frame";
}

TEST_F(PreviewTest, RecordingsRunOnHostTimeAndNewFilesNeverReplaceAnEarlierRunsFiles) {
  // An earlier run's snapshot and recording, under the names the buttons use.
  std::ofstream(In("qspreview-1.png")) << "an earlier snapshot";
  std::ofstream(In("qspreview-1.mp4")) << "an earlier recording";
  // The buttons' snapshot and recording, as the panel makes them: the
  // recording holds frames 3 to 12, 0.9 s of host time at 10 frames a second.
  std::ofstream(In("actions.txt")) << "2 snapshot\n"
                                      "2 record\n"
                                      "12 record\n"
                                      "13 quit\n";
  std::string output;
  ASSERT_EQ(Preview({"--size", "64x36", "--window", "600x300", "--script", In("actions.txt")}, &output, dir.string()), 0)
      << output;
  std::ifstream png(In("qspreview-1.png")), mp4(In("qspreview-1.mp4"));
  std::string earlierPng, earlierMp4;
  std::getline(png, earlierPng);
  std::getline(mp4, earlierMp4);
  EXPECT_EQ(earlierPng, "an earlier snapshot");
  EXPECT_EQ(earlierMp4, "an earlier recording");
  EXPECT_NE(output.find("snapshot written to " + In("qspreview-2.png")), std::string::npos) << output;
  EXPECT_NE(output.find("recording written to " + In("qspreview-2.mp4")), std::string::npos) << output;
  EXPECT_EQ(Read("qspreview-2.png").width, 64);

  // At 30 frames a second of host time, 0.9 s after the first frame: 28.
  std::string frames, why;
  int code = -1;
  ASSERT_TRUE(RunAndCapture({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                             "stream=nb_read_frames,r_frame_rate", "-of", "csv=p=0", "file:" + In("qspreview-2.mp4")},
                            &frames, &code, &why))
      << why;
  ASSERT_EQ(code, 0) << frames;
  EXPECT_EQ(frames.substr(0, frames.find('\n')), "30/1,28");
}

TEST(PanelValues, ShowAPrecisionThatFitsTheRange) {
  struct Case {
    float value, lo, hi;
    const char* text;
  };
  const Case cases[] = {
      {12.0f, 1, 30, "12.0"},  {0.5f, 0, 1, "0.50"},        {80.0f, 0, 360, "80"},
      {0.25f, 0, 0.1f, "0.250"}, {-0.001f, -1, 1, "0.00"}, {1234.6f, 0, 10000, "1235"},
  };
  for (const Case& c : cases) EXPECT_EQ(ValueInRange(c.value, c.lo, c.hi), c.text) << c.lo << " to " << c.hi;
}

TEST_F(PreviewTest, BadScriptsAndOptionsAreRefusedWithTheLineOrOption) {
  std::ofstream(In("bad.txt")) << "2 set Progress = 0.5\n3 jump\n";
  std::string output;
  EXPECT_EQ(Preview({"--script", In("bad.txt")}, &output), 1);
  EXPECT_NE(output.find(In("bad.txt") + ":2: unknown action \"jump\""), std::string::npos) << output;
  EXPECT_EQ(Preview({"--window", "wide"}, &output), 2);
  EXPECT_NE(output.find("--window"), std::string::npos) << output;
}

}  // namespace
