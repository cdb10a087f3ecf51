/*
 * Finds out tile by tile which forms of the main pass are needed, and brings the split picture to
 * the host. EnsureTargets must succeed first, then TileTest reduces the fields to pyramids of
 * maxima and draws the flags from them, DrawMarked turns the flags into stencil marks, and
 * CopyToViewport comes last. EnsureTargets and TileTest must get the same marks and fields,
 * because only the pyramids asked for are made.
 */
#include "passes/QuietTiles.h"

#include "framework/FXBase.h"
#include "glbase/TexelBlit.h"
#include "passes/FrameContext.h"
#include "passes/PassBindings.h"
#include "passes/PassPrograms.h"

namespace passes {

namespace {

// The height program counts only with a studio field: its table row is built only with the studio
// setting, so asking for it regardless would rule out the split for other effects.
bool Programs(const PassPrograms& p, bool studio) {
  return p.tiles.IsReady() && p.coverage.IsReady() && p.displacement.IsReady() &&
         (!studio || p.height.IsReady()) && p.maxReduce.IsReady() && p.tileMarks.IsReady() &&
         p.texelCopy.IsReady();
}

}  // namespace

// The checks run in order and stop at the first failure, so after false some targets may be made
// and others not; the caller must then not use the split.
bool QuietTiles::EnsureTargets(const FrameContext& f, int width, int height, GLenum format,
                               const TileFields& fields, GLuint marks) {
  const RenderTarget* studio = fields.studioField;
  if (!f.settings.quietTiles || !Programs(f.programs, studio != nullptr) || width <= 0 ||
      height <= 0)
    return false;
  // One flag texel stands for one tile: a width of 1920 gives 120 columns.
  const int columns = tile_quads::TilesFor(width, kQuietTilePixels);
  const int rows = tile_quads::TilesFor(height, kQuietTilePixels);
  // All four channels: the tile quads read a tile's texel whole.
  return EnsureTarget(flags_, GLuint(columns), GLuint(rows), GL_RGBA8) &&
         EnsureTarget(target_, GLuint(width), GLuint(height), format, RenderTarget::Stencil::kWith) &&
         coverage_.Ensure(f.input.width, f.input.height, f.input.usedU, f.input.usedV,
                          kCoverageBlockTexels) &&
         (!(marks & kMovingMark) || displacement_.Ensure(int(fields.physics.Width()),
                                                         int(fields.physics.Height()), 1.0f, 1.0f,
                                                         kDisplacementBlockTexels)) &&
         (!studio || height_.Ensure(int(studio->Width()), int(studio->Height()), 1.0f, 1.0f,
                                    kHeightBlockTexels));
}

void QuietTiles::TileTest(FrameContext& f, float reachUV, const TileFields& fields,
                          GLuint marks) {
  PassPrograms& p = f.programs;
  const bool stillTest = (marks & kMovingMark) != 0;
  // Taken from the target EnsureTargets made, so the test covers exactly the pixels the main pass
  // will draw.
  const int width = int(target_.Width()), height = int(target_.Height());
  // The pyramids are drawn before the tile test because it samples them.
  coverage_.Draw(f.input.name, p.coverage, p.maxReduce, f.quad);
  const RenderTarget& physics = fields.physics;
  const RenderTarget* studio = fields.studioField;
  if (stillTest) displacement_.Draw(physics.TextureName(), p.displacement, p.maxReduce, f.quad);
  if (studio) height_.Draw(studio->TextureName(), p.height, p.maxReduce, f.quad);

  DrawPassBindingInputs(p.tiles, flags_, f.quad, [&](ShaderProgram& t, BoundInputs& inputs) {
    f.fx.SendStandardUniforms(t);
    f.fx.SendParamUniforms(t);
    // The main target's size, though the draw goes into the much smaller flags: the effect's
    // uniforms describe the picture, and kTilePixels leads from a flag texel to its pixels.
    t.SetVec2(uniform::kResolution, float(width), float(height));
    inputs.Bind({unit::kInput, f.input.name});
    t.SetVec2(uniform::kMaxUV, f.input.usedU, f.input.usedV);
    inputs.Bind({unit::kCoverage, coverage_.TextureName()});
    t.SetFloat(uniform::kCoverageBlock, float(kCoverageBlockTexels));
    t.SetInt(uniform::kCoverageLevels, coverage_.Levels());
    t.SetInt(tile_quads::kTilePixels, kQuietTilePixels);
    t.SetVec2(uniform::kTileReach, reachUV, reachUV);
    // Tells the program whether the displacement inputs below are bound for this draw.
    t.SetFloat(uniform::kStillTest, stillTest ? 1.0f : 0.0f);
    t.SetFloat(uniform::kClearTest, marks & kClearMark ? 1.0f : 0.0f);
    if (stillTest) {
      inputs.Bind({unit::kPhys, physics.TextureName()});
      inputs.Bind({unit::kDisplacement, displacement_.TextureName()});
      t.SetFloat(uniform::kDisplacementBlock, float(kDisplacementBlockTexels));
      t.SetInt(uniform::kDisplacementLevels, displacement_.Levels());
    }
    t.SetFloat(uniform::kHeightTest, studio ? 1.0f : 0.0f);
    // Without the studio light the program reads neither unit, which then
    // hold textures of the kinds it reads with the light on: llvmpipe
    // translates a program for the kinds bound, so switching the light on
    // does not translate the tile test again.
    inputs.Bind({unit::kMask, studio ? studio->TextureName() : fields.physics.TextureName()});
    inputs.Bind({unit::kHeight, studio ? height_.TextureName() : coverage_.TextureName()});
    if (studio) {
      t.SetFloat(uniform::kHeightBlock, float(kHeightBlockTexels));
      t.SetInt(uniform::kHeightLevels, height_.Levels());
    }
  });
  // The flags have a texel per tile, so their draw leaves a viewport far too small for the main
  // pass.
  f.viewport.Apply();
}

void QuietTiles::CopyToViewport(FrameContext& f) {
  f.viewport.Apply();
  // The target has the host's format when that is 8-bit linear.
  if (target_.InternalFormat() == GL_RGBA8 && BlitWritesWhatADrawWould()) {
    BlitTexels(target_, f.viewport.x, f.viewport.y);
    return;
  }
  ShaderProgram& copy = f.programs.texelCopy;
  // The program must be in use before the origin is set, as a uniform call acts on the current
  // program.
  ScopedProgramUse use(copy.ProgramName());
  BoundInputs inputs({{unit::kInput, target_.TextureName()}});
  // Window coordinates count from the framebuffer's corner, not the viewport's: with a viewport at
  // (100, 50), window pixel (110, 60) belongs to target texel (10, 10).
  copy.SetVec2(tile_quads::kCopyOrigin, float(f.viewport.x), float(f.viewport.y));
  f.quad.DrawQuad();
}

// Frees everything EnsureTargets makes, so it has to succeed again before the next TileTest.
void QuietTiles::Release() {
  coverage_.Release();
  displacement_.Release();
  height_.Release();
  flags_.FreeTarget();
  target_.FreeTarget();
}

}  // namespace passes
