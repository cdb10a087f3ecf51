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
  // Each FoldUniform call must be matched by one shift, in the same order. With both settings on
  // the bits are 1, 2, 4 and 8; without genericInertia the quiet bit is 1.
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
    next <<= 1;
    if (fx.Settings().genericInertia) {
      fx.FoldUniform(uniform::kStill, "1.0");
      bits.still = next;
    }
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

// Draws `main`, the program ChooseMainProgram just gave for the fold bits
// `key`, with every input. The general program takes the bits of the form
// it draws as uniform values, which is what a variant folds in.
void DrawMain(FrameContext& f, const MainPassInputs& in, ShaderProgram& main, unsigned key) {
  ScopedProgramUse use(main.ProgramName());
  if (f.fx.MainProgramIsVariant()) {
    f.fx.SendStandardUniforms(main);
    f.fx.SendParamUniforms(main);
  } else {
    if (in.foldBits.quiet) main.SetFloat(uniform::kQuiet, key & in.foldBits.quiet ? 1.0f : 0.0f);
    if (in.foldBits.still) main.SetFloat(uniform::kStill, key & in.foldBits.still ? 1.0f : 0.0f);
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
  // While the reveal is not wanted its unit, which the wrapper then does
  // not read, holds the picture, a texture of the reveal's kind: a driver
  // that translates a program for the kinds of texture bound (a software
  // rasteriser does) then has the translation ready when the reveal is
  // switched on.
  if (f.settings.frameworkMotion && reveal.IsReady())
    inputs.Bind({unit::kReveal, reveal.TextureName()});
  else if (f.settings.frameworkMotion && !in.stabilisation.RevealActive())
    inputs.Bind({unit::kReveal, f.input.name});
  in.history.BindForMain(f, main, inputs);
  if (f.settings.stateEnabled) in.state.Bind(main, inputs);
  if (f.settings.preEnabled) in.pre.Bind(main, inputs);

  f.fx.OnBeforeMainDraw();
  f.quad.DrawQuad();
  f.fx.OnAfterMainDraw();
}

}  // namespace

void RunMainPass(FrameContext& f, const MainPassInputs& in) {
  const unsigned key = FrameFolds(f, in);
  DrawMain(f, in, f.fx.ChooseMainProgram(key), key);
}

namespace {

// The form of this frame's main program for tiles with marks `m` of the
// frame's `marks`; a mark the frame does not use counts as set.
unsigned FormKey(const FrameContext& f, const MainPassInputs& in, unsigned m, unsigned marks) {
  // With bits 2, 4 and 8 for in-shader inertia, quiet and still, m = 0 gives 14 when both marks
  // are in use, but 6 when only kBusyMark is.
  m |= ~marks;
  return FrameFolds(f, in) | (m & kBusyMark ? 0u : in.foldBits.quiet) |
         (m & kMovingMark ? 0u : in.foldBits.still);
}

}  // namespace

void PrepareMainProgram(FrameContext& f, const MainPassInputs& in, unsigned marks) {
  if (!marks) {
    f.fx.ChooseMainProgram(FrameFolds(f, in));
    return;
  }
  // Clear tiles are not drawn: no form of their own.
  const unsigned forms = marks & ~kClearMark;
  for (unsigned m = 0; m <= forms; ++m)
    if (!(m & ~forms)) f.fx.ChooseMainProgram(FormKey(f, in, m, marks));
}

unsigned TileMarks(const FrameContext& f, const MainPassInputs& in, unsigned wanted) {
  if (!in.foldBits.quiet || !f.fx.ProgramVariantsOn()) return 0u;
  if (!in.foldBits.still) wanted &= kBusyMark | kClearMark;
  return wanted;
}

void RunMainPassInTiles(FrameContext& f, const MainPassInputs& in, QuietTiles& quiet,
                        unsigned marks) {
  quiet.DrawMarked(f, marks, [&](unsigned m) {
    const unsigned key = FormKey(f, in, m, marks);
    DrawMain(f, in, f.fx.ChooseMainProgram(key), key);
  });
}

void RunUpscaleBlit(FrameContext& f, const RenderTarget& scaled) {
  // The main pass drew at the smaller render size, so the host's viewport must be back before the
  // quad is drawn.
  f.viewport.Apply();
  ShaderProgram& p = f.programs.upscale;
  ScopedProgramUse use(p.ProgramName());
  BoundInputs inputs({{unit::kInput, scaled.TextureName()}});
  f.quad.DrawQuad();
}

}  // namespace passes
