#pragma once
// The one way a draw is split by tile tests: one texel of flags per tile,
// each mark a stencil bit set from the flags (from one channel, or any),
// then one draw over the whole target per combination of marks, with the
// stencil test passing only the tiles marked exactly so. Every pixel is
// shaded as one draw over the whole target would shade it, while a software
// rasteriser skips the pixels the early stencil test rejects. The field
// passes drawn in two forms, the main pass's quiet tiles and the debris
// pieces all split this way.

#include <GL/glew.h>

#include <initializer_list>

#include "glbase/RenderTarget.h"
#include "glbase/ShaderProgram.h"
#include "glbase/ScreenQuad.h"
#include "glbase/TileQuads.h"

// A stencil bit and the channels of the flags that set it.
struct TileMark {
  GLuint bit;
  tile_quads::Channels channels;
};

// Into the bound framebuffer, `width` x `height` with a stencil buffer and
// the stencil test on (ScopedStencilTest): the viewport over it, the
// stencil cleared and the tiles of `tilePixels` that `flags` flags marked
// with each mark. `program` has the tile quads' vertex shader, and `flags`
// is bound where its tileFlags reads; a mark with no bit marks nothing.
// Returns the marks' bits together.
GLuint MarkTiles(ShaderProgram& program, ScreenQuad& quad, const RenderTarget& flags,
                 int tilePixels, int width, int height, std::initializer_list<TileMark> marks);

// draw(m) for every combination m of the bits of `marks`, from none (only
// with `unmarked`) to all, with the stencil test passing only the tiles
// marked exactly m and with none of the bits `leftOut`: those tiles keep
// what the target held.
template <class Draw>
void DrawEachMarking(GLuint marks, bool unmarked, Draw&& draw, GLuint leftOut = 0u) {
  for (GLuint m = unmarked ? 0u : 1u; m <= marks; ++m) {
    if (m & ~marks) continue;
    glStencilFunc(GL_EQUAL, GLint(m), marks | leftOut);
    draw(m);
  }
}
