/*
 * Clears the stencil and draws the tile quads once per mark, so a tile flagged for several marks
 * gathers several bits.
 */
#include "glbase/TileSplit.h"

#include "glbase/ScopedBindings.h"

GLuint MarkTiles(ShaderProgram& program, ScreenQuad& quad, const RenderTarget& flags,
                 int tilePixels, int width, int height, std::initializer_list<TileMark> marks) {
  glViewport(0, 0, width, height);
  // Clearing obeys the stencil write mask, which MarkFlaggedTiles leaves fully open.
  glClear(GL_STENCIL_BUFFER_BIT);
  ScopedProgramUse use(program.ProgramName());
  GLuint all = 0;
  // Each mark is a stencil bit of its own.
  for (const TileMark& mark : marks) {
    if (!mark.bit) continue;
    tile_quads::MarkFlaggedTiles(program, quad, flags, tilePixels, width, height, mark.bit,
                                 mark.channels);
    all |= mark.bit;
  }
  return all;
}
