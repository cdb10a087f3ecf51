#pragma once
// Texture units and uniform names of the debris programs, in one place. The debris passes have
// their own unit layout: they run after every effect program, so they do not share the framework's
// unit table.

#include <GL/glew.h>

#include "glbase/SamplerTable.h"
#include "glbase/TileQuads.h"

namespace debris {

constexpr int kPieceCount = 96;
constexpr int kStateTextureCount = 4;  // S0 to S3
constexpr int kAtlasWidth = 384;       // 12 tiles of 32 texels
constexpr int kAtlasHeight = 256;      // 8 tiles of 32 texels
// The draw's pieces are sorted into square tiles of this many output pixels,
// through regions of this many tiles a side (see bin.glsl).
constexpr int kBinTilePixels = 16;
constexpr int kBinRegionTiles = 4;
// Rows of the reach target, in order: a piece's values for the frame, which
// the reach program writes and the bin and draw programs read. Those
// programs get the rows by these names, with kReachRows, kPieces and
// kRegionTiles, as constants in front of their texts
// (DebrisProgramTexts::Embedded).
constexpr const char* kReachRowNames[] = {"kCentreRow", "kPlaceRow", "kNowRow",   "kSegmentRow",
                                          "kTurnRow",   "kLookRow",  "kShapeRow", "kMoreRow",
                                          "kLobesRow",  "kLobesMoreRow"};
constexpr int kReachRows = int(sizeof kReachRowNames / sizeof kReachRowNames[0]);
// The shapes a material draws its pieces as (its mShape), by value, under the
// names the reach, bin and draw texts compare them by.
constexpr const char* kShapeNames[] = {"kShapeTornDisc", "kShapeChip",   "kShapeLeaf",
                                       "kShapeDrop",     "kShapeCloud",  "kShapeStar",
                                       "kShapeStreak",   "kShapeGrain",  "kShapePixels"};
constexpr int kShapeCount = int(sizeof kShapeNames / sizeof kShapeNames[0]);
// Towards the room light the pieces are lit by. Not normalised on purpose:
// the look was tuned with this vector.
constexpr float kRoomLight[3] = {-0.4472f, 0.6202f, 0.6202f};

namespace uniform {
constexpr const char* kSourceTex = "fxTex";
constexpr const char* kStateTex[kStateTextureCount] = {"s0Tex", "s1Tex", "s2Tex", "s3Tex"};
constexpr const char* kPhysTex = "physTex";
constexpr const char* kFieldTex = "fieldTex";
constexpr const char* kMotionTex = "motionTex";
constexpr const char* kPrevAtlas = "prevAtlas";
constexpr const char* kAtlasTex = "atlasTex";
constexpr const char* kUseMotion = "useMotion";
constexpr const char* kDt = "dt";
constexpr const char* kAmount = "amount";
constexpr const char* kInertia = "inertia";
constexpr const char* kSeed = "seed";
constexpr const char* kAspect = "aspect";
constexpr const char* kLastDt = "lastDt";
constexpr const char* kPtime = "ptime";
constexpr const char* kLightDir = "lightDir";
constexpr const char* kReachTex = "reachTex";
constexpr const char* kBinTex = "binTex";
constexpr const char* kRegionTex = "regionTex";
constexpr const char* kTilePixels = tile_quads::kTilePixels;  // the bin and draw read it too
constexpr const char* kViewSize = tile_quads::kViewSize;
constexpr const char* kShadowShowsWithin = "shadowShowsWithin";
}  // namespace uniform

namespace update_unit {
constexpr GLuint kSource = 0;
constexpr GLuint kS0 = 1;
constexpr GLuint kS1 = 2;
constexpr GLuint kS2 = 3;
constexpr GLuint kPhys = 4;
constexpr GLuint kField = 5;
constexpr GLuint kMotion = 6;
constexpr GLuint kS3 = 7;
}  // namespace update_unit

namespace atlas_unit {
constexpr GLuint kSource = 0;
constexpr GLuint kPrevAtlas = 1;
constexpr GLuint kS0 = 2;
constexpr GLuint kS2 = 3;
}  // namespace atlas_unit

namespace reach_unit {
constexpr GLuint kS0 = 0;
constexpr GLuint kS2 = 1;
constexpr GLuint kS3 = 2;
constexpr GLuint kS1 = 3;
}  // namespace reach_unit

namespace bin_unit {
constexpr GLuint kReach = 0;
constexpr GLuint kRegions = 1;
}  // namespace bin_unit

namespace draw_unit {
constexpr GLuint kSource = 0;
constexpr GLuint kAtlas = 1;
constexpr GLuint kReach = 2;
constexpr GLuint kBins = 3;
constexpr GLuint kPieces = 4;  // the pieces' own target, for the output copy
}  // namespace draw_unit

// Each program's samplers and their units, given to the program once when it
// is built.
namespace samplers {
constexpr SamplerUnit kUpdate[] = {
    {update_unit::kSource, uniform::kSourceTex}, {update_unit::kS0, uniform::kStateTex[0]},
    {update_unit::kS1, uniform::kStateTex[1]},   {update_unit::kS2, uniform::kStateTex[2]},
    {update_unit::kPhys, uniform::kPhysTex},     {update_unit::kField, uniform::kFieldTex},
    {update_unit::kMotion, uniform::kMotionTex}, {update_unit::kS3, uniform::kStateTex[3]}};
constexpr SamplerUnit kAtlas[] = {{atlas_unit::kSource, uniform::kSourceTex},
                                  {atlas_unit::kPrevAtlas, uniform::kPrevAtlas},
                                  {atlas_unit::kS0, uniform::kStateTex[0]},
                                  {atlas_unit::kS2, uniform::kStateTex[2]}};
constexpr SamplerUnit kReach[] = {{reach_unit::kS0, uniform::kStateTex[0]},
                                  {reach_unit::kS2, uniform::kStateTex[2]},
                                  {reach_unit::kS3, uniform::kStateTex[3]},
                                  {reach_unit::kS1, uniform::kStateTex[1]}};
constexpr SamplerUnit kRegionBin[] = {{bin_unit::kReach, uniform::kReachTex}};
constexpr SamplerUnit kBin[] = {{bin_unit::kReach, uniform::kReachTex},
                                {bin_unit::kRegions, uniform::kRegionTex}};
constexpr SamplerUnit kDraw[] = {
    {draw_unit::kSource, uniform::kSourceTex},
    {draw_unit::kAtlas, uniform::kAtlasTex},
    {draw_unit::kReach, uniform::kReachTex},
    {draw_unit::kBins, uniform::kBinTex}};
// The tiles no piece reaches: the picture, and the sets that choose the tiles.
constexpr SamplerUnit kPlain[] = {{draw_unit::kSource, uniform::kSourceTex},
                                  {draw_unit::kBins, tile_quads::kTileFlags}};
// The tiles with pieces: the pieces' target, and the sets.
constexpr SamplerUnit kPiecesCopy[] = {{draw_unit::kPieces, tile_quads::kCopySource},
                                       {draw_unit::kBins, tile_quads::kTileFlags}};

static_assert(OneUnitPerSampler(kUpdate) && OneUnitPerSampler(kAtlas) &&
                  OneUnitPerSampler(kReach) && OneUnitPerSampler(kRegionBin) &&
                  OneUnitPerSampler(kBin) && OneUnitPerSampler(kDraw) &&
                  OneUnitPerSampler(kPlain) && OneUnitPerSampler(kPiecesCopy),
              "every sampler of a debris program reads a unit of its own");
}  // namespace samplers

}  // namespace debris
