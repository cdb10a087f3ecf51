// A second effect, built from its own folder by the same function as the
// product and loaded through its entry point as a host loads any plug-in: it
// is a plug-in of its own, and it draws the performer tinted where the
// performer is.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "BuiltPlugins.h"
#include "gl/GlContext.h"
#include "hosting/HostFrame.h"
#include "media/Fixtures.h"
#include "media/ImageChecks.h"
#include "os/HostOs.h"

using namespace harness;

namespace {

const char* BuiltPluginPath(const std::string& name) {
  for (const BuiltPlugin& p : kBuiltPlugins)
    if (name == p.name) return p.path;
  return nullptr;
}

class TintPluginTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { SetEnvironmentVariable("FX_DEMO_CLOCK", "1"); }
  void SetUp() override {
    std::string why;
    context = GlContext::Create(&why);
    ASSERT_TRUE(context) << why;
    const char* path = BuiltPluginPath("QorTint");
    ASSERT_TRUE(path) << "the build made no QorTint";
    plugin = PluginLoader::Load(path, &why);
    ASSERT_TRUE(plugin) << why;
  }
  void TearDown() override {
    if (context) {
      EXPECT_EQ(context->TakeErrors(), std::vector<std::string>());
    }
  }

  std::unique_ptr<GlContext> context;  // destroyed last
  std::unique_ptr<PluginLoader> plugin;
};

TEST_F(TintPluginTest, IsAPluginOfItsOwnOnTheSameFramework) {
  const PluginInfoStruct* info = plugin->Info();
  ASSERT_TRUE(info);
  EXPECT_EQ(std::string(info->PluginUniqueID, 4), "QSTN");
  EXPECT_STREQ(info->PluginName, "Qor Tint");
  const ParameterTable table = ParameterTable::Describe(*plugin);
  for (const char* own : {"Hue", "Amount", "Mix", "Render_Scale"}) EXPECT_TRUE(table.Find(own)) << own;
  EXPECT_FALSE(table.Find("Loop_Time")) << "the product's parameters are the product's";
}

// Amount blends the subject's colour toward the hue at the subject's own
// luma; the family's finish() keeps its alpha. Outside the subject nothing
// is drawn.
TEST_F(TintPluginTest, TintsThePerformerWhereThePerformerIs) {
  struct Case {
    float hue, amount;
    double r, g, b;  // the hue's colour
  };
  const Case cases[] = {
      {0.0f, 1.0f, 1, 0, 0},
      {1.0f / 3.0f, 1.0f, 0, 1, 0},
      {1.0f / 3.0f, 0.5f, 0, 1, 0},
      {2.0f / 3.0f, 0.0f, 0, 0, 1},  // no tint: the subject as it came
  };
  const int w = 96, h = 54;
  const Image input = Performer(w, h, 0.0, PerformerMotion::Still());
  for (const Case& c : cases) {
    SCOPED_TRACE("hue " + std::to_string(c.hue) + ", amount " + std::to_string(c.amount));
    FrameHostOptions options;
    options.width = w;
    options.height = h;
    std::string why;
    auto host = FrameHost::Create(*plugin, options, &why);
    ASSERT_TRUE(host) << why;
    ASSERT_TRUE(host->Instance().Set("Hue", c.hue, &why)) << why;
    ASSERT_TRUE(host->Instance().Set("Amount", c.amount, &why)) << why;
    ASSERT_TRUE(host->SetInput(input));
    for (int frame = 0; frame < 3; ++frame) ASSERT_EQ(host->Render(frame / 30.0), kFFSuccess);
    const Image out = host->ReadOutput();
    EXPECT_EQ(PremultipliedProblems(out), "");

    int subject = 0, outside = 0;
    double worst = 0, worstOutside = 0;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const Rgba in = input.Pixel(x, y), got = out.Pixel(x, y);
        if (in.a == 0.0) {
          ++outside;
          worstOutside = std::max(worstOutside, got.a);
          continue;
        }
        if (in.a < 1.0) continue;  // the anti-aliased rim
        ++subject;
        const double luma = 0.299 * in.r + 0.587 * in.g + 0.114 * in.b;
        const double want[3] = {in.r + (c.r * luma - in.r) * c.amount, in.g + (c.g * luma - in.g) * c.amount,
                                in.b + (c.b * luma - in.b) * c.amount};
        const double have[3] = {got.r, got.g, got.b};
        for (int k = 0; k < 3; ++k) worst = std::max(worst, std::abs(have[k] - want[k]));
        worst = std::max(worst, std::abs(got.a - 1.0));
      }
    }
    ASSERT_GT(subject, w * h / 20) << "the performer covers a good part of the frame";
    ASSERT_GT(outside, w * h / 4);
    EXPECT_LE(worst, 3.0 / 255.0) << "largest difference from the tinted subject";
    EXPECT_LE(worstOutside, 1.0 / 255.0) << "largest alpha where there is no subject";
  }
}

}  // namespace
