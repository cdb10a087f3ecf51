/*
 * Works out target sizes and the render scale from the host's dimensions, without keeping any
 * state. Most rules scale a side, round it through RoundClamped and raise it to a minimum; the
 * pre, state and history sizes are then shrunk to a pixel budget. The stabilised sizes instead
 * follow from the input texture and the fraction of it the picture fills.
 */
#include "passes/SizeRules.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace passes {

namespace {

constexpr double kCappedPixels = 2073600.0;  // 1920 x 1080
constexpr double kAutoPixels = 8294400.0;    // 3840 x 2160

// Rounds halves away from zero and keeps the result representable, so a
// silly size becomes a big number the target checks refuse, never UB.
long RoundClamped(double v) {
  // Written as a negated comparison so that NaN also ends up as 0.
  if (!(v > 0.0)) return 0;
  if (v >= double(INT_MAX)) return INT_MAX;
  return std::lround(v);
}

int AtLeast(long v, int minimum) { return int(std::max<long>(v, minimum)); }

// Scales both sides by the same root, which keeps the aspect: 3840 x 2160 with a cap of 2073600
// has four times too many pixels, so k is 0.5 and the result 1920 x 1080. Fractions are cut off to
// stay within the cap, though the minimum can lift a very thin size above it.
Size CapPixels(Size s, double cap, int minimum) {
  const double pixels = s.Pixels();
  if (pixels <= cap) return s;
  const double k = 1.0 / std::sqrt(pixels / cap);
  return {AtLeast(long(s.width * k), minimum), AtLeast(long(s.height * k), minimum)};
}

Size ScaledCapped(int width, int height, float scale) {
  const Size s{AtLeast(RoundClamped(float(width) * scale), 8),
               AtLeast(RoundClamped(float(height) * scale), 8)};
  return CapPixels(s, kCappedPixels, 8);
}

}  // namespace

// 1920 x 1080 gives 480 * 1080 / 1920 = 270 lines; 4000 x 100 gives 12, raised to 16.
int FieldHeight(std::uint32_t announcedWidth, std::uint32_t announcedHeight) {
  const double w = std::max<double>(1.0, announcedWidth);
  const double h = std::max<double>(1.0, announcedHeight);
  return AtLeast(RoundClamped(kFieldWidth * h / w), 16);
}

float RenderScaleFor(float option, int width, int height) {
  // An option that is not finite counts as Auto.
  const double choice = std::isfinite(option) ? std::round(double(option)) : 0.0;
  if (choice == 1.0) return 1.0f;
  if (choice == 2.0) return 0.75f;
  if (choice == 3.0) return 0.5f;
  const double pixels = double(width) * double(height);
  if (pixels <= 1.0) return 1.0f;
  // The root turns a ratio of pixels into a factor per side: 7680 x 4320 has four times the target
  // count and gets 0.5.
  const double r = std::sqrt(kAutoPixels / pixels);
  return r < 0.92 ? float(r) : 1.0f;
}

Size RenderSize(int width, int height, float scale) {
  return {AtLeast(RoundClamped(float(width) * scale), 16),
          AtLeast(RoundClamped(float(height) * scale), 16)};
}

long RawRenderHeight(int height, float scale) { return RoundClamped(float(height) * scale); }

// 2560 x 1440 is 3686400 pixels and stays below the limit; 3840 x 2160 exceeds it.
bool InertiaPrecompute(bool genericInertia, Size render) {
  return genericInertia && render.Pixels() > 4000000.0;
}

namespace {
// Texels of a pair side with the input's layout whose picture part (the
// fraction `filled` of it) holds at least `render` texels.
int PairSideFor(int render, float filled) {
  if (!(filled > 0.0f && filled < 1.0f)) return render;
  // To hold 960 texels of picture at a fill of 0.9375, the side has to be 1024.
  const double side = std::ceil(double(render) / double(filled));
  return side >= double(INT_MAX) ? INT_MAX : int(side);
}
}  // namespace

Size InputTextureSize(std::uint32_t hardwareWidth, std::uint32_t hardwareHeight) {
  // Limited while still unsigned, since a value above INT_MAX would not fit the int.
  return {int(std::min<std::uint32_t>(std::max<std::uint32_t>(1u, hardwareWidth), INT_MAX)),
          int(std::min<std::uint32_t>(std::max<std::uint32_t>(1u, hardwareHeight), INT_MAX))};
}

Size StabilisedSize(std::uint32_t hardwareWidth, std::uint32_t hardwareHeight, float maxU,
                    float maxV, float scale, Size render) {
  Size s = InputTextureSize(hardwareWidth, hardwareHeight);
  if (scale < 0.999f) {
    // The minimum means this can only shrink a side, never exceed the input texture.
    s.width = std::min(s.width, PairSideFor(render.width, maxU));
    s.height = std::min(s.height, PairSideFor(render.height, maxV));
  }
  return s;
}

namespace {
int ReadSide(int side, float filled) {
  if (!(filled > 0.0f && filled < 1.0f)) return side;
  // A side of 1024 filled to 0.9375 gives 960 texels of picture plus one, 961.
  return int(std::min<double>(side, std::ceil(double(side) * double(filled)) + 1.0));
}
}  // namespace

Size StabilisedRegion(Size pair, float maxU, float maxV) {
  return {ReadSide(pair.width, maxU), ReadSide(pair.height, maxV)};
}

// A 1920 x 1080 render at scale 0.5 would have 540 lines, so the factor is raised to give 1280 x
// 720. A raw height of 720 or less takes the whole render unless the scale already asks for more.
Size PreSize(Size render, long rawRenderHeight, const PreSettings& settings) {
  // A fixed size skips both the line minimum and the pixel budget.
  if (settings.fixed.width > 0) return settings.fixed;
  float f = settings.scale;
  float h = float(render.height) * f;
  if (rawRenderHeight > 720) {
    if (h < 720.0f) {
      f = 720.0f / float(render.height);
      h = float(render.height) * f;
    }
  } else if (float(render.height) > h) {
    f = 1.0f;
    h = float(render.height);
  }
  const Size s{AtLeast(RoundClamped(f * float(render.width)), 8), AtLeast(RoundClamped(h), 8)};
  // The budget comes last and can undercut 720 lines: 1720 x 720 with a budget of 1036800 becomes
  // 1573 x 658.
  return CapPixels(s, std::max(4096.0, settings.maxPixels), 8);
}

Size StateSize(int viewportWidth, int viewportHeight, float scale) {
  return ScaledCapped(viewportWidth, viewportHeight, scale);
}

Size HistorySize(int viewportWidth, int viewportHeight, float scale) {
  return ScaledCapped(viewportWidth, viewportHeight, scale);
}

}  // namespace passes
