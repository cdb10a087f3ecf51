#pragma once
// What the bound draw framebuffer's first draw buffer stores, read from the
// GL without leaving an error: enough to choose an offscreen format whose
// texels, copied there, give what drawing there directly would have given.

#include <GL/glew.h>

// GL_RGBA8 when the draw buffer holds 8-bit linear unsigned normalised
// colour (with or without alpha), GL_RGBA32F otherwise or when it cannot be
// told.
GLenum ExactCopyFormatForDrawBuffer();
