#pragma once
// The mask field's blurs: the coverage the mask pass wrote, blurred into a
// soft and a wide channel in place, each blur drawn without its taps where
// a tile test finds them all 0.

namespace passes {

struct FrameContext;
struct FieldTargets;

// Both blurs of the mask target (through the blur target), after the mask
// pass; the field blend follows.
void RunMaskBlurs(FrameContext& frame, FieldTargets& targets);

}  // namespace passes
