#include "debris/DebrisStage.h"

#include <cmath>

#include "debris/DebrisMaterials.h"
#include "glbase/DrawBufferFormat.h"
#include "glbase/FrameShortcuts.h"
#include "glbase/ScopedBindings.h"
#include "glbase/PassDraw.h"
#include "glbase/TexelBlit.h"

using namespace debris;

bool DebrisStage::BeginFrame(const DebrisParams& params, int autoMaterial, int renderWidth,
                             int renderHeight, int outputWidth, int outputHeight) {
  if (!params.Wanted()) return false;
  // The pieces' target keeps what the output itself would: an 8-bit output
  // rounds the same either way, any other needs full float.
  if (!resources_.EnsureDebrisResources(renderWidth, renderHeight, outputWidth, outputHeight,
                                        ExactCopyFormatForDrawBuffer()))
    return false;
  params_ = params;
  row_ = SelectDebrisRow(params.material, autoMaterial);
  return true;
}

void DebrisStage::Run(const DebrisInputs& in, ScreenQuad& quad) {
  if (!Simulate(in, quad)) return;
  Reach(in, quad);
  Bin(in, quad);
  Draw(in, quad);
}

const RenderTarget* DebrisStage::Picture(const DebrisInputs& in) const {
  return in.picture ? in.picture : resources_.Source();
}

bool DebrisStage::Simulate(const DebrisInputs& in, ScreenQuad& quad) {
  const RenderTarget* source = Picture(in);
  if (row_ < 0 || !source || !resources_.PieceStateReady() || !resources_.Bins().IsReady())
    return false;

  // Per-frame prelude.
  aspect_ = DebrisAspect(static_cast<int>(source->Width()), static_cast<int>(source->Height()));
  const float seed = AdvanceDebrisClock(clock_, in.dt);

  UpdatePasses(in, quad, aspect_, seed);
  AtlasPass(source->TextureName(), quad, aspect_);
  current_ = 1 - current_;
  return true;
}

void DebrisStage::UpdatePasses(const DebrisInputs& in, ScreenQuad& quad, float aspect,
                               float seed) {
  ShaderProgram& program = resources_.UpdateProgram();
  const DebrisMaterial& m = kDebrisMaterials[row_];
  const bool useMotion = in.motionTexture != 0;
  const int next = 1 - current_;
  auto state = [&](int k) { return resources_.State(current_, k).TextureName(); };

  ScopedProgramUse use(program.ProgramName());
  BoundInputs inputs({{update_unit::kSource, Picture(in)->TextureName()},
                      {update_unit::kS0, state(0)},
                      {update_unit::kS1, state(1)},
                      {update_unit::kS2, state(2)},
                      {update_unit::kPhys, in.physicsTexture},
                      {update_unit::kField, in.fieldTexture},
                      {update_unit::kMotion, useMotion ? in.motionTexture : in.fieldTexture},
                      {update_unit::kS3, state(3)}});
  program.SetFloat(uniform::kUseMotion, useMotion ? 1.0f : 0.0f);
  program.SetFloat(uniform::kDt, in.dt);
  program.SetFloat(uniform::kAmount, params_.SafeAmount());
  program.SetFloat(uniform::kInertia, params_.SafeInertia());
  program.SetFloat(uniform::kSeed, seed);
  program.SetFloat(uniform::kAspect, aspect);
  ForEachUpdateMaterialUniform(m, params_.SafeCollide(), params_.SafeGround(),
                               [&](const char* name, float v) { program.SetFloat(name, v); });

  const MultiTargetFramebuffer& out = resources_.StateFramebuffer(next);
  ScopedTargetBinding bind(out.FramebufferName());
  glViewport(0, 0, GLsizei(out.Width()), GLsizei(out.Height()));
  quad.DrawQuad();
}

void DebrisStage::AtlasPass(GLuint picture, ScreenQuad& quad, float aspect) {
  const int next = 1 - current_;
  ::DrawPassReading(resources_.AtlasProgram(), resources_.Atlas(next), quad,
             {{atlas_unit::kSource, picture},
              {atlas_unit::kPrevAtlas, resources_.Atlas(current_).TextureName()},
              {atlas_unit::kS0, resources_.State(next, 0).TextureName()},
              {atlas_unit::kS2, resources_.State(next, 2).TextureName()}},
             [&](ShaderProgram& p) { p.SetFloat(uniform::kAspect, aspect); });
}

