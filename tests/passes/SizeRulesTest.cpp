// Size rules of the framework's targets, as tables of host sizes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "passes/SizeRules.h"

using passes::Size;

TEST(SizeRules, FieldHeightFollowsTheAnnouncedAspect) {
  struct Case { unsigned w, h; int expected; };
  const Case cases[] = {
      {1920, 1080, 270}, {1080, 1920, 853}, {480, 8, 16},  {0, 0, 480},
      {0, 1080, 518400}, {1920, 0, 16},     {640, 480, 360}, {481, 1, 16},
  };
  for (const auto& c : cases)
    EXPECT_EQ(passes::FieldHeight(c.w, c.h), c.expected) << c.w << "x" << c.h;
}

TEST(SizeRules, RenderScaleOptionsAndAuto) {
  struct Case { float option; int w, h; float expected; };
  const Case cases[] = {
      {0, 3840, 2160, 1.0f},   // exactly the Auto budget: full size
      {0, 5120, 2880, 0.75f},  // renders at 3840 x 2160
      {0, 1920, 1080, 1.0f},
      {0, 1, 1, 1.0f},
      {0, 0, 0, 1.0f},
      {1, 5120, 2880, 1.0f},   // Full
      {2, 20, 20, 0.75f},
      {3, 20, 20, 0.5f},
      {2.6f, 100, 100, 0.5f},  // rounds to 50%
      {7, 5120, 2880, 0.75f},  // unknown elements behave as Auto
      {std::numeric_limits<float>::quiet_NaN(), 5120, 2880, 0.75f},
      {1e30f, 100, 100, 1.0f},
  };
  for (const auto& c : cases)
    EXPECT_FLOAT_EQ(passes::RenderScaleFor(c.option, c.w, c.h), c.expected)
        << c.option << " " << c.w << "x" << c.h;
}

TEST(SizeRules, RenderSizeAndInertiaPrecompute) {
  struct Case { int w, h; float s; Size render; bool inertiaPre; };
  const Case cases[] = {
      {20, 20, 0.5f, {16, 16}, false},
      {5120, 2880, 0.75f, {3840, 2160}, true},
      {3840, 2160, 1.0f, {3840, 2160}, true},
      {1920, 1080, 1.0f, {1920, 1080}, false},
      {2000, 2000, 1.0f, {2000, 2000}, false},  // exactly 4,000,000: not above
      {1920, 1080, 0.5f, {960, 540}, false},
      {0, 0, 1.0f, {16, 16}, false},
  };
  for (const auto& c : cases) {
    const Size r = passes::RenderSize(c.w, c.h, c.s);
    EXPECT_EQ(r, c.render) << c.w << "x" << c.h << " @" << c.s;
    EXPECT_EQ(passes::InertiaPrecompute(true, r), c.inertiaPre) << c.w << "x" << c.h;
    EXPECT_FALSE(passes::InertiaPrecompute(false, r));
  }
}

