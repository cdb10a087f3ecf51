#include "passes/MaskField.h"

#include "passes/FieldTargets.h"
#include "passes/FrameContext.h"
#include "passes/PassBindings.h"
#include "passes/PassPrograms.h"

namespace passes {

namespace {

void Blur(FrameContext& f, const RenderTarget& src, const RenderTarget& dst, bool horizontal) {
  DrawPass(f.programs.blur, dst, f.quad, {{unit::kInput, src.TextureName()}},
           [&](ShaderProgram& p) {
             if (horizontal) {
               p.SetVec2(uniform::kDir, kFieldTexelX, 0.0f);
             } else {
               p.SetVec2(uniform::kDir, 0.0f, f.fieldTexelY);
             }
             p.SetFloat(uniform::kPassIndex, horizontal ? 0.0f : 1.0f);
           });
}

}  // namespace

void RunMaskField(FrameContext& f, FieldTargets& t, const MaskFieldControls& c) {
  DrawPass(f.programs.mask, t.mask, f.quad, {{unit::kInput, f.input}}, [&](ShaderProgram& p) {
    p.SetVec2(uniform::kMaxUV, f.maxU, f.maxV);
    p.SetVec2(uniform::kFieldTexel, kFieldTexelX, f.fieldTexelY);
    p.SetFloat(uniform::kMaskMode, c.maskMode);
    p.SetFloat(uniform::kLumaKey, c.lumaKey);
  });
  Blur(f, t.mask, t.blur, true);
  Blur(f, t.blur, t.mask, false);

  TargetPair& pair = t.field;
  DrawPass(f.programs.fieldBlend, pair.Next(), f.quad,
           {{unit::kInput, t.mask.TextureName()}, {unit::kMask, pair.Current().TextureName()}},
           [&](ShaderProgram& p) {
             p.SetFloat(uniform::kAmin, c.amin);
             p.SetFloat(uniform::kWarm, pair.warmup.Uniform());
           });
  pair.Advance();
}

}  // namespace passes
