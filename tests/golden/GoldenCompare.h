#pragma once
// How a rendered strip of frames is held against its reference: frame by
// frame, with the tolerance that absorbs rounding but not a change of look,
// and the pictures a developer needs to see what moved.

#include <string>
#include <vector>

#include "media/Image.h"

namespace golden {

// A frame matches when no channel is off by more than this many steps and at
// most this fraction of its pixels differ at all.
constexpr int kChannelTolerance = 1;
constexpr double kDifferingPixelShare = 0.001;

struct FrameDifference {
  int frame = 0;
  int differingPixels = 0;   // any channel off by at least one step
  int worstStep = 0;         // largest channel difference, in steps of 1/255
  int worstX = 0, worstY = 0;  // within the frame, top row 0
  bool Passes(int pixelsPerFrame) const {
    return worstStep <= kChannelTolerance &&
           differingPixels <= static_cast<int>(kDifferingPixelShare * pixelsPerFrame);
  }
};

// Compares two strips of `frameHeight`-high frames stacked top to bottom.
// Strips of different sizes are reported through `whyNot` and give no list.
std::vector<FrameDifference> CompareStrips(const harness::Image& actual, const harness::Image& reference,
                                           int frameHeight, std::string* whyNot);

// Opaque picture of where the strips differ: black where equal, each channel's
// difference magnified so a single step is visible.
harness::Image DifferencePicture(const harness::Image& actual, const harness::Image& reference);

// One line per failing frame and the worst of them, empty when all pass.
std::string DescribeFailures(const std::vector<FrameDifference>& frames, int pixelsPerFrame);

}  // namespace golden
