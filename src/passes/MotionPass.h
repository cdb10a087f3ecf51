#pragma once
// The motion field: a fading, slightly spreading trail of luma changes at
// field resolution, with this frame's luma kept for the next.

#include "passes/FrameControls.h"

namespace passes {

struct FrameContext;
struct FieldTargets;

void RunMotionPass(FrameContext& frame, FieldTargets& targets, const MotionControls& controls);

}  // namespace passes