// The reach, bin and draw programs see the pieces the same way; each is sent
// only the uniforms it declares.
void DebrisStage::SetReachUniforms(ShaderProgram& program, const DebrisInputs& in) {
  program.SetFloat(uniform::kLastDt, in.dt);
  program.SetFloat(uniform::kAspect, aspect_);
  const DebrisMaterial& m = kDebrisMaterials[row_];
  for (const DebrisMaterialUniform& u : kReachMaterialUniforms)
    program.SetFloat(u.name, m.*(u.field));
  program.SetInt(kShapeUniform, m.mShape);
  program.SetFloat(uniform::kPtime, clock_.seconds);
  program.SetVec3(uniform::kLightDir, kRoomLight[0], kRoomLight[1], kRoomLight[2]);
}

bool DebrisStage::OutputTakesExactTexels(const DebrisInputs& in) const {
  const RenderTarget& picture = *Picture(in);
  return resources_.Pieces().InternalFormat() == GL_RGBA8 &&
         GLint(picture.Width()) == in.viewportWidth &&
         GLint(picture.Height()) == in.viewportHeight;
}

void DebrisStage::SetBinUniforms(ShaderProgram& program, const DebrisInputs& in,
                                 int tilePixels) {
  program.SetFloat(uniform::kAspect, aspect_);
  // Where the output takes the picture's exact 8-bit texels, a shadow alone
  // raises their alpha by at most its own value, which must reach half a
  // step to change one; 0.5 exp(-x) stays below a quarter step, whatever
  // the rounding of the exponentials, beyond x = ln(0.5 / (0.25 / 255)).
  // Anywhere else any non-zero shadow may show.
  program.SetFloat(uniform::kShadowShowsWithin,
                   OutputTakesExactTexels(in) ? std::log(0.5f * 255.0f / 0.25f) : 1e30f);
  program.SetInt(uniform::kTilePixels, tilePixels);
  program.SetVec2(uniform::kViewSize, float(in.viewportWidth), float(in.viewportHeight));
}

void DebrisStage::SetTileUniforms(ShaderProgram& program, const DebrisInputs& in, bool pieces) {
  tile_quads::SetTileUniforms(program, kBinTilePixels, in.viewportWidth, in.viewportHeight,
                              pieces ? tile_quads::Tiles::kFlagged : tile_quads::Tiles::kOthers);
}

void DebrisStage::SetDrawUniforms(ShaderProgram& program) {
  program.SetFloat(uniform::kAspect, aspect_);
  program.SetVec3(uniform::kLightDir, kRoomLight[0], kRoomLight[1], kRoomLight[2]);
  program.SetInt(uniform::kTilePixels, kBinTilePixels);
  if (resources_.DrawTakesMaterialUniforms()) {
    ForEachDrawMaterialUniform(
        kDebrisMaterials[row_], [&](const char* name, float v) { program.SetFloat(name, v); },
        [&](const char* name, int v) { program.SetInt(name, v); });
  }
}

void DebrisStage::Reach(const DebrisInputs& in, ScreenQuad& quad) {
  auto state = [&](int k) { return resources_.State(current_, k).TextureName(); };
  ::DrawPassReading(
      resources_.ReachProgram(), resources_.Reach(), quad,
      {{reach_unit::kS0, state(0)},
       {reach_unit::kS2, state(2)},
       {reach_unit::kS3, state(3)},
       {reach_unit::kS1, state(1)}},
      [&](ShaderProgram& p) { SetReachUniforms(p, in); });
}

