#pragma once
// How big every framework target is, as pure arithmetic on the host's sizes
// so that the rules can be checked without a GL context. Rounding is halves
// away from zero throughout; the precision of each rule is stated with it.

#include <cstdint>

namespace passes {

struct Size {
  int width = 0;
  int height = 0;
  bool operator==(const Size& o) const { return width == o.width && height == o.height; }
  bool operator!=(const Size& o) const { return !(*this == o); }
  bool Empty() const { return width <= 0 || height <= 0; }
  double Pixels() const { return double(width) * double(height); }
};

// The subject fields are a fixed 480 texels wide whatever the output.
constexpr int kFieldWidth = 480;
constexpr float kFieldTexelX = 0.0020833334f;

// 480 x (announced aspect), at least 16 lines; zero sizes count as 1.
int FieldHeight(std::uint32_t announcedWidth, std::uint32_t announcedHeight);

// Render scale for the Render_Scale option value: 1 Full, 2 75%, 3 50%,
// anything else Auto (full size up to about 9.8 million pixels, above that
// the pixel count of 3840 x 2160).
float RenderScaleFor(float option, int width, int height);

// max(16, round(side x s)), products in single precision.
Size RenderSize(int width, int height, float scale);

// Unrounded render height: decides whether the pre pass keeps 720 lines.
long RawRenderHeight(int height, float scale);

// Above four million render pixels the inertia low-pass leaves the main
// program and runs once per frame at field resolution.
bool InertiaPrecompute(bool genericInertia, Size render);

// The host's input texture, each side at least 1 and at most INT_MAX.
Size InputTextureSize(std::uint32_t hardwareWidth, std::uint32_t hardwareHeight);

// The stabilised input has the input texture's layout, the picture filling
// maxU x maxV of it; below full scale it is limited so that the picture's
// part holds the render size on each side (all of it when unpadded).
Size StabilisedSize(std::uint32_t hardwareWidth, std::uint32_t hardwareHeight, float maxU,
                    float maxV, float scale, Size render);

// The part of the stabilised pair that later passes read. The mask, motion
// and history passes and every effect (through srcPM) read the stabilised
// picture at positions clamped to the picture, up to maxU x maxV itself,
// where bilinear filtering also weighs the next texel out. So the picture
// plus one texel row and column (rounded up when the picture does not end
// on a texel edge), never more than the pair.
Size StabilisedRegion(Size pair, float maxU, float maxV);

struct PreSettings {
  float scale = 0.5f;
  double maxPixels = 1036800.0;
  Size fixed;  // width above 0 replaces the computed size
};

// At least 720 lines (or the render's lines when it has fewer), within the
// pixel budget.
Size PreSize(Size render, long rawRenderHeight, const PreSettings& settings);

// Both cap at the pixel count of 1920 x 1080 and keep at least 8 per side.
Size StateSize(int viewportWidth, int viewportHeight, float scale);
Size HistorySize(int viewportWidth, int viewportHeight, float scale);

}  // namespace passes
