#include "passes/QuietTiles.h"

#include "framework/FXBase.h"
#include "passes/FrameContext.h"
#include "passes/PassBindings.h"
#include "passes/PassPrograms.h"

namespace passes {

namespace {

bool Programs(const PassPrograms& p) {
  return p.tiles.IsReady() && p.coverage.IsReady() && p.displacement.IsReady() &&
         p.maxReduce.IsReady() && p.tileMarks.IsReady() && p.texelCopy.IsReady();
}

// A blit writes the target's texels as they are, but passes none of the
// per-fragment steps a draw does. Where none of them would change a texel
// either (one 8-bit linear draw buffer, single-sampled, no blending, logic
// op, depth or stencil test, every colour written: the host's defaults), it
// gives what the texel copy gives, without running a shader per pixel.
bool BlitCopiesExactly(const RenderTarget& target) {
  if (target.InternalFormat() != GL_RGBA8) return false;  // the host is not 8-bit linear
  for (const GLenum step : {GL_BLEND, GL_COLOR_LOGIC_OP, GL_DEPTH_TEST, GL_STENCIL_TEST})
    if (glIsEnabled(step)) return false;
  GLboolean writes[4] = {};
  glGetBooleanv(GL_COLOR_WRITEMASK, writes);
  GLint samples = 0, second = GL_NONE;
  glGetIntegerv(GL_SAMPLE_BUFFERS, &samples);
  glGetIntegerv(GL_DRAW_BUFFER1, &second);
  return writes[0] && writes[1] && writes[2] && writes[3] && samples == 0 && second == GL_NONE;
}

}  // namespace

bool QuietTiles::Prepare(FrameContext& f, int width, int height, GLenum format, float reachUV,
                         const RenderTarget& physics, bool stillTest) {
  if (!f.settings.quietTiles || !Programs(f.programs) || width <= 0 || height <= 0) return false;
  PassPrograms& p = f.programs;
  const int columns = tile_quads::TilesFor(width, kQuietTilePixels);
  const int rows = tile_quads::TilesFor(height, kQuietTilePixels);
  // All four channels: the tile quads read a tile's texel whole.
  const bool ready =
      EnsureTarget(flags_, GLuint(columns), GLuint(rows), GL_RGBA8) &&
      EnsureTarget(target_, GLuint(width), GLuint(height), format, RenderTarget::Stencil::kWith) &&
      coverage_.Draw(f.input, int(f.inputWidth), int(f.inputHeight), f.maxU, f.maxV,
                     kCoverageBlockTexels, p.coverage, p.maxReduce, f.quad) &&
      (!stillTest ||
       displacement_.Draw(physics.TextureName(), int(physics.Width()), int(physics.Height()), 1.0f,
                          1.0f, kDisplacementBlockTexels, p.displacement, p.maxReduce,
                          f.quad));
  if (!ready) {
    f.viewport.Apply();
    return false;
  }

  DrawPassWith(p.tiles, flags_, f.quad, [&](ShaderProgram& t, BoundInputs& inputs) {
    f.fx.SendStandardUniforms(t);
    f.fx.SendParamUniforms(t);
    t.SetVec2(uniform::kResolution, float(width), float(height));
    inputs.Bind({unit::kInput, f.input});
    t.SetVec2(uniform::kMaxUV, f.maxU, f.maxV);
    inputs.Bind({unit::kCoverage, coverage_.TextureName()});
    t.SetFloat(uniform::kCoverageBlock, float(kCoverageBlockTexels));
    t.SetInt(uniform::kCoverageLevels, coverage_.Levels());
    t.SetInt(tile_quads::kTilePixels, kQuietTilePixels);
    t.SetVec2(uniform::kTileReach, reachUV, reachUV);
    t.SetFloat(uniform::kStillTest, stillTest ? 1.0f : 0.0f);
    if (stillTest) {
      inputs.Bind({unit::kPhys, physics.TextureName()});
      inputs.Bind({unit::kDisplacement, displacement_.TextureName()});
      t.SetFloat(uniform::kDisplacementBlock, float(kDisplacementBlockTexels));
      t.SetInt(uniform::kDisplacementLevels, displacement_.Levels());
    }
  });
  f.viewport.Apply();
  return true;
}

void QuietTiles::CopyToViewport(FrameContext& f) {
  f.viewport.Apply();
  if (BlitCopiesExactly(target_)) {
    GLint hostRead = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &hostRead);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target_.FramebufferName());
    const GLint x = f.viewport.x, y = f.viewport.y;
    glBlitFramebuffer(0, 0, GLint(target_.Width()), GLint(target_.Height()), x, y,
                      x + GLint(target_.Width()), y + GLint(target_.Height()), GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(hostRead));
    return;
  }
  ShaderProgram& copy = f.programs.texelCopy;
  ScopedProgramUse use(copy.ProgramName());
  BoundInputs inputs({{unit::kInput, target_.TextureName()}});
  copy.SetVec2(tile_quads::kCopyOrigin, float(f.viewport.x), float(f.viewport.y));
  f.quad.DrawQuad();
}

void QuietTiles::Release() {
  coverage_.Release();
  displacement_.Release();
  flags_.FreeTarget();
  target_.FreeTarget();
}

}  // namespace passes
