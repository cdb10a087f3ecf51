#include "debris/DebrisResources.h"

#include <cstdio>
#include <string>

#include "GlslTexts.h"
#include "glbase/FrameShortcuts.h"
#include "glbase/GlslDefines.h"
#include "glbase/PassDraw.h"

namespace {

using glsl_text::AfterVersionLine;
using glsl_text::DefineLine;

// `text` with the piece count, the reach target's rows and the regions'
// size as constants, what the rows hold by material, and the piece sets'
// helpers.
std::string WithPiecePrelude(const char* text) {
  auto constant = [](const std::string& name, int value) {
    return "const int " + name + " = " + std::to_string(value) + ";\n";
  };
  std::string prelude = constant("kPieces", debris::kPieceCount) +
                        constant("kReachRows", debris::kReachRows) +
                        constant("kRegionTiles", debris::kBinRegionTiles);
  for (int row = 0; row < debris::kReachRows; ++row)
    prelude += constant(debris::kReachRowNames[row], row);
  for (int shape = 0; shape < debris::kShapeCount; ++shape)
    prelude += constant(debris::kShapeNames[shape], shape);
  return AfterVersionLine(text, prelude + glsl::debris_piece_rows + glsl::debris_piece_sets);
}

}  // namespace

DebrisProgramTexts DebrisProgramTexts::Embedded() {
  // Made once: the texts live as long as the library.
  static const std::string update = AfterVersionLine(glsl::debris_update, glsl::debris_hash);
  static const std::string reach =
      AfterVersionLine(WithPiecePrelude(glsl::debris_reach), glsl::debris_hash);
  static const std::string bin = WithPiecePrelude(glsl::debris_bin);
  static const std::string draw =
      AfterVersionLine(WithPiecePrelude(glsl::debris_draw), kFrameShortcuts ? "" : DefineLine("FX_EVERY_PIECE"));
  return {glsl::passes_pass_vertex,       update.c_str(),      draw.c_str(),
          glsl::debris_atlas,             reach.c_str(),       bin.c_str(),
          glsl::glbase_tile_quads_vertex, glsl::debris_plain,  glsl::glbase_texel_copy};
}

namespace {

// A float as a GLSL literal that reads back as the same float.
std::string FloatLiteral(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(v));
  std::string s(text);
  if (s.find_first_of(".e") == std::string::npos) s += ".0";
  return s;
}

// One material's draw values as constants, for the lines after the draw
// text's version line.
std::string MaterialConstants(int row) {
  std::string constants = DefineLine("FX_MATERIAL_CONSTANTS");
  ForEachDrawMaterialUniform(
      kDebrisMaterials[row],
      [&](const char* name, float v) {
        constants += "const float " + std::string(name) + " = " + FloatLiteral(v) + ";\n";
      },
      [&](const char* name, int v) {
        constants += "const int " + std::string(name) + " = " + std::to_string(v) + ";\n";
      });
  return constants;
}

}  // namespace

namespace {

using T = DebrisProgramTexts;

// The bin programs' defines: the region pass; the tiles, through their
// regions unless a test bins them against every piece. Both bin by the
// draw's reach over a whole life where a test asks for it.
std::string BinBoundDefines(const T& texts) {
  return (texts.binnedByReachNow ? "" : DefineLine("FX_LOOSE_BINS")) +
         (texts.cloudsBinnedByLobes ? "" : DefineLine("FX_CLOUD_DISCS"));
}

std::string RegionBinDefines(const T& texts) {
  return DefineLine("FX_REGION_PASS") + BinBoundDefines(texts);
}

std::string TileBinDefines(const T& texts) {
  return (texts.binnedThroughRegions ? DefineLine("FX_REGION_CANDIDATES") : "") +
         BinBoundDefines(texts);
}

std::string NoDefines(const T&) { return std::string(); }

// A program of two of the texts, with its defines.
template <const char* T::*vertex, const char* T::*fragment,
          std::string (*defines)(const T&) = NoDefines>
ProgramSource FromTexts(const T* texts, int) {
  return {texts->*vertex, texts->*fragment, defines(*texts)};
}

// A material's draw program: its values folded in as constants unless a
// test has them taken as uniforms.
ProgramSource Draw(const T* texts, int material) {
  return {texts->vertex, texts->draw,
          texts->foldMaterials ? MaterialConstants(material) : std::string()};
}

}  // namespace

using D = DebrisResources;
const ProgramRow<D, T> DebrisResources::kProgramRows[] = {
    {"update", ProgramIn<&D::update_>, FromTexts<&T::vertex, &T::update>, debris::samplers::kUpdate},
    {"atlas", ProgramIn<&D::atlas_>, FromTexts<&T::vertex, &T::atlas>, debris::samplers::kAtlas},
    {"reach", ProgramIn<&D::reach_>, FromTexts<&T::vertex, &T::reach>, debris::samplers::kReach},
    {"region bin", ProgramIn<&D::regionBin_>, FromTexts<&T::vertex, &T::bin, RegionBinDefines>,
     debris::samplers::kRegionBin},
    {"bin", ProgramIn<&D::bin_>, FromTexts<&T::vertex, &T::bin, TileBinDefines>,
     debris::samplers::kBin},
    {"plain", ProgramIn<&D::plain_>, FromTexts<&T::tileVertex, &T::plain>, debris::samplers::kPlain},
    {"pieces copy", ProgramIn<&D::piecesCopy_>, FromTexts<&T::tileVertex, &T::piecesCopy>,
     debris::samplers::kPiecesCopy},
    // Every material's draw program is built with the others, at the first
    // debris frame: on a software rasteriser that frame took at most a fifth
    // of a second longer for it, and a change of material then never waits
    // for a build.
    {"draw", ProgramIn<&D::draw_>, Draw, debris::samplers::kDraw, nullptr, nullptr,
     kDebrisMaterialCount},
};
const ProgramTable<D, T> DebrisResources::kPrograms(kProgramRows);