TEST(SizeRules, StabilisedSizeIsTheInputTextureLimitedByAScaledRender) {
  struct Case { unsigned hw, hh; float u, v, s; Size render; Size expected; };
  const Case cases[] = {
      {2048, 2048, 1.0f, 1.0f, 1.0f, {1920, 1080}, {2048, 2048}},
      {2048, 2048, 1.0f, 1.0f, 0.5f, {960, 540}, {960, 540}},
      {640, 360, 1.0f, 1.0f, 0.5f, {960, 540}, {640, 360}},
      {0, 0, 1.0f, 1.0f, 1.0f, {16, 16}, {1, 1}},
      {2048, 2048, 1.0f, 1.0f, 0.999f, {1918, 1079}, {2048, 2048}},
      // 1920 x 1080 padded to 2048 x 2048: the picture's part holds the render.
      {2048, 2048, 0.9375f, 0.52734375f, 0.5f, {960, 540}, {1024, 1024}},
      {2048, 2048, 0.9375f, 0.52734375f, 0.75f, {1440, 810}, {1536, 1536}},
      {2048, 2048, 0.9375f, 0.52734375f, 1.0f, {1920, 1080}, {2048, 2048}},
      // 1366 x 768 in 2048 x 1024 at 75%: rounded up, never a texel short.
      {2048, 1024, 1366.0f / 2048.0f, 0.75f, 0.75f, {1025, 576}, {1537, 768}},
      // A record that claims more picture than texture is taken as unpadded.
      {2048, 2048, 1.5f, NAN, 0.5f, {960, 540}, {960, 540}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(passes::StabilisedSize(c.hw, c.hh, c.u, c.v, c.s, c.render), c.expected)
        << c.hw << "x" << c.hh << " (" << c.u << ", " << c.v << ") @" << c.s;
}

TEST(SizeRules, StabilisedRegionIsThePicturePlusTheTexelFilteringTouches) {
  struct Case { Size pair; float u, v; Size expected; };
  const Case cases[] = {
      // 1280 x 720 in 2048 x 1024, at full scale and at 50% (pair 1024 x 512).
      {{2048, 1024}, 0.625f, 0.703125f, {1281, 721}},
      {{1024, 512}, 0.625f, 0.703125f, {641, 361}},
      // Unpadded, or a picture that ends one texel short of the pair.
      {{1280, 720}, 1.0f, 1.0f, {1280, 720}},
      {{64, 64}, 63.0f / 64.0f, 63.0f / 64.0f, {64, 64}},
      // A picture edge inside a texel: that texel and the next one.
      {{1537, 768}, 1366.0f / 2048.0f, 0.75f, {1027, 577}},
      // Records that claim no or more picture than texture read everything.
      {{2048, 2048}, 1.5f, NAN, {2048, 2048}},
      {{2048, 2048}, 0.0f, -1.0f, {2048, 2048}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(passes::StabilisedRegion(c.pair, c.u, c.v), c.expected)
        << c.pair.width << "x" << c.pair.height << " (" << c.u << ", " << c.v << ")";
}

TEST(SizeRules, PreSizeKeepsAtLeast720LinesWithinTheBudget) {
  struct Case { int w, h; float s; Size expected; };
  const Case cases[] = {
      {1920, 1080, 1.0f, {1280, 720}}, {2560, 1440, 1.0f, {1280, 720}},
      {3840, 2160, 1.0f, {1357, 763}}, {1280, 720, 1.0f, {1280, 720}},
      {640, 360, 1.0f, {640, 360}},    {1920, 1080, 0.5f, {960, 540}},
      {1080, 1920, 1.0f, {540, 960}},  {4, 4, 1.0f, {16, 16}},
  };
  const passes::PreSettings sand;  // scale 0.5, budget 1,036,800
  for (const auto& c : cases) {
    const Size render = passes::RenderSize(c.w, c.h, c.s);
    EXPECT_EQ(passes::PreSize(render, passes::RawRenderHeight(c.h, c.s), sand), c.expected)
        << c.w << "x" << c.h << " @" << c.s;
  }
  passes::PreSettings tiny;
  tiny.maxPixels = 10.0;  // the budget never drops below 4096 pixels
  EXPECT_EQ(passes::PreSize({640, 360}, 360, tiny), (Size{85, 48}));
  passes::PreSettings fixed;
  fixed.fixed = {256, 64};
  EXPECT_EQ(passes::PreSize({3840, 2160}, 2160, fixed), (Size{256, 64}));
}

TEST(SizeRules, StateAndHistorySizesCapAtFullHd) {
  struct Case { int w, h; float scale; Size expected; };
  const Case cases[] = {
      {1920, 1080, 1.0f, {1920, 1080}}, {2560, 1440, 1.0f, {1920, 1080}},
      {3840, 2160, 1.0f, {1920, 1080}}, {1920, 1080, 0.5f, {960, 540}},
      {10, 10, 0.5f, {8, 8}},           {0, 0, 1.0f, {8, 8}},
      {10000, 1000, 1.0f, {4553, 455}},
      {100000, 10, 1.0f, {100000, 10}},  // a million pixels: under the cap
  };
  for (const auto& c : cases) {
    EXPECT_EQ(passes::StateSize(c.w, c.h, c.scale), c.expected) << c.w << "x" << c.h;
    EXPECT_EQ(passes::HistorySize(c.w, c.h, c.scale), c.expected) << c.w << "x" << c.h;
  }
}
