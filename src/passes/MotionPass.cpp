#include "passes/MotionPass.h"

#include <algorithm>

#include "framework/FrameworkParams.h"
#include "passes/FieldTargets.h"
#include "passes/FrameContext.h"
#include "passes/FrameParams.h"
#include "passes/FrameTiming.h"
#include "passes/PassBindings.h"
#include "passes/PassPrograms.h"

namespace passes {

void RunMotionPass(FrameContext& f, FieldTargets& t) {
  // Outside 0..1 the shader's threshold edges would cross; the range's ends
  // are the most and least sensitive the pass can be.
  const float sens = std::clamp(ReadParam(f.fx, fxparam::kMotionSens, 0.5f), 0.0f, 1.0f);
  const float decay = TrailDecay(ReadParam(f.fx, fxparam::kMotionDecay, 0.9f), f.previousDt);
  TargetPair& pair = t.motion;
  DrawPass(f.programs.motion, pair.Next(), f.quad,
           {{unit::kInput, f.input, uniform::kInputTexture},
            {unit::kMask, pair.Current().TextureName(), uniform::kPrevTex}},
           [&](ShaderProgram& p) {
             p.SetVec2(uniform::kMaxUV, f.maxU, f.maxV);
             p.SetVec2(uniform::kFieldTexel, kFieldTexelX, f.fieldTexelY);
             p.SetFloat(uniform::kSens, sens);
             p.SetFloat(uniform::kDecay, decay);
             p.SetFloat(uniform::kWarm, pair.warmup.Uniform());
           });
  pair.Advance();
}

}  // namespace passes
