/*
 * Measures two RGBA strips against each other pixel by pixel. CompareStrips reduces each frame to
 * a count and its worst pixel, and DescribeFailures turns the frames that fail Passes into text.
 * DifferencePicture works from the images again, not from that list, and relies on both having one
 * size, which CompareStrips checks.
 */
#include "GoldenCompare.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace golden {

std::vector<FrameDifference> CompareStrips(const harness::Image& actual, const harness::Image& reference,
                                           int frameHeight, std::string* whyNot) {
  // The test for a positive height comes before the modulo, so a zero height never divides. Two
  // empty strips pass and give an empty list with whyNot left as it was.
  if (actual.width != reference.width || actual.height != reference.height || frameHeight <= 0 ||
      actual.height % frameHeight != 0) {
    std::ostringstream s;
    s << "strip is " << actual.width << "x" << actual.height << ", reference " << reference.width << "x"
      << reference.height << " (frames " << frameHeight << " high)";
    *whyNot = s.str();
    return {};
  }
  std::vector<FrameDifference> frames(static_cast<std::size_t>(actual.height / frameHeight));
  for (int y = 0; y < actual.height; ++y) {
    FrameDifference& f = frames[static_cast<std::size_t>(y / frameHeight)];
    f.frame = y / frameHeight;
    for (int x = 0; x < actual.width; ++x) {
      const std::uint8_t* a = actual.At(x, y);
      const std::uint8_t* r = reference.At(x, y);
      int step = 0;
      // The largest of the four channel differences, alpha included; offsets of 1, 0, 0 and 12
      // make a step of 12.
      for (int c = 0; c < 4; ++c) step = std::max(step, std::abs(int(a[c]) - int(r[c])));
      if (step == 0) continue;
      ++f.differingPixels;
      // Strictly greater, so among equal steps the first pixel in row order is kept.
      if (step > f.worstStep) {
        f.worstStep = step;
        f.worstX = x;
        // Turns the strip row into a frame row: with frames 20 high, row 23 is row 3 of frame 1.
        f.worstY = y % frameHeight;
      }
    }
  }
  return frames;
}

harness::Image DifferencePicture(const harness::Image& actual, const harness::Image& reference) {
  harness::Image out(actual.width, actual.height);
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      const std::uint8_t* a = actual.At(x, y);
      const std::uint8_t* r = reference.At(x, y);
      std::uint8_t* o = out.At(x, y);
      // Alpha differences show in all three channels on top of the colour ones.
      const int da = std::abs(int(a[3]) - int(r[3]));
      for (int c = 0; c < 3; ++c) {
        const int d = std::max(std::abs(int(a[c]) - int(r[c])), da);
        // One step gives 80, 11 give 240, and from 12 on the value stays at 255.
        o[c] = static_cast<std::uint8_t>(d == 0 ? 0 : std::min(255, 64 + 16 * d));
      }
      o[3] = 255;
    }
  }
  return out;
}

std::string DescribeFailures(const std::vector<FrameDifference>& frames, int pixelsPerFrame) {
  std::ostringstream s;
  const FrameDifference* worst = nullptr;
  for (const FrameDifference& f : frames) {
    if (f.Passes(pixelsPerFrame)) continue;
    s << "  frame " << f.frame << ": " << f.differingPixels << " pixels differ, worst by " << f.worstStep
      << "/255 at (" << f.worstX << ", " << f.worstY << ")\n";
    // Only failing frames get here, and a tie keeps the earlier one.
    if (!worst || f.worstStep > worst->worstStep) worst = &f;
  }
  if (worst) {
    s << "  worst: frame " << worst->frame << ", pixel (" << worst->worstX << ", " << worst->worstY << ") off by "
      << worst->worstStep << "/255\n";
  }
  return s.str();
}

}  // namespace golden
