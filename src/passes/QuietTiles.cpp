#include "passes/QuietTiles.h"

#include "framework/FXBase.h"
#include "passes/FrameContext.h"
#include "passes/PassBindings.h"
#include "passes/PassPrograms.h"

namespace passes {

namespace {

bool Programs(const PassPrograms& p) {
  return p.tiles.IsReady() && p.coverage.IsReady() && p.coverageReduce.IsReady() &&
         p.tileMarks.IsReady() && p.texelCopy.IsReady();
}

// Remade only when the size or format changes; false when it cannot be made.
bool Ensure(RenderTarget& t, int width, int height, GLenum format, RenderTarget::Stencil stencil) {
  if (t.IsReady() && int(t.Width()) == width && int(t.Height()) == height &&
      t.InternalFormat() == format)
    return true;
  t.FreeTarget();
  return t.CreateTarget(GLuint(width), GLuint(height), format, stencil);
}

}  // namespace

bool QuietTiles::Prepare(FrameContext& f, int width, int height, GLenum format, float reachUV) {
  if (!f.settings.quietTiles || !Programs(f.programs) || width <= 0 || height <= 0) return false;
  const int columns = tile_quads::TilesFor(width, kQuietTilePixels);
  const int rows = tile_quads::TilesFor(height, kQuietTilePixels);
  // All four channels: the tile quads take a tile whose texel is not all zero.
  if (!Ensure(flags_, columns, rows, GL_RGBA8, RenderTarget::Stencil::kNone) ||
      !Ensure(target_, width, height, format, RenderTarget::Stencil::kWith) ||
      !coverage_.Draw(f.input, int(f.inputWidth), int(f.inputHeight), f.maxU, f.maxV,
                      f.programs.coverage, f.programs.coverageReduce, f.quad)) {
    f.viewport.Apply();
    return false;
  }

  DrawPassWith(f.programs.tiles, flags_, f.quad, [&](ShaderProgram& p, BoundInputs& inputs) {
    f.fx.SendStandardUniforms(p);
    f.fx.SendParamUniforms(p);
    p.SetVec2(uniform::kResolution, float(width), float(height));
    inputs.Bind({unit::kInput, f.input});
    p.SetVec2(uniform::kMaxUV, f.maxU, f.maxV);
    inputs.Bind({unit::kCoverage, coverage_.TextureName()});
    p.SetFloat(uniform::kCoverageBlock, float(kCoverageBlockTexels));
    p.SetInt(uniform::kCoverageLevels, coverage_.Levels());
    p.SetInt(tile_quads::kTilePixels, kQuietTilePixels);
    // A pixel more for the rounding of positions.
    p.SetVec2(uniform::kTileReach, reachUV + 1.0f / float(width), reachUV + 1.0f / float(height));
  });
  f.viewport.Apply();
  return true;
}

void QuietTiles::BeginMarked(FrameContext& f) {
  glViewport(0, 0, GLsizei(target_.Width()), GLsizei(target_.Height()));
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  {
    ScopedColourWritesOff marksOnly;
    glStencilFunc(GL_ALWAYS, 1, 0xFFu);
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    ShaderProgram& marks = f.programs.tileMarks;
    ScopedProgramUse use(marks.ProgramName());
    BoundInputs inputs({{unit::kInput, flags_.TextureName()}});
    tile_quads::SetTileUniforms(marks, kQuietTilePixels, int(target_.Width()),
                                int(target_.Height()), Tiles::kFlagged);
    tile_quads::DrawTileQuads(f.quad, flags_);
  }
  glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

void QuietTiles::EndMarked(FrameContext& f) { f.viewport.Apply(); }

void QuietTiles::CopyToViewport(FrameContext& f) {
  f.viewport.Apply();
  ShaderProgram& copy = f.programs.texelCopy;
  ScopedProgramUse use(copy.ProgramName());
  BoundInputs inputs({{unit::kInput, target_.TextureName()}});
  copy.SetVec2(tile_quads::kCopyOrigin, float(f.viewport.x), float(f.viewport.y));
  f.quad.DrawQuad();
}

void QuietTiles::Release() {
  coverage_.Release();
  flags_.FreeTarget();
  target_.FreeTarget();
}

}  // namespace passes
