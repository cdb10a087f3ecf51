#pragma once
// The GL objects of the debris stage: its programs (update, atlas, reach,
// bin, the output's plain and piece-copy tiles, and a draw program per
// material), the piece state
// and atlas targets (two copies each) with the per-piece reach target (one
// set), the per-tile piece sets at the output's size, and the pooled
// render-size target the main pass draws into while debris runs.

#include <string>

#include "debris/DebrisBindings.h"
#include "debris/DebrisMaterials.h"
#include "glbase/MultiTargetFramebuffer.h"
#include "glbase/RenderTarget.h"
#include "glbase/ProgramTable.h"
#include "glbase/RenderTargetPool.h"
#include "glbase/ShaderProgram.h"

// The program texts; the embedded ones unless a test substitutes its own.
// The embedded reach, bin and draw texts start with the piece constants
// (see kReachRowNames) and the piece sets' helpers.
struct DebrisProgramTexts {
  const char* vertex;
  const char* update;
  const char* draw;
  const char* atlas;
  const char* reach;
  const char* bin;
  const char* tileVertex;  // the plain and piece-copy programs cover tiles
  const char* plain;
  const char* piecesCopy;
  // Each material's values are constants in its draw program; false: the
  // draw programs take them as uniforms, as a test compares.
  bool foldMaterials = true;
  // Shapes with a known bound are binned by their reach now; false: by the
  // draw's reach over the piece's whole life, as a test compares.
  bool binnedByReachNow = true;
  // Each tile is tested against the pieces its region lists; false: against
  // every piece, as a test compares.
  bool binnedThroughRegions = true;
  // Clouds are binned by where their lobes can show; false: by the disc
  // that holds their lobes at any turn, as a test compares.
  bool cloudsBinnedByLobes = true;
  static DebrisProgramTexts Embedded();
};

class DebrisResources {
 public:
  explicit DebrisResources(const DebrisProgramTexts& texts = DebrisProgramTexts::Embedded())
      : texts_(texts) {}
  DebrisResources(const DebrisResources&) = delete;
  DebrisResources& operator=(const DebrisResources&) = delete;

  // True when the debris stage can run at this render size and output
  // (viewport) size: programs built (a failure latches until Release), the
  // source target acquired, the state and atlas set present and the tile
  // sets and the pieces' target sized to the output, the latter in
  // `piecesFormat`. A size change keeps the set and its contents; only the
  // source target and the output's targets follow the sizes.
  bool EnsureDebrisResources(int width, int height, int outputWidth, int outputHeight,
                             GLenum piecesFormat = GL_RGBA32F);

  // Releases every program and target and the pool handle; clears the
  // programs-failed latch.
  void Release();

  ShaderProgram& UpdateProgram() { return update_; }
  // The draw program of a material row; rows out of range draw as the last.
  ShaderProgram& DrawProgram(int row) { return draw_[RowIndex(row)]; }
  ShaderProgram& AtlasProgram() { return atlas_; }
  ShaderProgram& ReachProgram() { return reach_; }
  ShaderProgram& BinProgram() { return bin_; }
  ShaderProgram& RegionBinProgram() { return regionBin_; }
  // Whether the tiles' bins read the regions' (binnedThroughRegions).
  bool BinsReadRegions() const { return texts_.binnedThroughRegions; }
  ShaderProgram& PlainProgram() { return plain_; }
  ShaderProgram& PiecesCopyProgram() { return piecesCopy_; }
  const ShaderProgram& UpdateProgram() const { return update_; }
  const ShaderProgram& DrawProgram(int row) const { return draw_[RowIndex(row)]; }
  // The draw programs take the material as uniforms (see foldMaterials).
  bool DrawTakesMaterialUniforms() const { return !texts_.foldMaterials; }
  const ShaderProgram& AtlasProgram() const { return atlas_; }
  const ShaderProgram& ReachProgram() const { return reach_; }
  const ShaderProgram& BinProgram() const { return bin_; }
  const ShaderProgram& RegionBinProgram() const { return regionBin_; }
  const ShaderProgram& PlainProgram() const { return plain_; }
  const ShaderProgram& PiecesCopyProgram() const { return piecesCopy_; }

  const RenderTarget& State(int copy, int k) const { return state_[copy][k]; }
  // The four state textures of a copy as one framebuffer, which the update
  // writes in one draw.
  const MultiTargetFramebuffer& StateFramebuffer(int copy) const { return stateOut_[copy]; }
  const RenderTarget& Atlas(int copy) const { return atlasTarget_[copy]; }
  // Per piece (column), its values for the frame in kReachRows rows (see
  // reach.glsl).
  const RenderTarget& Reach() const { return reachTarget_; }
  // One texel per tile of the output: the pieces that can touch the tile.
  const RenderTarget& Bins() const { return bins_; }
  // One texel per region of kBinRegionTiles x kBinRegionTiles tiles: the
  // pieces that can touch any of its tiles.
  const RenderTarget& Regions() const { return regions_; }
  // The output's size with a stencil, in a format that copies to the output
  // exactly: where the pieces are drawn before they are copied there.
  const RenderTarget& Pieces() const { return pieces_; }
  // The render-size target the main pass draws into; null when not acquired.
  const RenderTarget* Source() const { return PooledTarget(source_); }

  // Every program, the draw programs one variant per material, and the
  // texts they are built from.
  static const ProgramTable<DebrisResources, DebrisProgramTexts>& Programs() { return kPrograms; }
  const DebrisProgramTexts& Texts() const { return texts_; }

  bool ProgramsFailed() const { return programsFailed_; }
  bool AnyProgramReady() const;
  // All ten state and atlas targets and the reach target exist.
  bool PieceStateReady() const;
  PoolHandle SourceHandle() const { return source_; }

 private:
  static const ProgramRow<DebrisResources, DebrisProgramTexts> kProgramRows[];
  static const ProgramTable<DebrisResources, DebrisProgramTexts> kPrograms;

  static int RowIndex(int row) {
    return row < 0 || row >= kDebrisMaterialCount ? kDebrisMaterialCount - 1 : row;
  }
  bool EnsurePrograms();
  bool CreateSet();
  void FreeSet();
  bool EnsureOutputTargets(int outputWidth, int outputHeight, GLenum piecesFormat);

  DebrisProgramTexts texts_;
  ShaderProgram update_;
  ShaderProgram draw_[kDebrisMaterialCount];
  ShaderProgram atlas_;
  ShaderProgram reach_;
  ShaderProgram regionBin_;
  ShaderProgram bin_;
  ShaderProgram plain_;
  ShaderProgram piecesCopy_;
  bool programsFailed_ = false;

  RenderTarget state_[2][debris::kStateTextureCount];
  MultiTargetFramebuffer stateOut_[2];
  RenderTarget atlasTarget_[2];
  RenderTarget reachTarget_;
  RenderTarget regions_;
  RenderTarget bins_;
  RenderTarget pieces_;

  PoolHandle source_ = nullptr;
};
