#include "passes/FieldTargets.h"

#include "glbase/PassDraw.h"

namespace passes {

bool FieldTargets::Complete(bool motionEnabled, bool genericInertia) const {
  return mask.IsReady() && blur.IsReady() && field.BothReady() &&
         (!motionEnabled || motion.BothReady()) && physics.both[0].IsReady() &&
         physics.both[1].IsReady() && (!genericInertia || inertia.IsReady());
}

bool FieldTargets::Ensure(Size wanted, bool motionEnabled, bool genericInertia,
                          FrameClock& physicsClock, const Viewport& viewport) {
  if (size == wanted && Complete(motionEnabled, genericInertia)) return true;

  // Each set is made whole or not at all. A failure fails the frame, and
  // since Complete() then finds a target missing, the next frame makes the
  // family again rather than leaving it part made.
  const TargetDesc plain{wanted.width, wanted.height, GL_RGBA16F, false};
  // The motion and physics passes read their previous result from the start.
  const TargetDesc cleared{wanted.width, wanted.height, GL_RGBA16F, true};
  if (!MakeTargets({&mask, &blur, &field.target[0], &field.target[1]}, plain, viewport))
    return false;
  size = wanted;
  field.warmup.Restart();
  if (motionEnabled) {
    if (!MakeTargets({&motion.target[0], &motion.target[1]}, cleared, viewport)) return false;
    motion.warmup.Restart();
  }
  for (TwoTargetFramebuffer& b : physics.both) b.Free();
  if (!MakeTargets({&physics.phys[0], &physics.phys[1], &physics.spring[0], &physics.spring[1]},
                   cleared, viewport) ||
      !physics.both[0].Create(physics.spring[0], physics.phys[0]) ||
      !physics.both[1].Create(physics.spring[1], physics.phys[1]))
    return false;
  if (genericInertia && !MakeTargets({&inertia}, plain, viewport)) return false;
  physics.warmup.Restart();
  physicsClock.Restart();
  return true;
}

void FieldTargets::Release() {
  mask.FreeTarget();
  blur.FreeTarget();
  field.Free();
  motion.Free();
  for (int n = 0; n < 2; ++n) {
    physics.both[n].Free();
    physics.phys[n].FreeTarget();
    physics.spring[n].FreeTarget();
  }
  inertia.FreeTarget();
  size = {};
}

}  // namespace passes
