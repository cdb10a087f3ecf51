// The CPU side: the performer subject has the properties later tests rely
// on, conversions and files keep pictures intact, and the checks find what
// they claim to find.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "media/Fixtures.h"
#include "media/ImageChecks.h"
#include "media/ImageIo.h"

using namespace harness;

namespace {

// Horizontal centre of mass of alpha, in pixels.
double AlphaCentreX(const Image& img) {
  // Alpha is the weight, so soft edge pixels count in part and transparent ones not at all.
  double sum = 0, weight = 0;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      const double a = img.At(x, y)[3];
      // The half puts the weight at the pixel's centre: a lone opaque pixel in column 0 gives 0.5,
      // and a full row of width w gives w / 2.
      sum += a * (x + 0.5);
      weight += a;
    }
  // A wholly transparent picture has no centre; -1 lies outside the picture and avoids dividing by
  // zero.
  return weight > 0 ? sum / weight : -1;
}

}  // namespace

TEST(Performer, IsAnOpaqueShadedFigureOnTransparencyWithASoftEdge) {
  const int w = 320, h = 180;
  const Image img = Performer(w, h, 0.0, PerformerMotion::Still());
  EXPECT_EQ(PremultipliedProblems(img), "");
  // Background fully transparent, corners included.
  for (auto [x, y] : {std::pair{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}, {10, h / 2}})
    EXPECT_EQ(img.At(x, y)[3], 0) << x << "," << y;
  const double coverage = Coverage(img, 0.99);
  EXPECT_GT(coverage, 0.03);
  EXPECT_LT(coverage, 0.25);

  // Along a row through the torso: transparent, a short ramp, opaque, a ramp, transparent.
  const PerformerPlacement place = PlacePerformer(w, h, 0.0, PerformerMotion::Still());
  // Rows count downwards, so subtracting goes up from the feet: 0.905 * 180 * 0.8 is about 130
  // pixels.
  const int row = static_cast<int>(place.feetY - 0.905 * h * 0.8);  // through the head
  int partial = 0, opaque = 0;
  double minLuma = 1, maxLuma = 0;
  for (int x = 0; x < w; ++x) {
    const Rgba p = img.Pixel(x, row);
    if (p.a > 0 && p.a < 1) ++partial;
    // The exact comparison holds because a stored 255 divided by 255 is exactly 1.
    if (p.a == 1) {
      ++opaque;
      // Rec. 709 luma weights. Alpha is 1 here, so the premultiplied colour is the plain colour
      // and needs no division.
      const double luma = 0.2126 * p.r + 0.7152 * p.g + 0.0722 * p.b;
      minLuma = std::min(minLuma, luma);
      maxLuma = std::max(maxLuma, luma);
    }
  }
  EXPECT_GT(opaque, 10);
  EXPECT_GE(partial, 2);  // one edge pixel or two on each side
  EXPECT_LE(partial, 4);
  EXPECT_GT(maxLuma - minLuma, 0.2);  // shading and texture
  EXPECT_NEAR(AlphaCentreX(img), place.centreX, 2.0);
}

TEST(Performer, TravelsAndWavesItsArmsOverTime) {
  const int w = 160, h = 90;
  const PerformerMotion motion;
  const Image a = Performer(w, h, 0.0, motion);
  // A quarter of the period is the extreme of the swing, where the centre is expected at w * (0.5
  // + travel).
  const Image b = Performer(w, h, motion.travelPeriod / 4, motion);  // furthest right
  EXPECT_GT(AlphaCentreX(b) - AlphaCentreX(a), 0.08 * w);
  EXPECT_NEAR(PlacePerformer(w, h, motion.travelPeriod / 4, motion).centreX, w * (0.5 + motion.travel), 1e-6);

  // With no travel, only the arms change between two phases of the wave.
  PerformerMotion waving = motion;
  // Keeps the body in place, so that a difference in alpha between the two pictures comes from the
  // arms.
  waving.travel = 0;
  // A quarter and three quarters of the period are the two opposite extremes of the wave.
  const Image up = Performer(w, h, waving.wavePeriod / 4, waving);
  const Image down = Performer(w, h, 3 * waving.wavePeriod / 4, waving);
  // Each region is x, y, width, height. At 160 x 90 the upper two are 80 x 45 halves, and the
  // lower one covers rows 67 to 88.
  const Rect upperLeft{0, 0, w / 2, h / 2}, upperRight{w / 2, 0, w / 2, h / 2}, lower{0, h * 3 / 4, w, h / 4};
  EXPECT_GT(Mean(up, upperLeft).a - Mean(down, upperLeft).a, 0.005);  // left arm raised, then lowered
  // The sign is reversed because the arms move against each other: the right one is down while the
  // left is up.
  EXPECT_LT(Mean(up, upperRight).a - Mean(down, upperRight).a, -0.005);
  EXPECT_EQ(MaxDifference(Performer(w, h, 0, waving), Performer(w, h, 0, waving)), 0.0);  // deterministic
  EXPECT_LT(std::abs(Mean(up, lower).a - Mean(down, lower).a), 0.002);  // legs still
}

