// The plug-in's look, frozen: every scene is rendered as a host renders it and
// each frame is held against the stored reference.
//
// References are tests/golden/<scene>.png, one per scene: its frames stacked
// top to bottom in a vertical strip, premultiplied RGBA bytes exactly as read
// back (a viewer shows them as straight colour, so soft edges look darker).
// scripts/golden-update.sh regenerates them; that is a deliberate act, made in
// its own commit that says why the look changed.
//
// On a mismatch the actual strip and a difference picture are written to
// golden-failures/ next to this program, and their paths printed.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "GoldenCompare.h"
#include "GoldenScenes.h"
#include "LoadedPluginTest.h"
#include "media/Fixtures.h"
#include "media/ImageChecks.h"
#include "media/ImageIo.h"

namespace {

using golden::Scene;
using harness::Image;

std::string ReferencePath(const Scene& scene) {
  return std::string(QS_SOURCE_DIR) + "/tests/golden/" + scene.name + ".png";
}

bool UpdateRequested() {
  const char* v = std::getenv("QS_GOLDEN_UPDATE");
  return v && *v && std::string(v) != "0";
}

class GoldenFrames : public golden::LoadedPluginTest<Scene> {
 protected:
  // The scene's frames as one strip; every frame checked for success, GL
  // errors, valid premultiplied colour and a subject that is still there
  // (so a reference can never be a run of blank frames).
  Image RenderStrip(const Scene& scene) {
    harness::FrameHostOptions options;
    options.width = golden::kWidth;
    options.height = golden::kHeight;
    auto host = HostWith(options, scene.settings);
    if (!host) return {};

    Image strip(golden::kWidth, golden::kHeight * golden::kFrames);
    for (int i = 0; i < golden::kFrames; ++i) {
      const double t = i / golden::kFramesPerSecond;
      EXPECT_TRUE(host->SetInput(harness::Performer(golden::kWidth, golden::kHeight, t)));
      EXPECT_EQ(host->Render(t), kFFSuccess) << "frame " << i;
      const auto errors = context_->TakeErrors();
      EXPECT_TRUE(errors.empty()) << "frame " << i << ": " << errors.front();
      const Image frame = host->ReadOutput();
      EXPECT_EQ(harness::PremultipliedProblems(frame), "") << "frame " << i;
      EXPECT_GT(harness::Coverage(frame, 0.0), 0.01) << "frame " << i << " is nearly empty";
      harness::Paste(strip, frame, 0, i * golden::kHeight);
    }
    return strip;
  }
};

TEST_P(GoldenFrames, MatchesReference) {
  const Scene& scene = GetParam();
  const Image actual = RenderStrip(scene);
  ASSERT_FALSE(actual.Empty());
  std::string why;

  if (UpdateRequested()) {
    ASSERT_FALSE(HasFailure()) << "not writing a reference from a failing render";
    ASSERT_TRUE(harness::WritePng(ReferencePath(scene), actual, &why)) << why;
    std::printf("wrote %s\n", ReferencePath(scene).c_str());
    return;
  }

  Image reference;
  ASSERT_TRUE(harness::ReadImageFile(ReferencePath(scene), &reference, &why))
      << why << "\n(scripts/golden-update.sh writes the references)";
  const auto frames = golden::CompareStrips(actual, reference, golden::kHeight, &why);
  ASSERT_FALSE(frames.empty()) << why;
  const std::string failures = golden::DescribeFailures(frames, golden::kWidth * golden::kHeight);
  if (failures.empty()) return;

  const std::string folder = harness::ExecutableFolder() + "golden-failures";
  std::filesystem::create_directories(folder);
  const std::string actualPath = folder + "/" + scene.name + ".actual.png";
  const std::string diffPath = folder + "/" + scene.name + ".diff.png";
  EXPECT_TRUE(harness::WritePng(actualPath, actual, &why)) << why;
  EXPECT_TRUE(harness::WritePng(diffPath, golden::DifferencePicture(actual, reference), &why)) << why;
  ADD_FAILURE() << "scene " << scene.name << " differs from " << ReferencePath(scene) << ":\n"
                << failures << "actual: " << actualPath << "\ndifference: " << diffPath;
}

INSTANTIATE_TEST_SUITE_P(Scenes, GoldenFrames, ::testing::ValuesIn(golden::Scenes()),
                         [](const ::testing::TestParamInfo<Scene>& info) { return info.param.name; });

}  // namespace
