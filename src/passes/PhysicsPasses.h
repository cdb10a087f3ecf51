#pragma once
// Body physics at field resolution: optical flow of the subject and a damped
// spring driven by the body's acceleration: one shader with two outputs,
// drawn without the flow where a tile test finds it unused.

namespace passes {

struct FrameContext;
struct FieldTargets;

// Both physics stages; `inertia` scales how strongly the body drives the spring.
void RunPhysics(FrameContext& frame, FieldTargets& targets, float inertia);

}  // namespace passes
