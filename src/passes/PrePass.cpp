/*
 * Draws the effect's pre pass into one target and its state passes into a pair whose halves take
 * turns, then offers both results to later programs as a texture with its texel size. In each
 * class Prepare comes before Run, and an empty size_ is the sign by which Run and Bind do nothing.
 * The pre pass must run before the state passes, which may read its result. StatePass::Prepare
 * only notes that a reset is due; Run does the clearing.
 */
#include "passes/PrePass.h"

#include "framework/FXBase.h"
#include "passes/FieldTargets.h"
#include "passes/FrameContext.h"
#include "passes/PassBindings.h"
#include "passes/PassPrograms.h"

namespace passes {

void BindSharedFields(FrameContext& f, const FieldTargets& fields, ShaderProgram& p,
                      BoundInputs& inputs, float beatClock) {
  inputs.Bind({unit::kInput, f.input.name});
  p.SetVec2(uniform::kMaxUV, f.input.usedU, f.input.usedV);
  inputs.Bind({unit::kMask, fields.field.Current().TextureName()});
  p.SetVec2(uniform::kFieldTexel, kFieldTexelX, f.fieldTexelY);
  p.SetFloat(uniform::kBeatClock, beatClock);
  // Bound under the same setting that decides whether the motion program is built.
  if (f.settings.motionEnabled) inputs.Bind({unit::kMotion, fields.motion.Current().TextureName()});
  inputs.Bind({unit::kPhys, fields.physics.CurrentPhys().TextureName()});
}

// --- pre ---------------------------------------------------------------------

bool PrePass::Prepare(const FrameContext& f) {
  PreSettings settings;
  settings.scale = f.settings.preScale;
  settings.maxPixels = f.settings.preMaxPixels;
  settings.fixed = {f.settings.preFixedWidth, f.settings.preFixedHeight};
  const Size wanted = PreSize(f.render, RawRenderHeight(f.viewport.height, f.scale), settings);
  if (wanted != size_ || !target_.IsReady()) {
    // A fixed size asks for full float precision; an effect that reads only
    // red gets that channel alone.
    static constexpr GLenum kFormats[2][2] = {{GL_RGBA16F, GL_RGBA32F}, {GL_R16F, GL_R32F}};
    // The first index is red only, the second a fixed size: four channels with a fixed width of
    // 512 pick kFormats[0][1], GL_RGBA32F, and red only without a fixed size picks GL_R16F.
    const GLenum format = kFormats[f.settings.preRedOnly][settings.fixed.width > 0];
    // Without its target the pre pass skips this frame; the next tries again.
    const bool made = MakeTargets({&target_}, {wanted.width, wanted.height, format, false},
                                  f.viewport);
    // An empty size after a failure differs from any real size wanted, which is what brings the
    // next frame back into this branch.
    size_ = made ? wanted : Size{};
  }
  return size_.width > 0;
}

void PrePass::Run(FrameContext& f, const FieldTargets& fields, float beatClock) {
  if (size_.width <= 0) return;
  DrawPassBindingInputs(f.programs.pre, target_, f.quad, [&](ShaderProgram& p, BoundInputs& inputs) {
    f.fx.SendStandardUniforms(p);
    f.fx.SendParamUniforms(p);
    // The resolution is the render size, not that of the smaller target. The target's own step
    // goes into kPreTexel: 480 x 270 gives 1/480 and 1/270.
    p.SetVec2(uniform::kResolution, float(f.render.width), float(f.render.height));
    BindSharedFields(f, fields, p, inputs, beatClock);
    p.SetVec2(uniform::kPreTexel, 1.0f / float(size_.width), 1.0f / float(size_.height));
  });
  f.viewport.Apply();
}

void PrePass::Bind(ShaderProgram& p, BoundInputs& inputs) const {
  if (size_.width <= 0) return;
  inputs.Bind({unit::kPre, target_.TextureName()});
  p.SetVec2(uniform::kPreTexel, 1.0f / float(size_.width), 1.0f / float(size_.height));
}

void PrePass::Release() {
  target_.FreeTarget();
  // Emptied together with the target, so that Bind cannot offer a freed texture.
  size_ = {};
}

// --- state -------------------------------------------------------------------

bool StatePass::Prepare(const FrameContext& f) {
  // Cleared first, so a failed Prepare leaves no reset standing from an earlier frame.
  resetLastFrame_ = false;
  const Size wanted = StateSize(f.viewport.width, f.viewport.height, f.settings.stateScale);
  const double now = f.hostTime;
  bool reset = false;
  if (wanted != size_ || !pair_.BothReady()) {
    // A new pair is cleared below. Without it the state passes skip this
    // frame and the next tries again.
    if (!MakeTargets({&pair_.target[0], &pair_.target[1]},
                     {wanted.width, wanted.height, GL_RGBA16F, false}, f.viewport)) {
      size_ = {};
      clock_.Advance(now);  // keeps the time line; nothing to clear
      return false;
    }
    size_ = wanted;
    // A new pair holds no earlier state, so the clock restarts and the clear is asked for
    // together.
    clock_.Restart(now);
    reset = true;
  } else {
    reset = clock_.Advance(now);
  }
  resetLastFrame_ = reset;
  return true;
}

void StatePass::Run(FrameContext& f, const FieldTargets& fields, const PrePass& pre,
                    float beatClock) {
  if (size_.width <= 0) return;
  if (resetLastFrame_) {
    // The first iteration reads the current half, so old contents there would leak into the new
    // state. Clearing both halves makes it irrelevant which one is current.
    for (const RenderTarget& t : pair_.target) ScopedPassTarget clear(t, ScopedPassTarget::kClear);
  }

  // A setting of zero or less still runs one pass.
  const int iterations = f.settings.stateIterations > 0 ? f.settings.stateIterations : 1;
  for (int n = 0; n < iterations; ++n) {
    DrawPassBindingInputs(f.programs.state, pair_.Next(), f.quad,
                 [&](ShaderProgram& p, BoundInputs& inputs) {
      p.SetInt(uniform::kStateIter, n);
      f.fx.SendStandardUniforms(p);
      f.fx.SendParamUniforms(p);
      // The viewport's size, where the pre pass sends the render size.
      p.SetVec2(uniform::kResolution, float(f.viewport.width), float(f.viewport.height));
      BindSharedFields(f, fields, p, inputs, beatClock);
      // Reads the current half while the draw writes the next one; sampling the texture being
      // drawn into would be undefined in GL.
      Bind(p, inputs);
      if (f.settings.preEnabled) pre.Bind(p, inputs);
    });
    // With three iterations from index 0 the index goes 1, 0, 1, and Bind then offers the last
    // result to the main program.
    pair_.index = 1 - pair_.index;  // the next iteration reads this one's result
  }
  f.viewport.Apply();
}

void StatePass::Bind(ShaderProgram& p, BoundInputs& inputs) const {
  if (size_.width <= 0) return;
  inputs.Bind({unit::kState, pair_.Current().TextureName()});
  p.SetVec2(uniform::kStateTexel, 1.0f / float(size_.width), 1.0f / float(size_.height));
  p.SetFloat(uniform::kStateDt, clock_.Dt());
}

void StatePass::Release() {
  pair_.Free();
  size_ = {};
  clock_.Reset();
  resetLastFrame_ = false;
}

}  // namespace passes