bool DebrisResources::EnsurePrograms() {
  bool ready = true;
  kPrograms.ForEach(*this, [&](auto&, int, const ShaderProgram& p) { ready = ready && p.IsReady(); });
  if (ready) return true;
  if (programsFailed_) return false;
  if (kPrograms.Build(*this, &texts_)) return true;
  kPrograms.Release(*this);
  programsFailed_ = true;
  return false;
}

bool DebrisResources::AnyProgramReady() const {
  bool any = false;
  kPrograms.ForEach(*this, [&](auto&, int, const ShaderProgram& p) { any = any || p.IsReady(); });
  return any;
}

bool DebrisResources::PieceStateReady() const {
  for (int copy = 0; copy < 2; ++copy) {
    for (const RenderTarget& t : state_[copy])
      if (!t.IsReady()) return false;
    if (!atlasTarget_[copy].IsReady() || !stateOut_[copy].IsReady()) return false;
  }
  return reachTarget_.IsReady();
}

bool DebrisResources::CreateSet() {
  // Every piece starts dead and every tile transparent. The set is made
  // rarely, so the viewport the clears put back is read here.
  const Viewport viewport = Viewport::Current();
  const TargetDesc state{debris::kPieceCount, 1, GL_RGBA32F, true};
  return MakeTargets(state_[0], debris::kStateTextureCount, state, viewport) &&
         MakeTargets(state_[1], debris::kStateTextureCount, state, viewport) &&
         MakeTargets(atlasTarget_, 2,
                             {debris::kAtlasWidth, debris::kAtlasHeight, GL_RGBA8, true},
                             viewport) &&
         // Written whole every frame before anything reads it.
         MakeTargets({&reachTarget_}, {debris::kPieceCount, debris::kReachRows, GL_RGBA32F, false},
                             viewport) &&
         stateOut_[0].Create({&state_[0][0], &state_[0][1], &state_[0][2], &state_[0][3]}) &&
         stateOut_[1].Create({&state_[1][0], &state_[1][1], &state_[1][2], &state_[1][3]});
}

void DebrisResources::FreeSet() {
  for (int copy = 0; copy < 2; ++copy) {
    stateOut_[copy].Free();
    for (RenderTarget& t : state_[copy]) t.FreeTarget();
    atlasTarget_[copy].FreeTarget();
  }
  reachTarget_.FreeTarget();
}

bool DebrisResources::EnsureOutputTargets(int outputWidth, int outputHeight,
                                          GLenum piecesFormat) {
  const GLuint w = GLuint(tile_quads::TilesFor(outputWidth, debris::kBinTilePixels));
  const GLuint h = GLuint(tile_quads::TilesFor(outputHeight, debris::kBinTilePixels));
  const int regionPixels = debris::kBinTilePixels * debris::kBinRegionTiles;
  const GLuint rw = GLuint(tile_quads::TilesFor(outputWidth, regionPixels));
  const GLuint rh = GLuint(tile_quads::TilesFor(outputHeight, regionPixels));
  const GLuint ow = GLuint(outputWidth), oh = GLuint(outputHeight);
  // Integers below 2^24 in 32-bit floats: each texel is read exactly.
  if (EnsureTarget(regions_, rw, rh, GL_RGBA32F) && EnsureTarget(bins_, w, h, GL_RGBA32F) &&
      EnsureTarget(pieces_, ow, oh, piecesFormat, RenderTarget::Stencil::kWith))
    return true;
  regions_.FreeTarget();
  bins_.FreeTarget();
  pieces_.FreeTarget();
  return false;
}

bool DebrisResources::EnsureDebrisResources(int width, int height, int outputWidth,
                                            int outputHeight, GLenum piecesFormat) {
  if (width <= 0 || height <= 0 || outputWidth <= 0 || outputHeight <= 0) return false;
  if (!EnsurePrograms()) return false;
  if (!AcquirePooledTarget(source_, width, height)) return false;
  if (!EnsureOutputTargets(outputWidth, outputHeight, piecesFormat)) return false;
  // The set does not depend on the size: only a missing set is made. It is
  // all or nothing: without it debris is off this frame and the next frame
  // makes the whole set afresh.
  if (PieceStateReady() || CreateSet()) return true;
  FreeSet();
  return false;
}

void DebrisResources::Release() {
  kPrograms.Release(*this);
  FreeSet();
  regions_.FreeTarget();
  bins_.FreeTarget();
  pieces_.FreeTarget();
  ReleasePooledTarget(source_);
  programsFailed_ = false;
}
