#pragma once
// Checks and measures on output pictures. Problem reports are readable text
// (empty when all is well) so a test can print them as they are.

#include <string>

#include "media/Image.h"

namespace harness {

// Every pixel premultiplied-valid: r, g, b <= a (within tolerance steps).
std::string PremultipliedProblems(const Image& image, int toleranceSteps = 0);
// Every channel finite and within 0..1, and r, g, b <= a + tolerance.
std::string PremultipliedProblems(const FloatImage& image, float tolerance = 1e-4f);

struct Rect {
  int x = 0, y = 0, width = 0, height = 0;  // top-down rows; width 0 means the whole picture
};

// Fraction of pixels in the region whose alpha is above the threshold (0..1).
double Coverage(const Image& image, double alphaAbove = 0.5, Rect region = {});
// Mean of each channel over the region, 0..1.
Rgba Mean(const Image& image, Rect region = {});
// Mean alpha (0..1) of `image` over the pixels where `mask` is fully opaque
// (alpha 255), or with `opaque` false fully transparent (alpha 0): where a
// subject is and where it is not. 0 when there is no such pixel.
double MeanAlphaWhere(const Image& image, const Image& mask, bool opaque);
// Largest and mean absolute channel difference, 0..1; pictures of different
// sizes differ by 1.
double MaxDifference(const Image& a, const Image& b);
double MeanDifference(const Image& a, const Image& b);
// Number of pixels where any channel differs by more than tolerance steps.
int CountDifferentPixels(const Image& a, const Image& b, int toleranceSteps = 0);

}  // namespace harness
