// The real plug-in driven by the harness as a host drives it: it describes
// itself, instantiates, renders the performer frame after frame with no GL
// error, valid premultiplied output and the host's GL state left as found,
// whatever values its parameters hold.


#include <cmath>
#include <filesystem>
#include <limits>

#include <gtest/gtest.h>

#include "gl/GlContext.h"
#include "hosting/HostFrame.h"
#include "media/Fixtures.h"
#include "media/ImageChecks.h"
#include "media/ImageIo.h"
#include "os/HostOs.h"
#include "support/PluginState.h"

using namespace harness;

namespace {

class RealPluginTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The plug-in clock then follows host time, so frames are reproducible.
    SetEnvironmentVariable("FX_DEMO_CLOCK", "1");
  }
  void SetUp() override {
    std::string why;
    context = GlContext::Create(&why);
    ASSERT_TRUE(context) << why;
    plugin = PluginLoader::Load(QS_PLUGIN_PATH, &why);
    ASSERT_TRUE(plugin) << why;
  }
  void TearDown() override {
    if (context) {
      EXPECT_EQ(context->TakeErrors(), std::vector<std::string>());
    }
  }

  std::unique_ptr<FrameHost> MakeHost(int w, int h, bool busy = false, int activeUnit = 0) {
    FrameHostOptions options;
    options.width = w;
    options.height = h;
    options.busyHostState = busy;
    options.activeUnit = activeUnit;
    options.inputPadding = {255, 0, 255, 255};  // must never reach the output
    std::string why;
    auto host = FrameHost::Create(*plugin, options, &why);
    EXPECT_TRUE(host) << why;
    return host;
  }

  // Renders frames [first, first + count) of the performer at 30 frames per
  // second and checks each one; returns the last output.
  Image RenderChecked(FrameHost& host, int first, int count, const char* label,
                      const PerformerMotion& motion = PerformerMotion()) {
    Image out;
    const int w = host.Options().width, h = host.Options().height;
    for (int i = first; i < first + count; ++i) {
      const double t = i / 30.0;
      EXPECT_TRUE(host.SetInput(Performer(w, h, t, motion)));
      EXPECT_EQ(host.Render(t, 120.0f, static_cast<float>(std::fmod(t * 0.5, 1.0))), kFFSuccess)
          << label << " frame " << i;
      EXPECT_EQ(context->TakeErrors(), std::vector<std::string>()) << label << " frame " << i;
      EXPECT_EQ(host.StateChanges(testkit::PluginFrameState()), "") << label << " frame " << i;
      out = host.ReadOutput();
      EXPECT_EQ(PremultipliedProblems(out), "") << label << " frame " << i;
    }
    return out;
  }

  std::unique_ptr<GlContext> context;  // destroyed last
  std::unique_ptr<PluginLoader> plugin;
};

}  // namespace

TEST_F(RealPluginTest, DescribesItselfToTheHarness) {
  const PluginInfoStruct* info = plugin->Info();
  ASSERT_TRUE(info);
  EXPECT_EQ(std::string(info->PluginUniqueID, 4), "QS07");
  EXPECT_STREQ(info->PluginName, "Qor Sand");
  EXPECT_EQ(info->APIMajorVersion * 10 + info->APIMinorVersion, 21u);
  EXPECT_EQ(info->PluginType, 0u);

  auto host = MakeHost(32, 18);
  ASSERT_TRUE(host);
  const ParameterTable& table = host->Instance().Parameters();
  ASSERT_EQ(table.Size(), 26u);
  const ParamInfo* loop = table.Find("Loop Time");
  ASSERT_TRUE(loop);
  EXPECT_EQ(loop->name, "Loop_Time");
  EXPECT_FLOAT_EQ(loop->range.max, 30.0f);
  const ParamInfo* material = table.Find("Material");
  ASSERT_TRUE(material);
  ASSERT_EQ(material->elements.size(), 12u);
  EXPECT_EQ(material->elements[10].name, "Sand Dust");
  std::string why;
  EXPECT_TRUE(host->Instance().Set("Material", "Sand Dust", &why)) << why;
  EXPECT_FLOAT_EQ(host->Instance().Get("Material").value_or(-1), 10.0f);
  EXPECT_TRUE(host->Instance().Set("Direction", "90", &why)) << why;
  EXPECT_FLOAT_EQ(host->Instance().Get("Direction").value_or(-1), 90.0f);
}