TEST(Performer, WorksAtTinyAndOddSizes) {
  // The first entry spells out std::pair because the type of the list cannot be deduced from bare
  // braces.
  for (auto [w, h] : {std::pair{32, 18}, {7, 5}, {1, 1}, {33, 100}}) {
    const Image img = Performer(w, h, 1.3);
    ASSERT_EQ(img.width, w);
    ASSERT_EQ(img.height, h);
    EXPECT_EQ(PremultipliedProblems(img), "") << w << "x" << h;
  }
  // The figure is required to show at 32 x 18, where 2% means at least 12 of 576 pixels; the
  // smaller sizes are held only to their dimensions and valid pixels.
  EXPECT_GT(Coverage(Performer(32, 18, 0.0), 0.5), 0.02);
}

TEST(Fixtures, FlatPicturesHoldTheirValues) {
  // Half of 255 is 127.5, which rounds up to 128; red equals alpha because the white is
  // premultiplied.
  EXPECT_EQ(HalfTransparentWhite(4, 4).Pixel(2, 2).a, 128 / 255.0);
  EXPECT_EQ(HalfTransparentWhite(4, 4).Pixel(2, 2).r, 128 / 255.0);
  const Image ramp = LumaRamp(11, 3);
  EXPECT_EQ(ramp.At(0, 1)[0], 0);
  // Column 5 of 0 to 10 is the midpoint, again 127.5 rounded up.
  EXPECT_EQ(ramp.At(5, 1)[1], 128);
  EXPECT_EQ(ramp.At(10, 1)[2], 255);
  EXPECT_EQ(ramp.At(10, 1)[3], 255);
  // Green stays 0.4 * 255 = 102 despite the alpha of 0.8: the colour is taken as already
  // premultiplied, not scaled again.
  EXPECT_EQ(SolidColor(2, 2, 0.2, 0.4, 0.6, 0.8).Pixel(1, 1).g, 102 / 255.0);
}

TEST(PictureConversions, StraightAndPremultipliedRoundTrip) {
  Image straight(3, 1);
  const std::uint8_t px[] = {200, 100, 50, 128, 255, 255, 255, 0, 10, 20, 30, 255};
  std::copy(std::begin(px), std::end(px), straight.rgba.begin());
  const Image pm = Premultiplied(straight);
  // 200 * 128 / 255 is 100.4, stored as 100.
  EXPECT_EQ(pm.At(0, 0)[0], 100);
  EXPECT_EQ(pm.At(1, 0)[0], 0);  // zero alpha premultiplies to black
  EXPECT_EQ(PremultipliedProblems(pm), "");
  const Image back = Straightened(pm);
  // Rounding to bytes loses a little: 100 * 255 / 128 gives about 199, so the way back is checked
  // with a tolerance.
  EXPECT_LE(std::abs(back.At(0, 0)[0] - 200), 1);
  EXPECT_LE(std::abs(back.At(0, 0)[2] - 50), 2);
  // This pixel began as white with zero alpha; premultiplying erased its colour, and it comes back
  // black.
  EXPECT_EQ(back.At(1, 0)[0], 0);
  EXPECT_EQ(back.At(2, 0)[1], 20);
}

