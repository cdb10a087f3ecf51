// The frame's shortcuts held to the frame written out in full: every scene is
// rendered by the normal build and by the reference build (the same plug-in
// built with -DQS_REFERENCE_FRAME=ON: every pixel gathers all 96 pieces, no
// tile splits, no folded program variants, the whole stabilised pair), side
// by side in one GL context, frame by frame, and the two must agree byte for
// byte. Each row is one ctest case, so the table runs in parallel.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "gl/GlContext.h"
#include "golden/LoadedPluginTest.h"
#include "hosting/HostFrame.h"
#include "hosting/PluginLoader.h"
#include "media/Fixtures.h"
#include "media/ImageChecks.h"
#include "os/HostOs.h"

namespace {

using harness::Image;

// A setting as a host sends it: by element name or text, or as the raw
// float (for -0.0 and values a text would not carry).
struct Setting {
  std::string name;
  std::string text;
  float value = 0.0f;
  bool raw = false;
};

Setting Text(std::string name, std::string text) { return {std::move(name), std::move(text)}; }
Setting Raw(std::string name, float value) { return {std::move(name), "", value, true}; }

struct Scene {
  std::string name;
  std::vector<Setting> settings;
  int width = 128, height = 72;
  int frames = 14;
  double fps = 10.0;
  bool padded = true;        // the picture in a power-of-two texture
  int compareFrom = 0;       // frames before this one are rendered, not compared
};

void PrintTo(const Scene& scene, std::ostream* out) { *out << scene.name; }

std::string Describe(const Image& a, const Image& b) {
  int differing = 0, worst = 0, worstX = 0, worstY = 0;
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      int step = 0;
      for (int c = 0; c < 4; ++c) step = std::max(step, std::abs(int(a.At(x, y)[c]) - int(b.At(x, y)[c])));
      if (!step) continue;
      ++differing;
      if (step > worst) worst = step, worstX = x, worstY = y;
    }
  }
  if (!differing) return "";
  std::ostringstream s;
  s << differing << " pixels differ, worst by " << worst << "/255 at (" << worstX << ", " << worstY << ")";
  return s.str();
}

// The normal build is the fixture's plug-in; the reference build is loaded
// beside it.
class ReferenceFrames : public golden::LoadedPluginTest<Scene> {
 protected:
  void SetUp() override {
    golden::LoadedPluginTest<Scene>::SetUp();
    if (HasFatalFailure()) return;
    std::string why;
    reference_ = harness::PluginLoader::Load(QS_REFERENCE_PLUGIN_PATH, &why);
    ASSERT_TRUE(reference_) << why;
  }

  void TearDown() override {
    reference_.reset();
    golden::LoadedPluginTest<Scene>::TearDown();
  }

  std::unique_ptr<harness::FrameHost> Host(const harness::PluginLoader& plugin, const Scene& scene) {
    harness::FrameHostOptions options;
    options.width = scene.width;
    options.height = scene.height;
    if (!scene.padded) {
      options.hardwareWidth = scene.width;
      options.hardwareHeight = scene.height;
    }
    std::string why;
    auto host = harness::FrameHost::Create(plugin, options, &why);
    EXPECT_TRUE(host) << why;
    if (!host) return nullptr;
    for (const Setting& s : scene.settings) {
      const bool ok = s.raw ? host->Instance().Set(s.name, s.value, &why)
                            : host->Instance().Set(s.name, s.text, &why);
      EXPECT_TRUE(ok) << s.name << ": " << why;
    }
    return host;
  }

  // Frame i of the scene, the same input and time to both builds, with no
  // GL error.
  void RenderBoth(harness::FrameHost& normal, harness::FrameHost& reference, const Scene& scene,
                  int i) {
    const double t = i / scene.fps;
    const Image input = harness::Performer(scene.width, scene.height, t);
    ASSERT_TRUE(normal.SetInput(input) && reference.SetInput(input));
    ASSERT_EQ(normal.Render(t), kFFSuccess) << "frame " << i;
    ASSERT_EQ(reference.Render(t), kFFSuccess) << "frame " << i;
    const auto errors = context_->TakeErrors();
    ASSERT_TRUE(errors.empty()) << "frame " << i << ": " << errors.front();
  }

  std::unique_ptr<harness::PluginLoader> reference_;
};

// The whole-show bound is a suite of its own: its scenes are long, and the
// byte-exact test covers the short ones.
class ReferenceShows : public ReferenceFrames {};

