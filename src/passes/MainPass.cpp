#include "passes/MainPass.h"

#include "framework/FXBase.h"
#include "passes/FieldTargets.h"
#include "passes/FrameContext.h"
#include "passes/HistoryRing.h"
#include "passes/PassBindings.h"
#include "passes/PassPrograms.h"
#include "passes/PrePass.h"
#include "passes/QuietTiles.h"
#include "passes/Stabilisation.h"

namespace passes {

MainFoldBits RegisterMainProgramFolds(FXBase& fx) {
  // Bits in registration order.
  MainFoldBits bits;
  unsigned next = 1u;
  if (fx.Settings().genericInertia) {
    fx.FoldUniform(uniform::kInertiaPre, "1.0");
    bits.inertiaFieldRead = next;
    fx.FoldUniform(uniform::kInertiaPre, "0.0");
    bits.inertiaInShader = next <<= 1;
    next <<= 1;
  }
  if (fx.Settings().quietTiles) {
    fx.FoldUniform(uniform::kQuiet, "1.0");
    bits.quiet = next;
  }
  return bits;
}

namespace {

bool InertiaPre(const FrameContext& f, const MainPassInputs& in) {
  return f.settings.genericInertia && f.inertiaPre && in.fields.inertia.IsReady();
}

unsigned FrameFolds(const FrameContext& f, const MainPassInputs& in) {
  if (!f.settings.genericInertia) return 0u;
  return InertiaPre(f, in) ? in.foldBits.inertiaFieldRead : in.foldBits.inertiaInShader;
}

// Draws `main`, the program ChooseMainProgram just gave, with every input.
void DrawMain(FrameContext& f, const MainPassInputs& in, ShaderProgram& main) {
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
    const bool pre = InertiaPre(f, in);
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

}  // namespace

void RunMainPass(FrameContext& f, const MainPassInputs& in) {
  DrawMain(f, in, f.fx.ChooseMainProgram(FrameFolds(f, in)));
}

bool QuietFormReady(FrameContext& f, const MainPassInputs& in) {
  if (!in.foldBits.quiet) return false;
  f.fx.ChooseMainProgram(FrameFolds(f, in) | in.foldBits.quiet);
  return f.fx.MainProgramIsVariant();
}

bool RunMainPassInTiles(FrameContext& f, const MainPassInputs& in, QuietTiles& quiet) {
  if (!QuietFormReady(f, in)) return false;
  const unsigned folds = FrameFolds(f, in);
  quiet.DrawMarked(f, [&](Tiles which) {
    const unsigned key = which == Tiles::kOthers ? folds | in.foldBits.quiet : folds;
    DrawMain(f, in, f.fx.ChooseMainProgram(key));
  });
  return true;
}

void RunUpscaleBlit(FrameContext& f, const RenderTarget& scaled) {
  f.viewport.Apply();
  ShaderProgram& p = f.programs.upscale;
  ScopedProgramUse use(p.ProgramName());
  BoundInputs inputs({{unit::kInput, scaled.TextureName()}});
  f.quad.DrawQuad();
}

}  // namespace passes