TEST(PictureConversions, ResizingKeepsFlatAreasAndCompositingIsOpaque) {
  const Image flat = SolidColor(37, 21, 0.25, 0.5, 0.0, 0.5);
  for (auto [w, h] : {std::pair{8, 5}, {100, 60}, {37, 21}}) {
    const Image r = Resized(flat, w, h);
    EXPECT_LE(MaxDifference(r, SolidColor(w, h, 0.25, 0.5, 0.0, 0.5)), 1 / 255.0) << w;
  }
  const Image over = Over(HalfTransparentWhite(4, 4), SolidOpaque(4, 4, {0, 0, 0}));
  // The white adds 128 and the black beneath adds nothing, while the opaque lower picture brings
  // alpha up to 255.
  EXPECT_EQ(over.At(1, 1)[0], 128);
  EXPECT_EQ(over.At(1, 1)[3], 255);
  const Image board = Checkerboard(4, 4, 2, {200, 200, 200}, {50, 50, 50});
  // Cells are 2 pixels wide: one step across changes the colour, and one step across and one down
  // changes it back.
  EXPECT_EQ(board.At(0, 0)[0], 200);
  EXPECT_EQ(board.At(2, 0)[0], 50);
  EXPECT_EQ(board.At(2, 2)[0], 200);
}

TEST(PictureFiles, PngKeepsEveryByteAndUnreadableFilesSayWhy) {
  const auto dir = std::filesystem::temp_directory_path() / "qs_harness_picture_test";
  std::filesystem::create_directories(dir);
  // PNG stores straight alpha, so the picture is converted first; the bytes must then come back
  // unaltered.
  const Image original = Straightened(Performer(48, 27, 0.4));
  const std::string path = (dir / "p.png").string();
  std::string why;
  ASSERT_TRUE(WritePng(path, original, &why)) << why;
  Image read;
  ASSERT_TRUE(ReadImageFile(path, &read, &why)) << why;
  EXPECT_EQ(read.width, 48);
  EXPECT_EQ(read.height, 27);
  EXPECT_EQ(read.rgba, original.rgba);

  EXPECT_FALSE(ReadImageFile((dir / "missing.png").string(), &read, &why));
  EXPECT_NE(why.find("missing.png"), std::string::npos);
  // Writing does not create missing folders; it fails.
  EXPECT_FALSE(WritePng((dir / "no_such_dir" / "x.png").string(), original, &why));
  std::filesystem::remove_all(dir);
}

TEST(PictureChecks, FindInvalidPixelsAndMeasureRegions) {
  Image img = SolidColor(4, 4, 0.5, 0.5, 0.5, 0.5);
  EXPECT_EQ(PremultipliedProblems(img), "");
  img.At(3, 2)[1] = 200;  // green above alpha
  const std::string report = PremultipliedProblems(img);
  EXPECT_NE(report.find("1 of 16"), std::string::npos) << report;
  EXPECT_NE(report.find("(3,2)"), std::string::npos) << report;
  // Alpha is 128 and green 200, an excess of 72, which a tolerance of 80 lets pass.
  EXPECT_EQ(PremultipliedProblems(img, 80), "");

  FloatImage f(2, 1);
  f.At(0, 0)[3] = 1.0f;
  // NaN compares false with everything, so a check that merely asks whether a colour exceeds alpha
  // would miss it.
  f.At(1, 0)[0] = std::nanf("");
  EXPECT_NE(PremultipliedProblems(f).find("(1,0)"), std::string::npos);
  f.At(1, 0)[0] = 0.0f;
  // With the NaN removed, the fault left is an alpha above 1, although no colour exceeds it.
  f.At(1, 0)[3] = 1.5f;
  EXPECT_FALSE(PremultipliedProblems(f).empty());

  Image half = SolidColor(4, 4, 0, 0, 0, 0);
  // Columns 0 and 1 become opaque black: 8 of 16 pixels, so half of the picture and the whole of
  // its left half are covered.
  for (int y = 0; y < 4; ++y) half.At(0, y)[3] = half.At(1, y)[3] = 255;
  EXPECT_DOUBLE_EQ(Coverage(half), 0.5);
  EXPECT_DOUBLE_EQ(Coverage(half, 0.5, {0, 0, 2, 4}), 1.0);
  EXPECT_DOUBLE_EQ(Mean(half, {2, 0, 2, 4}).a, 0.0);
  // Both pictures are black, so these 8 pixels differ in alpha alone, and that must be enough to
  // count them.
  EXPECT_EQ(CountDifferentPixels(half, SolidColor(4, 4, 0, 0, 0, 0)), 8);
  EXPECT_DOUBLE_EQ(MaxDifference(half, Image(3, 3)), 1.0);
}
