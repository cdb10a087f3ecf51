#pragma once
// The mask field: coverage and luma at field resolution, blurred into a soft
// and a wide channel, then smoothed over time into the field pair.

#include "passes/FrameControls.h"

namespace passes {

struct FrameContext;
struct FieldTargets;

void RunMaskField(FrameContext& frame, FieldTargets& targets, const MaskFieldControls& controls);

}  // namespace passes
