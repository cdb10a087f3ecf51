#include "passes/MaskField.h"

#include "glbase/FrameShortcuts.h"
#include "passes/FieldTargets.h"
#include "passes/FrameContext.h"
#include "passes/PassBindings.h"
#include "passes/PassPrograms.h"
#include "passes/SplitDraw.h"

namespace passes {

namespace {

// The blur's widest tap, 7 steps of 3 texels, and the texel beyond that a
// filtered read touches (with weight 0, which still carries a NaN).
constexpr int kBlurReach = 22;

// Tiles needed to cover `texels` beyond a tile's edge.
float TilesBeyond(int texels) { return float(tile_quads::TilesFor(texels, kFieldTilePixels)); }

// The zero tile test: red where the red of `src` within `reach` texels of a
// tile of `tilePixels` is not 0.
void ZeroTiles(FrameContext& f, const RenderTarget& src, int tilePixels, float reachX,
               float reachY, const RenderTarget& flags) {
  if (!kFrameShortcuts) return;  // only the split draws read the flags
  DrawPassReading(f.programs.zeroTiles, flags, f.quad, {{unit::kInput, src.TextureName()}},
           [&](ShaderProgram& p) {
             p.SetVec2(uniform::kReach, reachX, reachY);
             p.SetInt(tile_quads::kTilePixels, tilePixels);
           });
}

// Where every tap reads 0 in the channels a blur pass blurs, both blurs are
// 0, and the quiet form only copies r and a. Across, the taps read r within
// kBlurReach; down, they read g and b, which the pass across left 0 unless
// an r within kBlurReach of them was not 0. So the mask's nonzero tiles
// (t.tileScratch), widened by those reaches, flag every tile the full form
// must draw.
void Blur(FrameContext& f, FieldTargets& t, const RenderTarget& src, const RenderTarget& dst,
          bool horizontal) {
  if (horizontal)
    ZeroTiles(f, t.tileScratch, 1, TilesBeyond(kBlurReach), TilesBeyond(1), t.tileFlags);
  else
    ZeroTiles(f, t.tileScratch, 1, TilesBeyond(kBlurReach + 1), TilesBeyond(kBlurReach + 1),
              t.tileFlags);
  ScopedPassTarget bind(dst);
  DrawTwoForms(f, t.tileFlags, int(dst.Width()), int(dst.Height()),
               {f.programs.blurQuiet, f.programs.blur}, {{unit::kInput, src.TextureName()}},
               [&](ShaderProgram& p) {
                 if (horizontal) {
                   p.SetVec2(uniform::kDir, kFieldTexelX, 0.0f);
                 } else {
                   p.SetVec2(uniform::kDir, 0.0f, f.fieldTexelY);
                 }
                 p.SetFloat(uniform::kPassIndex, horizontal ? 0.0f : 1.0f);
               });
}

}  // namespace

void RunMaskBlurs(FrameContext& f, FieldTargets& t) {
  ZeroTiles(f, t.mask, kFieldTilePixels, 0.0f, 0.0f, t.tileScratch);
  Blur(f, t, t.mask, t.blur, true);
  Blur(f, t, t.blur, t.mask, false);
}

}  // namespace passes
