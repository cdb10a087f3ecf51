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
  // Before the frame's first draw: makes the pairs the stage needs and
  // decides what it draws. True when the stabilise pass will draw; then
  // frame.input is the stabilised picture for the rest of the frame.
  bool Prepare(FrameContext& frame, const StabilisationControls& controls);
  // The stage's draws, as Prepare decided.
  void Draw(FrameContext& frame, const StabilisationControls& controls);
  void Release();

  bool Active() const { return active_; }
  bool RevealActive() const { return revealActive_; }
  // Whether this frame's reveal pass draws, as Prepare decided.
  bool RevealDraws() const { return plan_.draws && plan_.reveal; }
  Size StoredSize() const { return size_; }
  const TargetPair& Stabilised() const { return stabilised_; }
  const TargetPair& Reveal() const { return reveal_; }

 private:
  bool EnsureTargets(const Size& wanted, const Viewport& viewport);
  bool EnsureRevealTargets(const Viewport& viewport);

  struct Plan {
    bool draws = false;
    bool reveal = false;   // the reveal pass draws too
    bool texels = false;   // the pair has the input's size: the fetching program
    Size drawn;            // the part of the pair the stabilise pass draws
  };

  Plan plan_;  // this frame's
  TargetPair stabilised_;
  TargetPair reveal_;
  Size size_;
  bool active_ = false;
  bool revealActive_ = false;
};

}  // namespace passes
