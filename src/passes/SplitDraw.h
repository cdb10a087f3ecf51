#pragma once
// Passes drawn in forms, split by a tile test (glbase/TileSplit.h): a form
// must write what the full form would wherever the test left its marks out.

#include <GL/glew.h>

#include <initializer_list>

#include "glbase/FrameShortcuts.h"
#include "glbase/PassDraw.h"
#include "glbase/RenderTarget.h"
#include "glbase/ShaderProgram.h"
#include "glbase/TileSplit.h"
#include "passes/FieldTargets.h"
#include "passes/FrameContext.h"

namespace passes {

// The stencil bit each channel of the flags sets.
constexpr GLuint kRedMark = 1u;
constexpr GLuint kGreenMark = 2u;
constexpr GLuint kBlueMark = 4u;
constexpr TileMark kRedTiles{kRedMark, tile_quads::Channels::kRed};
constexpr TileMark kGreenTiles{kGreenMark, tile_quads::Channels::kGreen};
constexpr TileMark kBlueTiles{kBlueMark, tile_quads::Channels::kBlue};
constexpr TileMark kNoTiles{0u, tile_quads::Channels::kAny};

// MarkTiles with the passes' marks program, the flags bound for it only
// while it marks.
GLuint MarkPassTiles(FrameContext& frame, const RenderTarget& flags, int tilePixels, int width,
                     int height, std::initializer_list<TileMark> marks);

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
  const GLuint marks = MarkPassTiles(frame, flags, kFieldTilePixels, width, height, {kRedTiles});
  // Bound only now: the marks read their flags on the same unit.
  BoundInputs inputs(reads);
  DrawEachMarking(marks, true, [&](GLuint m) {
    ShaderProgram& p = m ? forms.full : forms.quiet;
    ScopedProgramUse use(p.ProgramName());
    setUniforms(p);
    frame.quad.DrawQuad();
  });
}

}  // namespace passes