TEST_F(RealPluginTest, RendersCleanFramesAndLeavesTheHostStateAlone) {
  // The host's active unit comes back whichever it is: 0, or one the
  // plug-in's own passes bind (5 carries a field).
  struct Host {
    bool busy;
    int activeUnit;
    const char* label;
  };
  for (const Host& h : {Host{false, 0, "quiet host"}, Host{true, 0, "busy host"},
                        Host{true, 5, "busy host on unit 5"}}) {
    auto host = MakeHost(80, 45, h.busy, h.activeUnit);  // the picture fills 80x45 of a 128x64 texture
    ASSERT_TRUE(host);
    const Image last = RenderChecked(*host, 0, 4, h.label);
    EXPECT_EQ(host->StateBefore().activeTexture, h.activeUnit) << h.label;
    EXPECT_EQ(host->StateAfter().activeTexture, h.activeUnit) << h.label;
    // A tenth of a second into the loop the figure stands where it is,
    // eroding only at its downwind edge, and nothing is drawn away from it.
    const Image input = Performer(80, 45, 3 / 30.0);
    EXPECT_GT(MeanAlphaWhere(last, input, true), 0.7);
    EXPECT_LT(MeanAlphaWhere(last, input, false), 0.02);
  }
  // The debris stage draws the final picture with units of its own.
  auto host = MakeHost(80, 45, true, 5);
  ASSERT_TRUE(host);
  std::string why;
  ASSERT_TRUE(host->Instance().Set("Material", "Sand Dust", &why)) << why;
  ASSERT_TRUE(host->Instance().Set("Debris", "1", &why)) << why;
  RenderChecked(*host, 0, 4, "busy host on unit 5, debris");
  EXPECT_EQ(host->StateAfter().activeTexture, 5);
}

TEST_F(RealPluginTest, ManualProgressRunsFromWholeToGone) {
  auto host = MakeHost(64, 36);
  ASSERT_TRUE(host);
  ASSERT_TRUE(host->Instance().Set("Mode", "Manual"));
  ASSERT_TRUE(host->Instance().Set("Progress", 0.0f));
  // A figure standing still: nothing moves it, so at progress 0 the
  // picture comes back untouched, to the rounding of the 8-bit passes it
  // goes through, and the magenta padding never shows.
  const PerformerMotion still = PerformerMotion::Still();
  const Image whole = RenderChecked(*host, 0, 3, "progress 0", still);
  const Image input = Performer(64, 36, 0.0, still);
  EXPECT_LE(MaxDifference(whole, input), 2 / 255.0);

  ASSERT_TRUE(host->Instance().Set("Progress", 1.0f));
  const Image gone = RenderChecked(*host, 3, 3, "progress 1", still);
  EXPECT_LT(Coverage(gone, 0.5), 0.5 * Coverage(input, 0.5));
}

TEST_F(RealPluginTest, ExtremeParameterValuesStillGiveValidFrames) {
  const float kNan = std::numeric_limits<float>::quiet_NaN();
  const float kInf = std::numeric_limits<float>::infinity();
  auto host = MakeHost(32, 18);
  ASSERT_TRUE(host);
  int frame = 0;
  for (float v : {kNan, 1e30f, -1e30f, kInf, -kInf, 99.0f}) {
    for (const ParamInfo& p : host->Instance().Parameters().All())
      EXPECT_EQ(plugin->SetParameter(host->Instance().Handle(), p.index, v), kFFSuccess) << p.name;
    RenderChecked(*host, frame, 2, ("every parameter " + std::to_string(v)).c_str());
    frame += 2;
  }
}

TEST_F(RealPluginTest, RenderToolUsesTheRealPluginByDefault) {
  const auto dir = std::filesystem::temp_directory_path() / "qs_render_real_plugin";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string out = (dir / "sand.png").string();
  const std::vector<std::string> argv = {QS_HARNESS_TOOL, "render",  "--size",        "64x36",
                                         "--fps",         "10",      "--duration",    "0.5",
                                         "--set",         "Direction=90", "--set",    "Material=Sand Dust",
                                         "--key",         "luma",    "--out",         out};
  std::string output, why;
  int code = -1;
  ASSERT_TRUE(RunAndCapture(argv, &output, &code, &why, true)) << why;
  ASSERT_EQ(code, 0) << output;
  Image straight;
  ASSERT_TRUE(ReadImageFile(out, &straight, &why)) << why;
  EXPECT_EQ(straight.width, 64);
  EXPECT_EQ(PremultipliedProblems(Premultiplied(straight)), "");
  // The last frame (0.4 s) shows nothing away from the figure: a frame left
  // unwritten would show the host's clear there.
  EXPECT_LT(MeanAlphaWhere(Premultiplied(straight), Performer(64, 36, 0.4), false), 0.05);
  std::filesystem::remove_all(dir);
}
