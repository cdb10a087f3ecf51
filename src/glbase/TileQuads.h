#pragma once
// Drawing over chosen tiles of a viewport: one texel of a flag texture per
// tile, and quads made from gl_VertexID by tile_quads_vertex.glsl that
// cover either the flagged tiles or the others. Marking tiles in a stencil
// this way lets a costly draw over the whole target skip the rest: a
// software rasteriser runs every branch of a shader, but not a pixel the
// early stencil test rejects.

#include <GL/glew.h>

#include "glbase/RenderTarget.h"
#include "glbase/ScopedBindings.h"
#include "glbase/ShaderProgram.h"
#include "glbase/ScreenQuad.h"

namespace tile_quads {

constexpr const char* kTileFlags = "tileFlags";
constexpr const char* kTilePixels = "tilePixels";
constexpr const char* kViewSize = "viewSize";
constexpr const char* kFlaggedWanted = "flaggedWanted";
constexpr const char* kFlagChannels = "flagChannels";

// The texel copy's source and where its first texel lands in the window.
constexpr const char* kCopySource = "copySource";
constexpr const char* kCopyOrigin = "copyOrigin";

enum class Tiles : bool { kOthers = false, kFlagged = true };

// Tiles of `tilePixels` needed to cover `pixels`.
inline int TilesFor(int pixels, int tilePixels) { return (pixels + tilePixels - 1) / tilePixels; }

// A tile is flagged where one of the chosen channels of its texel is not 0.
enum class Channels { kAny, kRed, kGreen, kBlue };

// The tile uniforms of a program with the tile quads' vertex shader, in use.
inline void SetTileUniforms(ShaderProgram& program, int tilePixels, int viewWidth, int viewHeight,
                            Tiles which, Channels channels = Channels::kAny) {
  program.SetInt(kTilePixels, tilePixels);
  program.SetVec2(kViewSize, float(viewWidth), float(viewHeight));
  program.SetInt(kFlaggedWanted, which == Tiles::kFlagged ? 1 : 0);
  const float any = channels == Channels::kAny ? 1.0f : 0.0f;
  program.SetVec4(kFlagChannels, channels == Channels::kRed ? 1.0f : any,
                  channels == Channels::kGreen ? 1.0f : any,
                  channels == Channels::kBlue ? 1.0f : any, any);
}

// Draws the quads of every tile of `flags` (its texture bound where the
// program's tileFlags reads); those not wanted draw nothing.
inline void DrawTileQuads(ScreenQuad& quad, const RenderTarget& flags) {
  quad.DrawVertices(GLsizei(6 * flags.Width() * flags.Height()));
}

// Sets the stencil bits `mark` (and no other) of the tiles `flags` flags in
// `channels`, writing no colour. The stencil test is on (ScopedStencilTest),
// `program` has the tile quads' vertex shader and is in use, and `flags` is
// bound where its tileFlags reads. Leaves every stencil bit writable and
// the stencil operations keeping what is there.
inline void MarkFlaggedTiles(ShaderProgram& program, ScreenQuad& quad, const RenderTarget& flags,
                             int tilePixels, int viewWidth, int viewHeight, GLuint mark,
                             Channels channels = Channels::kAny) {
  ScopedColourWritesOff marksOnly;
  glStencilMask(mark);
  glStencilFunc(GL_ALWAYS, GLint(mark), mark);
  glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
  SetTileUniforms(program, tilePixels, viewWidth, viewHeight, Tiles::kFlagged, channels);
  DrawTileQuads(quad, flags);
  glStencilMask(~0u);
  glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

}  // namespace tile_quads
