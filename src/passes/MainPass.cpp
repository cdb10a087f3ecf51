#include "passes/MainPass.h"

#include "framework/FXBase.h"
#include "passes/FieldTargets.h"
#include "passes/FrameContext.h"
#include "passes/HistoryRing.h"
#include "passes/PassBindings.h"
#include "passes/PassPrograms.h"
#include "passes/PrePass.h"
#include "passes/Stabilisation.h"

namespace passes {

void RegisterMainProgramFolds(FXBase& fx) {
  // In kFold* bit order.
  if (!fx.Settings().genericInertia) return;
  fx.FoldUniform(uniform::kInertiaPre, "1.0");
  fx.FoldUniform(uniform::kInertiaPre, "0.0");
}

void RunMainPass(FrameContext& f, const MainPassInputs& in) {
  const bool inertiaPre = f.settings.genericInertia && f.inertiaPre && in.fields.inertia.IsReady();
  const unsigned folds =
      !f.settings.genericInertia ? 0u : inertiaPre ? kFoldInertiaFieldRead : kFoldInertiaInShader;
  ShaderProgram& main = f.fx.ChooseMainProgram(folds);
  ScopedProgramUse use(main.ProgramName());
  if (f.fx.MainProgramIsVariant()) {
    f.fx.SendStandardUniforms(main);
    f.fx.SendParamUniforms(main);
  }
  BoundInputs inputs;
  BindSharedFields(f, in.fields, main, inputs, in.beatClock);
  if (in.offscreen) {
    main.SetVec2(uniform::kResolution, float(in.offscreen->Width()),
                 float(in.offscreen->Height()));
  }
  if (f.settings.genericInertia) {
    const bool pre = inertiaPre;
    if (pre) inputs.Bind({unit::kInertia, in.fields.inertia.TextureName()});
    main.SetFloat(uniform::kInertiaPre, pre ? 1.0f : 0.0f);
  }
  const RenderTarget& reveal = in.stabilisation.Reveal().Current();
  if (f.settings.frameworkMotion && reveal.IsReady())
    inputs.Bind({unit::kReveal, reveal.TextureName()});
  in.history.BindForMain(f, main, inputs);
  if (f.settings.stateEnabled) in.state.Bind(main, inputs);
  if (f.settings.preEnabled) in.pre.Bind(main, inputs);

  f.fx.OnBeforeMainDraw();
  f.quad.DrawQuad();
  f.fx.OnAfterMainDraw();
}

void RunUpscaleBlit(FrameContext& f, const RenderTarget& scaled) {
  f.viewport.Apply();
  ShaderProgram& p = f.programs.upscale;
  ScopedProgramUse use(p.ProgramName());
  BoundInputs inputs({{unit::kInput, scaled.TextureName()}});
  f.quad.DrawQuad();
}

}  // namespace passes
