// A host that hands the picture in the corner of a larger texture gets the
// frames of the same picture in a texture of its own size. The plug-in
// leaves most of a padded stabilised copy undrawn, so this holds only while
// it draws every texel that filtering at the picture's edge reads.
//
// The picture's top and right edges are a band of one colour and the
// padding is that colour too: filtering at the edge then weighs in what
// clamping would repeat in the unpadded texture, and any texel of the copy
// left undrawn there (transparent black) shows in the mask and the picture.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "LoadedPluginTest.h"
#include "media/Fixtures.h"
#include "media/ImageChecks.h"

namespace {

using harness::Image;

constexpr int kWidth = 160, kHeight = 90;  // 256 x 128 when padded
constexpr int kFrames = 12;
constexpr int kBand = 3;
constexpr std::array<std::uint8_t, 4> kEdge{153, 77, 51, 255};

Image BandedPerformer(double t) {
  Image picture = harness::Performer(kWidth, kHeight, t);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      if (y < kBand || x >= kWidth - kBand) {
        std::copy(kEdge.begin(), kEdge.end(), picture.At(x, y));
      }
  return picture;
}

struct Case {
  const char* what;
  golden::Settings settings;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.what; }

class PaddedInput : public golden::LoadedPluginTest<Case> {
 protected:
  std::vector<Image> Render(bool padded) {
    harness::FrameHostOptions options;
    options.width = kWidth;
    options.height = kHeight;
    options.hardwareWidth = padded ? 0 : kWidth;  // 0: the next power of two
    options.hardwareHeight = padded ? 0 : kHeight;
    options.inputPadding = kEdge;
    auto host = HostWith(options, GetParam().settings);
    if (!host) return {};
    std::vector<Image> frames;
    for (int i = 0; i < kFrames; ++i) {
      const double t = i / 10.0;
      EXPECT_TRUE(host->SetInput(BandedPerformer(t)));
      EXPECT_EQ(host->Render(t), kFFSuccess) << "frame " << i;
      frames.push_back(host->ReadOutput());
      EXPECT_EQ(harness::PremultipliedProblems(frames.back()), "") << "frame " << i;
    }
    return frames;
  }
};

TEST_P(PaddedInput, FramesEqualThoseOfAnUnpaddedTexture) {
  const std::vector<Image> padded = Render(true);
  const std::vector<Image> own = Render(false);
  ASSERT_EQ(padded.size(), size_t(kFrames));
  ASSERT_EQ(own.size(), size_t(kFrames));
  for (int i = 0; i < kFrames; ++i) {
    // Not a blank comparison: the performer and the edge band are there.
    ASSERT_GT(harness::Coverage(own[i], 0.0), 0.01) << "frame " << i;
    int worst = 0, wx = 0, wy = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        for (int ch = 0; ch < 4; ++ch) {
          const int d = std::abs(int(padded[i].At(x, y)[ch]) - int(own[i].At(x, y)[ch]));
          if (d > worst) worst = d, wx = x, wy = y;
        }
    EXPECT_LE(worst, 1) << "frame " << i << ": " << worst << "/255 at (" << wx << ", " << wy
                        << ") from the top left";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Scales, PaddedInput,
    ::testing::Values(Case{"full", {}}, Case{"half", {{"Render_Scale", "50%"}}},
                      Case{"reveal", {{"Motion_Mode", "Motion"}}},
                      Case{"reveal_half", {{"Motion_Mode", "Motion"}, {"Render_Scale", "50%"}}}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.what); });

}  // namespace