void DebrisStage::Bin(const DebrisInputs& in, ScreenQuad& quad) {
  // Without the bins every pixel gathers every piece (Draw).
  if (!kFrameShortcuts) return;
  const GLuint reach = resources_.Reach().TextureName();
  if (resources_.BinsReadRegions()) {
    ::DrawPassReading(resources_.RegionBinProgram(), resources_.Regions(), quad,
               {{bin_unit::kReach, reach}},
               [&](ShaderProgram& p) { SetBinUniforms(p, in, kBinTilePixels * kBinRegionTiles); });
  }
  ::DrawPassReading(resources_.BinProgram(), resources_.Bins(), quad,
             {{bin_unit::kReach, reach}, {bin_unit::kRegions, resources_.Regions().TextureName()}},
             [&](ShaderProgram& p) { SetBinUniforms(p, in, kBinTilePixels); });
}

void DebrisStage::Draw(const DebrisInputs& in, ScreenQuad& quad) {
  const RenderTarget& bins = resources_.Bins();
  BoundInputs inputs({{draw_unit::kSource, Picture(in)->TextureName()},
                      {draw_unit::kAtlas, resources_.Atlas(current_).TextureName()},
                      {draw_unit::kReach, resources_.Reach().TextureName()},
                      {draw_unit::kBins, bins.TextureName()}});
  if (!kFrameShortcuts) {
    // One draw over the whole output, into the framebuffer bound on entry.
    glViewport(in.viewportX, in.viewportY, in.viewportWidth, in.viewportHeight);
    ShaderProgram& program = resources_.DrawProgram(row_);
    ScopedProgramUse use(program.ProgramName());
    SetDrawUniforms(program);
    quad.DrawQuad();
    return;
  }
  // Where the output takes the picture's texels as they are, the picture is
  // blitted into the pieces' target under the pieces, and the target
  // blitted whole to the output: two copies of memory, cheaper than a copy
  // draw over the tiles with pieces.
  const bool blit = OutputTakesExactTexels(in) && BlitWritesWhatADrawWould();
  DrawPieces(in, quad, blit);
  // Bound only now: the pieces' target was drawn into until here.
  inputs.Bind({draw_unit::kPieces, resources_.Pieces().TextureName()});
  DrawOutput(in, quad, blit);
}

void DebrisStage::DrawPieces(const DebrisInputs& in, ScreenQuad& quad, bool underPicture) {
  // The piece loop runs only where a tile's set lists a piece: the tiles are
  // marked in the stencil and the loop is drawn over the whole target with
  // the stencil test, so every pixel it shades is shaded exactly as by one
  // draw over the whole output. A software rasteriser then skips the
  // unmarked pixels, where it would otherwise pay for every branch of the
  // loop.
  ShaderProgram& marks = resources_.PlainProgram();
  ShaderProgram& program = resources_.DrawProgram(row_);
  ScopedPassTarget target(resources_.Pieces());
  if (underPicture) BlitTexels(*Picture(in), 0, 0);
  ScopedStencilTest stencil;
  glClear(GL_STENCIL_BUFFER_BIT);
  {
    ScopedProgramUse use(marks.ProgramName());
    tile_quads::MarkFlaggedTiles(marks, quad, resources_.Bins(), kBinTilePixels, in.viewportWidth,
                                 in.viewportHeight, 1u);
  }
  glStencilFunc(GL_EQUAL, 1, 0xFFu);
  ScopedProgramUse use(program.ProgramName());
  SetDrawUniforms(program);
  quad.DrawQuad();
}

void DebrisStage::DrawOutput(const DebrisInputs& in, ScreenQuad& quad, bool whole) {
  glViewport(in.viewportX, in.viewportY, in.viewportWidth, in.viewportHeight);
  if (whole) {
    BlitTexels(resources_.Pieces(), in.viewportX, in.viewportY);
    return;
  }
  // The picture where no piece reaches, the pieces' target elsewhere.
  ShaderProgram& plain = resources_.PlainProgram();
  ShaderProgram& copy = resources_.PiecesCopyProgram();
  {
    ScopedProgramUse use(plain.ProgramName());
    SetTileUniforms(plain, in, false);
    tile_quads::DrawTileQuads(quad, resources_.Bins());
  }
  ScopedProgramUse use(copy.ProgramName());
  SetTileUniforms(copy, in, true);
  copy.SetVec2(tile_quads::kCopyOrigin, float(in.viewportX), float(in.viewportY));
  tile_quads::DrawTileQuads(quad, resources_.Bins());
}
