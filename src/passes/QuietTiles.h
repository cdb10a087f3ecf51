#pragma once
// The main pass in two forms, for an effect with a quiet form: a tile test
// marks, one texel per 16 x 16-pixel tile, where the effect's full main may
// be needed; those tiles are marked in the stencil of a target of the main
// pass's size, and the main program is drawn over the whole target twice,
// the quiet form where the stencil is clear and the full form where it is
// set. Every pixel is shaded as one draw over the whole target would shade
// it, so the picture is the same as without the split, but a software
// rasteriser skips the pixels the stencil test rejects. The target is then
// copied texel for texel to the host framebuffer, or is the scaled render.

#include <GL/glew.h>

#include "glbase/RenderTarget.h"
#include "glbase/ScopedBindings.h"
#include "glbase/TileQuads.h"
#include "passes/AlphaCoverage.h"

namespace passes {

struct FrameContext;

constexpr int kQuietTilePixels = 16;

using tile_quads::Tiles;

class QuietTiles {
 public:
  // Ready to draw this frame's main pass into Target(), `width` x `height`
  // in `format`: the effect has a quiet form, the programs are built and
  // the targets made. Then the coverage and the tile test have run, the
  // latter with the effect's parameters and the input's picture, for
  // positions up to `reachUV` (in uv) from each pixel. Leaves the frame's
  // framebuffer and viewport bound.
  bool Prepare(FrameContext& frame, int width, int height, GLenum format, float reachUV);

  // Into Target(), cleared: marks the tiles, then draw(Tiles::kOthers) and
  // draw(Tiles::kFlagged), each with the stencil test passing only its
  // tiles. The viewport is the frame's again afterwards.
  template <class Draw>
  void DrawMarked(FrameContext& frame, Draw&& draw);

  // The target texel for texel over the frame's viewport of the bound
  // framebuffer.
  void CopyToViewport(FrameContext& frame);

  const RenderTarget& Target() const { return target_; }
  const RenderTarget& Flags() const { return flags_; }
  void Release();

 private:
  void MarkFlagged(FrameContext& frame);
  void BeginMarked(FrameContext& frame);
  void EndMarked(FrameContext& frame);

  AlphaCoverage coverage_;
  RenderTarget flags_;   // one texel per tile: 1 where the full main may be needed
  RenderTarget target_;  // the main pass's picture, with the stencil of the marks
};

template <class Draw>
void QuietTiles::DrawMarked(FrameContext& frame, Draw&& draw) {
  ScopedTargetBinding bind(target_.FramebufferName());
  ScopedStencilTest stencil;
  BeginMarked(frame);
  glStencilFunc(GL_EQUAL, 0, 0xFFu);
  draw(Tiles::kOthers);
  glStencilFunc(GL_EQUAL, 1, 0xFFu);
  draw(Tiles::kFlagged);
  EndMarked(frame);
}

}  // namespace passes
