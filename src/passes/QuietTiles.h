#pragma once
// The main pass in up to four forms, for an effect with a quiet form: a
// tile test marks, one texel per 16 x 16-pixel tile, where the effect's full
// main may be needed (busy) and where the wrapper's inertia step may move a
// pixel (moving); the marks go into the stencil of a target of the main
// pass's size, and the main program is drawn over the whole target once per
// form, each where the stencil holds its marks: the quiet form leaves the
// effect's costly part out, the still form the inertia step. A quiet tile
// where the effect finds that its quiet form draws transparent black
// (clear) is not drawn at all: the target was cleared so. Every other pixel
// is shaded as one draw over the whole target would shade it, so the picture
// is the same as without the split, but a software rasteriser skips the
// pixels the stencil test rejects. The target is then copied texel for
// texel to the host framebuffer, or is the scaled render.

#include <GL/glew.h>

#include "glbase/RenderTarget.h"
#include "glbase/ScopedBindings.h"
#include "glbase/TileQuads.h"
#include "passes/MaxPyramid.h"
#include "passes/SplitDraw.h"

namespace passes {

struct FrameContext;

constexpr int kQuietTilePixels = 16;
// Input texels per block of the alpha coverage's finest level, and physics
// texels per block of the displacement pyramid's.
constexpr int kCoverageBlockTexels = 16;
constexpr int kDisplacementBlockTexels = 4;
// Mask field texels per block of the height pyramid's finest level.
constexpr int kHeightBlockTexels = 4;

// A tile's stencil marks: the flags' red, green and blue.
constexpr GLuint kBusyMark = kRedMark;
constexpr GLuint kMovingMark = kGreenMark;
// Tiles where the quiet form draws transparent black: left as cleared.
constexpr GLuint kClearMark = kBlueMark;

// What the tile test reads of the frame's fields: the spring displacement
// (for kMovingMark) and, while the studio light's rim and shadow must be
// bounded for kClearMark, the mask field.
struct TileFields {
  const RenderTarget& physics;
  const RenderTarget* studioField = nullptr;
};

class QuietTiles {
 public:
  // Before the frame's first draw: whether this frame's main pass can be
  // drawn into Target(), `width` x `height` in `format`: the effect has a
  // quiet form, the programs are built and the targets made, the tile
  // test's pyramids among them (the frame's input's, with kMovingMark in
  // `marks` the spring displacement's, and the studio field's height when
  // one is given).
  bool EnsureTargets(const FrameContext& frame, int width, int height, GLenum format,
                     const TileFields& fields, GLuint marks);
  // The tile test for the `marks` asked for, with the effect's parameters
  // and the input's picture, for positions up to `reachUV` (in uv) from
  // each pixel, and for the spring displacement with kMovingMark (otherwise
  // every tile is moving; without kClearMark none is clear, nor, with the
  // studio light on, without a studio field), into what EnsureTargets made.
  // Leaves the frame's framebuffer and viewport bound.
  void TileTest(FrameContext& frame, float reachUV, const TileFields& fields, GLuint marks);

  // Into Target(), cleared: marks the tiles with the `marks` asked for
  // (kBusyMark, with kMovingMark, kClearMark or both), then calls draw(m)
  // for every combination m of the busy and moving marks asked for, from
  // none to all, with the stencil test passing only the tiles marked so
  // and not clear. The viewport is the frame's again afterwards.
  template <class Draw>
  void DrawMarked(FrameContext& frame, GLuint marks, Draw&& draw);

  // The target texel for texel over the frame's viewport of the bound
  // framebuffer: blitted where the host's state lets a blit write what a
  // draw would, drawn otherwise.
  void CopyToViewport(FrameContext& frame);

  const RenderTarget& Target() const { return target_; }
  // Red: busy, green: moving, blue: clear, one texel per tile.
  const RenderTarget& Flags() const { return flags_; }
  void Release();

 private:
  MaxPyramid coverage_;      // the input's alpha
  MaxPyramid displacement_;  // the spring displacement's length
  MaxPyramid height_;        // the mask field's blue
  RenderTarget flags_;
  RenderTarget target_;  // the main pass's picture, with the stencil of the marks
};

template <class Draw>
void QuietTiles::DrawMarked(FrameContext& frame, GLuint marks, Draw&& draw) {
  ScopedTargetBinding bind(target_.FramebufferName());
  ScopedStencilTest stencil;
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  const int width = int(target_.Width()), height = int(target_.Height());
  // A mark not asked for marks nothing.
  const auto asked = [&](TileMark mark) { return marks & mark.bit ? mark : kNoTiles; };
  const GLuint marked = MarkPassTiles(frame, flags_, kQuietTilePixels, width, height,
                                      {kRedTiles, asked(kGreenTiles), asked(kBlueTiles)});
  DrawEachMarking(marked & ~kClearMark, true, draw, marked & kClearMark);
  frame.viewport.Apply();
}

}  // namespace passes
