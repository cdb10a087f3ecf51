#pragma once
// Passes drawn in forms, split by a tile test: one texel of flags per tile,
// each mark a stencil bit set from one channel of the flags, and one draw
// over the whole target per combination of marks, with the stencil test
// passing only the tiles marked exactly so. Every texel is shaded as one
// draw over the whole target would shade it, while a software rasteriser
// skips the texels the early stencil test rejects. A form must write what
// the full form would wherever the test left its marks out.

#include <GL/glew.h>

#include <initializer_list>

#include "glbase/FrameShortcuts.h"
#include "glbase/PassDraw.h"
#include "glbase/RenderTarget.h"
#include "glbase/ShaderProgram.h"
#include "passes/FieldTargets.h"
#include "passes/FrameContext.h"

namespace passes {

// The stencil bit each channel of the flags sets.
constexpr GLuint kRedMark = 1u;
constexpr GLuint kGreenMark = 2u;

// Into the bound framebuffer, `width` x `height` with a stencil buffer and
// the stencil test on: the viewport over it, the stencil cleared and the
// tiles (of `tilePixels`) that `flags` flags marked with each of `marks`.
void MarkTiles(FrameContext& frame, const RenderTarget& flags, int tilePixels, int width,
               int height, GLuint marks);

// draw(m) for every combination m of `marks`, from none to all, with the
// stencil test passing only the tiles marked exactly m.
template <class Draw>
void DrawEachMarking(GLuint marks, Draw&& draw) {
  for (GLuint m = 0; m <= marks; ++m) {
    if (m & ~marks) continue;
    glStencilFunc(GL_EQUAL, GLint(m), marks);
    draw(m);
  }
}

// A field pass in two forms: the quiet one on the tiles the flags leave
// out (red), the full one on the others.
struct TwoForms {
  ShaderProgram& quiet;
  ShaderProgram& full;
};

// Both forms into the bound framebuffer, `width` x `height` with a stencil
// buffer, reading `reads`; setUniforms(program) runs with each form's
// program in use.
template <class SetUniforms>
void DrawTwoForms(FrameContext& frame, const RenderTarget& flags, int width, int height,
                  TwoForms forms, std::initializer_list<PassRead> reads,
                  SetUniforms&& setUniforms) {
  if (!kFrameShortcuts) {
    glViewport(0, 0, width, height);
    BoundInputs inputs(reads);
    ScopedProgramUse use(forms.full.ProgramName());
    setUniforms(forms.full);
    frame.quad.DrawQuad();
    return;
  }
  ScopedStencilTest stencil;
  MarkTiles(frame, flags, kFieldTilePixels, width, height, kRedMark);
  // Bound only now: the marks read their flags on the same unit.
  BoundInputs inputs(reads);
  DrawEachMarking(kRedMark, [&](GLuint m) {
    ShaderProgram& p = m ? forms.full : forms.quiet;
    ScopedProgramUse use(p.ProgramName());
    setUniforms(p);
    frame.quad.DrawQuad();
  });
}

}  // namespace passes
