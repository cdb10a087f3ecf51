// The tolerance of the frame comparison: rounding passes, a visible change or
// a scatter of small ones fails, and the failing frame is the one reported.

#include <gtest/gtest.h>

#include "GoldenCompare.h"

namespace {

using harness::Image;

constexpr int kW = 100, kH = 20;  // 2000 pixels a frame: 2 may differ

// Two frames of mid grey stacked; `changes` pixels of frame 1 raised by `step`.
Image Strip(int changes, int step) {
  Image img(kW, 2 * kH);
  for (auto& b : img.rgba) b = 128;
  for (int i = 0; i < changes; ++i) img.At(i % kW, kH + i / kW)[1] = static_cast<std::uint8_t>(128 + step);
  return img;
}

TEST(GoldenCompare, ToleranceTable) {
  struct Case {
    const char* what;
    int changes, step;
    bool passes;
  };
  const Case cases[] = {
      {"identical", 0, 0, true},
      {"one pixel one step", 1, 1, true},
      {"0.1 % of pixels one step", 2, 1, true},
      {"more than 0.1 % of pixels one step", 3, 1, false},
      {"one pixel two steps", 1, 2, false},
      {"one pixel far off", 1, 100, false},
  };
  const Image reference = Strip(0, 0);
  for (const Case& c : cases) {
    std::string why;
    const auto frames = golden::CompareStrips(Strip(c.changes, c.step), reference, kH, &why);
    ASSERT_EQ(frames.size(), 2u) << c.what << ": " << why;
    EXPECT_TRUE(frames[0].Passes(kW * kH)) << c.what;
    EXPECT_EQ(frames[1].Passes(kW * kH), c.passes) << c.what;
    EXPECT_EQ(golden::DescribeFailures(frames, kW * kH).empty(), c.passes) << c.what;
  }
}

TEST(GoldenCompare, ReportsTheWorstPixelAndShowsIt) {
  Image actual = Strip(0, 0);
  actual.At(7, kH + 3)[3] = 140;  // alpha, frame 1, 12 steps
  actual.At(9, 5)[0] = 129;       // frame 0, 1 step
  const Image reference = Strip(0, 0);
  std::string why;
  const auto frames = golden::CompareStrips(actual, reference, kH, &why);
  ASSERT_EQ(frames.size(), 2u) << why;
  EXPECT_EQ(frames[1].worstStep, 12);
  EXPECT_EQ(frames[1].worstX, 7);
  EXPECT_EQ(frames[1].worstY, 3);
  EXPECT_NE(golden::DescribeFailures(frames, kW * kH).find("worst: frame 1, pixel (7, 3)"), std::string::npos);

  const Image diff = golden::DifferencePicture(actual, reference);
  EXPECT_EQ(diff.At(0, 0)[0], 0);
  EXPECT_GT(diff.At(9, 5)[0], 0);           // a single step is visible
  EXPECT_GT(diff.At(7, kH + 3)[2], 64);     // an alpha change shows in every channel
}

TEST(GoldenCompare, RefusesStripsOfAnotherSize) {
  std::string why;
  EXPECT_TRUE(golden::CompareStrips(Image(kW, kH), Image(kW, 2 * kH), kH, &why).empty());
  EXPECT_NE(why.find("reference"), std::string::npos);
}

}  // namespace
