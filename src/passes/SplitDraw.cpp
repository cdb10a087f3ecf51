/*
 * Turns a flags texture into per-tile stencil marks for split draws.
 */
#include "passes/SplitDraw.h"

#include "passes/PassBindings.h"
#include "passes/PassPrograms.h"

namespace passes {

GLuint MarkPassTiles(FrameContext& f, const RenderTarget& flags, int tilePixels, int width,
                     int height, std::initializer_list<TileMark> marks) {
  // A named local, so the binding lasts until MarkTiles below has returned.
  BoundInputs bound({{unit::kInput, flags.TextureName()}});
  return MarkTiles(f.programs.tileMarks, f.quad, flags, tilePixels, width, height, marks);
}

}  // namespace passes
