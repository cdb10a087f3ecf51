/*
 * Draws one step of a feedback trail: the input picture and the pair's current target go in, and
 * the result lands in the pair's next target, so the pass does not read what it writes.
 */
#include "passes/MotionPass.h"

#include "passes/FieldTargets.h"
#include "passes/FrameContext.h"
#include "passes/PassBindings.h"
#include "passes/PassPrograms.h"

namespace passes {

void RunMotionPass(FrameContext& f, FieldTargets& t, const MotionControls& c) {
  TargetPair& pair = t.motion;
  DrawPassReading(f.programs.motion, pair.Next(), f.quad,
           {{unit::kInput, f.input}, {unit::kMask, pair.Current().TextureName()}},
           [&](ShaderProgram& p) {
             p.SetVec2(uniform::kMaxUV, f.maxU, f.maxV);
             p.SetVec2(uniform::kFieldTexel, kFieldTexelX, f.fieldTexelY);
             p.SetFloat(uniform::kSens, c.sensitivity);
             p.SetFloat(uniform::kDecay, c.decay);
             p.SetFloat(uniform::kWarm, pair.warmup.Uniform());
           });
  // Comes after the draw, which still needs the old current target as its source.
  pair.Advance();
}

}  // namespace passes