TEST_P(ReferenceFrames, NormalBuildGivesTheReferenceBytes) {
  const Scene& scene = GetParam();
  auto normal = Host(*plugin_, scene);
  auto reference = Host(*reference_, scene);
  ASSERT_TRUE(normal && reference);
  double covered = 0.0;
  for (int i = 0; i < scene.frames; ++i) {
    const double t = i / scene.fps;
    ASSERT_NO_FATAL_FAILURE(RenderBoth(*normal, *reference, scene, i));
    if (i < scene.compareFrom) continue;
    const Image a = normal->ReadOutput();
    const Image b = reference->ReadOutput();
    ASSERT_EQ(harness::PremultipliedProblems(b), "") << "frame " << i;
    covered = std::max(covered, harness::Coverage(b, 0.0));
    const std::string difference = Describe(a, b);
    ASSERT_EQ(difference, "") << "frame " << i << " (t = " << t << " s)";
  }
  // A blank pair of frames would agree as well.
  EXPECT_GT(covered, 0.01);
}

// Per frame of a show: how many pixels differ by more than 1/255, the
// worst step, and the mean step over every channel.
struct FrameDifference {
  int beyondOne = 0;
  int worst = 0;
  double mean = 0.0;
};

FrameDifference Measure(const Image& a, const Image& b) {
  FrameDifference d;
  double sum = 0.0;
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      int step = 0;
      for (int c = 0; c < 4; ++c) {
        const int s = std::abs(int(a.At(x, y)[c]) - int(b.At(x, y)[c]));
        sum += s;
        step = std::max(step, s);
      }
      if (step > 1) ++d.beyondOne;
      d.worst = std::max(d.worst, step);
    }
  }
  d.mean = sum / (4.0 * a.width * a.height);
  return d;
}

// A shortcut that is not byte-exact is held over a whole show at a size
// where the fields and the picture differ: in every frame at most 1/255 on
// 99.9 % of the pixels and 2/255 anywhere, and its difference must not grow
// with time, since the fields carry state from frame to frame.
TEST_P(ReferenceShows, AShowStaysWithinTheShortcutsBounds) {
  const Scene& scene = GetParam();
  auto normal = Host(*plugin_, scene);
  auto reference = Host(*reference_, scene);
  ASSERT_TRUE(normal && reference);
  const int window = scene.frames / 6;
  double early = 0.0, late = 0.0, covered = 0.0;
  for (int i = 0; i < scene.frames; ++i) {
    const double t = i / scene.fps;
    ASSERT_NO_FATAL_FAILURE(RenderBoth(*normal, *reference, scene, i));
    const Image a = normal->ReadOutput();
    const Image b = reference->ReadOutput();
    covered = std::max(covered, harness::Coverage(b, 0.0));
    const FrameDifference d = Measure(a, b);
    ASSERT_LE(d.worst, 2) << "frame " << i << " (t = " << t << " s): " << Describe(a, b);
    ASSERT_LE(d.beyondOne, a.width * a.height / 1000) << "frame " << i << ": " << Describe(a, b);
    if (i >= window && i < 2 * window) early += d.mean;
    if (i >= scene.frames - window) late += d.mean;
  }
  // Growth: the last window's mean step against the second's (the first
  // holds the fields' warm-up), with room for one pixel's rounding.
  EXPECT_LE(late, 1.5 * early + window * 1.0 / (scene.width * scene.height))
      << "the difference grows over the show";
  EXPECT_GT(covered, 0.01);
}

const char* const kMaterials[] = {"Fragment", "Solid", "Leaf Paper", "Water", "Viscous",
                                  "Gas Fire", "Light", "Sparks", "Sand Dust", "Digital"};

std::string Identifier(std::string text) {
  for (char& c : text)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return text;
}

std::vector<Scene> MaterialScenes() {
  std::vector<Scene> scenes;
  for (const char* material : kMaterials) {
    for (const char* scale : {"Full", "50%"}) {
      Scene s;
      s.name = Identifier(std::string(material) + "_scale_" + scale);
      s.settings = {Text("Material", material), Text("Debris", "1"), Text("Render_Scale", scale)};
      scenes.push_back(s);
    }
  }
  return scenes;
}

