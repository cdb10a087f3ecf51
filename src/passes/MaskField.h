#pragma once
// The mask field: coverage and luma at field resolution, blurred into a soft
// and a wide channel, then smoothed over time into the field pair.

namespace passes {

struct FrameContext;
struct FieldTargets;

struct MaskFieldControls {
  float maskMode = 0.0f;  // 0 alpha, 1 luma key, 2 full frame
  float lumaKey = 0.12f;
  float amin = 1.0f;
};

void RunMaskField(FrameContext& frame, FieldTargets& targets, const MaskFieldControls& controls);

}  // namespace passes
