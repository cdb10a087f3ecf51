#pragma once
// The stabilisation stage at input resolution: a temporally smoothed copy of
// the input whose keyed edge does not flicker (it replaces the input for the
// rest of the frame), and the motion-reveal trail computed from it.

#include "passes/FrameControls.h"
#include "glbase/PassDraw.h"
#include "passes/SizeRules.h"
#include "passes/TargetPair.h"

namespace passes {

struct FrameContext;

class Stabilisation {
 public:
  // Runs the stage; true when the stabilise pass drew, and then frame.input
  // is the stabilised picture.
  bool Run(FrameContext& frame, const StabilisationControls& controls);
  void Release();

  bool Active() const { return active_; }
  bool RevealActive() const { return revealActive_; }
  bool RevealDrew() const { return revealDrew_; }
  Size StoredSize() const { return size_; }
  const TargetPair& Stabilised() const { return stabilised_; }
  const TargetPair& Reveal() const { return reveal_; }

 private:
  bool EnsureTargets(const Size& wanted, const Viewport& viewport);
  bool EnsureRevealTargets(const Viewport& viewport);

  TargetPair stabilised_;
  TargetPair reveal_;
  Size size_;
  bool active_ = false;
  bool revealActive_ = false;
  bool revealDrew_ = false;
};

}  // namespace passes