// Studio 3D, Volume 3D, motion reveal and inertia, each off or on: every
// combination, since each off value folds a step out of the main program.
std::vector<Scene> FeatureScenes() {
  std::vector<Scene> scenes;
  for (unsigned bits = 0; bits < 16; ++bits) {
    Scene s;
    s.name = "features";
    s.width = 96;
    s.height = 54;
    s.frames = 10;
    const bool studio = bits & 1u, volume = bits & 2u, motion = bits & 4u, inertia = bits & 8u;
    s.name += studio ? "_studio" : "";
    s.name += volume ? "_volume" : "";
    s.name += motion ? "_motion" : "";
    s.name += inertia ? "_inertia" : "";
    if (!bits) s.name += "_off";
    s.settings = {Raw("Studio_3D", studio ? 0.8f : 0.0f), Raw("Volume_3D", volume ? 1.0f : 0.0f),
                  Text("Motion_Mode", motion ? "Motion" : "No Motion"),
                  Raw("Inertia", inertia ? 1.5f : 0.0f)};
    scenes.push_back(s);
  }
  // -0.0 may fold only where its picture is the one of 0; a tiny value
  // that is not zero must not fold at all.
  for (float v : {-0.0f, 1e-30f}) {
    Scene s;
    s.name = std::signbit(v) ? "features_negative_zero" : "features_tiny";
    s.width = 96;
    s.height = 54;
    s.frames = 10;
    s.settings = {Raw("Studio_3D", v), Raw("Volume_3D", v), Raw("Inertia", v)};
    scenes.push_back(s);
  }
  return scenes;
}

// Pieces in the states that stress the bins: blown to every edge of the
// frame at full wind, streaked and squeezed at speed, fading late in a
// show, and past the 512th debris frame, where the seed cycles.
std::vector<Scene> DebrisScenes() {
  std::vector<Scene> scenes;
  for (const char* direction : {"0", "90", "180", "270"}) {
    for (const char* material : {"Gas Fire", "Leaf Paper"}) {
      Scene s;
      s.name = Identifier(std::string("edge_") + direction + "_" + material);
      s.settings = {Text("Material", material), Text("Debris", "1"), Text("Direction", direction),
                    Text("Wind", "1")};
      s.frames = 24;
      scenes.push_back(s);
    }
  }
  for (const char* material : {"Sparks", "Water", "Fragment"}) {
    Scene s;
    s.name = Identifier(std::string("fast_") + material);
    s.settings = {Text("Material", material), Text("Debris", "1"), Text("Wind", "2.5"),
                  Text("Loop_Time", "2")};
    s.frames = 20;
    s.fps = 5.0;  // long steps: far travel per frame, long squeezes
    scenes.push_back(s);
  }
  for (const char* material : {"Gas Fire", "Sand Dust", "Digital"}) {
    Scene s;
    s.name = Identifier(std::string("late_") + material);
    s.settings = {Text("Material", material), Text("Debris", "1")};
    s.width = 64;
    s.height = 36;
    s.frames = 530;
    s.fps = 60.0;
    s.compareFrom = 500;
    scenes.push_back(s);
  }
  for (bool padded : {true, false}) {
    Scene s;
    s.name = padded ? "input_padded" : "input_unpadded";
    s.padded = padded;
    s.settings = {Text("Material", "Solid"), Text("Debris", "1"), Text("Motion_Mode", "Motion")};
    scenes.push_back(s);
    s.name += "_no_debris";
    s.settings = {Text("Motion_Mode", "Motion"), Raw("Inertia", 1.0f)};
    scenes.push_back(s);
  }
  return scenes;
}

// Ten seconds at 60 frames per second: the bench's default frame, and a
// debris frame.
std::vector<Scene> ShowScenes() {
  std::vector<Scene> scenes;
  for (const char* material : {"None", "Sand Dust"}) {
    Scene s;
    s.name = Identifier(std::string("show_") + material);
    s.settings = {Text("Material", material), Text("Debris", "1")};
    s.width = 320;
    s.height = 180;
    s.frames = 600;
    s.fps = 60.0;
    s.padded = false;
    scenes.push_back(s);
  }
  return scenes;
}

std::string Name(const ::testing::TestParamInfo<Scene>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Materials, ReferenceFrames, ::testing::ValuesIn(MaterialScenes()), Name);
INSTANTIATE_TEST_SUITE_P(Features, ReferenceFrames, ::testing::ValuesIn(FeatureScenes()), Name);
INSTANTIATE_TEST_SUITE_P(Debris, ReferenceFrames, ::testing::ValuesIn(DebrisScenes()), Name);
INSTANTIATE_TEST_SUITE_P(Shows, ReferenceShows, ::testing::ValuesIn(ShowScenes()), Name);

}  // namespace
