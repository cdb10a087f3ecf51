#pragma once
// Copying a target's texels to the bound draw framebuffer with a blit
// instead of a copy draw, where that writes the same values.

#include <GL/glew.h>

#include "glbase/RenderTarget.h"

// A blit writes texels as they are, but passes none of the per-fragment
// steps a draw does. True where none of them would change a texel either:
// one single-sampled draw buffer, no blending, logic op, depth or stencil
// test, every colour written (a host's defaults). The formats are the
// caller's to match.
bool BlitWritesWhatADrawWould();

// `source` whole, texel for texel, with its first texel at window position
// (x, y) of the bound draw framebuffer. The read framebuffer binding is
// kept.
void BlitTexels(const RenderTarget& source, GLint x, GLint y);
