#pragma once
// A field pass drawn in two forms, split by a tile test: the quiet form
// where the test's flags (one texel per tile, red) are 0, the full form
// elsewhere. Each form is one draw over the whole target with the stencil
// test passing only its tiles, so every texel is shaded as one draw over the
// whole target would shade it, while a software rasteriser skips the texels
// the early stencil test rejects. The quiet form must write what the full
// form would wherever the test leaves a tile unflagged.

#include <initializer_list>

#include "glbase/PassDraw.h"
#include "glbase/RenderTarget.h"
#include "glbase/ShaderProgram.h"
#include "passes/FrameContext.h"

namespace passes {

struct TwoForms {
  ShaderProgram& quiet;
  ShaderProgram& full;
};

// Into the bound framebuffer, `width` x `height` with a stencil buffer and
// the stencil test on: the viewport over it, the stencil cleared and the
// tiles `flags` flags marked for the full form.
void MarkFullFormTiles(FrameContext& frame, const RenderTarget& flags, int width, int height);

// The stencil test passes only the tiles of the full form, or of the other.
void OnlyTilesOf(bool fullForm);

// Both forms into the bound framebuffer, `width` x `height` with a stencil
// buffer, reading `reads`; setUniforms(program) runs with each form's
// program in use.
template <class SetUniforms>
void DrawTwoForms(FrameContext& frame, const RenderTarget& flags, int width, int height,
                  TwoForms forms, std::initializer_list<PassRead> reads,
                  SetUniforms&& setUniforms) {
  ScopedStencilTest stencil;
  MarkFullFormTiles(frame, flags, width, height);
  BoundInputs inputs(reads);
  for (const bool full : {false, true}) {
    ShaderProgram& p = full ? forms.full : forms.quiet;
    ScopedProgramUse use(p.ProgramName());
    setUniforms(p);
    OnlyTilesOf(full);
    frame.quad.DrawQuad();
  }
}

}  // namespace passes
