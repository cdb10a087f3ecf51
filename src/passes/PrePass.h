#pragma once
// The effect's once-per-frame pre pass into a smaller float target, and its
// state passes into a persistent pair.

#include "glbase/ShaderProgram.h"
#include "passes/FrameTiming.h"
#include "passes/SizeRules.h"
#include "passes/TargetPair.h"

class BoundInputs;

namespace passes {

struct FrameContext;
struct FieldTargets;

// Inputs the pre, state and main programs share: the frame's input, the
// mask field, the motion and physics fields and the beat clock.
void BindSharedFields(FrameContext& frame, const FieldTargets& fields, ShaderProgram& program,
                      BoundInputs& inputs, float beatClock);

class PrePass {
 public:
  // Before the frame's first draw: makes the target at this frame's size.
  // False when it cannot be made; the pass then skips this frame.
  bool Prepare(const FrameContext& frame);
  void Run(FrameContext& frame, const FieldTargets& fields, float beatClock);
  // Binds preTex and preTexel when the pre target holds this frame's result.
  void Bind(ShaderProgram& program, BoundInputs& inputs) const;
  void Release();

  Size StoredSize() const { return size_; }
  const RenderTarget& Target() const { return target_; }

 private:
  RenderTarget target_;
  Size size_;
};

class StatePass {
 public:
  // Before the frame's first draw: makes the pair at this frame's size and
  // decides whether its clock restarts (a new pair, a jump in time), which
  // clears the pair before the passes draw. False when it cannot be made.
  bool Prepare(const FrameContext& frame);
  void Run(FrameContext& frame, const FieldTargets& fields, const PrePass& pre, float beatClock);
  // Binds stateTex, stateTexel and stateDt when the pair exists.
  void Bind(ShaderProgram& program, BoundInputs& inputs) const;
  void Release();

  Size StoredSize() const { return size_; }
  const TargetPair& Pair() const { return pair_; }
  float Dt() const { return clock_.Dt(); }
  double LastTime() const { return clock_.LastTime(); }
  bool ResetLastFrame() const { return resetLastFrame_; }

 private:
  TargetPair pair_;  // its warm-up counter is unused: a reset clears instead
  Size size_;
  StateClock clock_;
  bool resetLastFrame_ = false;
};

}  // namespace passes
