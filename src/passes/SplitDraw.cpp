#include "passes/SplitDraw.h"

#include "glbase/TileQuads.h"
#include "passes/FieldTargets.h"
#include "passes/PassBindings.h"
#include "passes/PassPrograms.h"

namespace passes {

namespace {
constexpr GLuint kFullFormMark = 1u;
}  // namespace

void MarkFullFormTiles(FrameContext& f, const RenderTarget& flags, int width, int height) {
  glViewport(0, 0, width, height);
  glClear(GL_STENCIL_BUFFER_BIT);
  ShaderProgram& marks = f.programs.tileMarks;
  ScopedProgramUse use(marks.ProgramName());
  BoundInputs bound({{unit::kInput, flags.TextureName()}});
  tile_quads::MarkFlaggedTiles(marks, f.quad, flags, kFieldTilePixels, width, height,
                               kFullFormMark, tile_quads::Channels::kRed);
}

void OnlyTilesOf(bool fullForm) {
  glStencilFunc(GL_EQUAL, fullForm ? GLint(kFullFormMark) : 0, kFullFormMark);
}

}  // namespace passes
