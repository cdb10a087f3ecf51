#include "passes/FieldTargets.h"

#include "passes/PassDraw.h"

namespace passes {

namespace {

bool Remake(RenderTarget& t, const Size& s) {
  t.FreeTarget();
  return t.CreateTarget(GLuint(s.width), GLuint(s.height), GL_RGBA16F);
}

}  // namespace

bool FieldTargets::Complete(bool motionEnabled, bool genericInertia) const {
  return mask.IsReady() && blur.IsReady() && field.BothReady() &&
         (!motionEnabled || motion.BothReady()) && physics.both[0].IsReady() &&
         physics.both[1].IsReady() && (!genericInertia || inertia.IsReady());
}

bool FieldTargets::Ensure(int width, int height, bool motionEnabled, bool genericInertia,
                          FrameClock& physicsClock) {
  const Size wanted{width, height};
  // Unlike a bare check of the mask and blur targets, a family that failed
  // part way is made again on the next frame rather than left missing.
  if (size == wanted && Complete(motionEnabled, genericInertia)) return true;

  if (!Remake(mask, wanted) || !Remake(blur, wanted) || !Remake(field.target[0], wanted) ||
      !Remake(field.target[1], wanted)) {
    return false;
  }
  size = wanted;
  field.warmup.Restart();

  const Viewport saved = Viewport::Current();
  bool ok = true;
  if (motionEnabled) {
    ok = Remake(motion.target[0], wanted) && Remake(motion.target[1], wanted);
    if (ok) {
      ClearTarget(motion.target[0]);
      ClearTarget(motion.target[1]);
      motion.warmup.Restart();
    }
  }
  for (int n = 0; ok && n < 2; ++n) {
    physics.both[n].Free();
    ok = Remake(physics.phys[n], wanted) && Remake(physics.spring[n], wanted) &&
         physics.both[n].Create(physics.spring[n], physics.phys[n]);
    if (ok && n == 0 && genericInertia) ok = Remake(inertia, wanted);
    if (ok) {
      ClearTarget(physics.phys[n]);
      ClearTarget(physics.spring[n]);
    }
  }
  saved.Apply();
  if (!ok) return false;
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
