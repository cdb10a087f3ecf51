#pragma once
// The one place for the texture units and uniform names the framework's
// passes share with every effect program: a unit always carries the same
// input, so an effect's sampler uniforms never change meaning.

#include <GL/glew.h>

#include <iterator>

#include "glbase/SamplerTable.h"
#include "glbase/TileQuads.h"

namespace passes {

namespace unit {
constexpr GLuint kInput = 0;    // the input picture, or a pass's first source
constexpr GLuint kMask = 1;     // the mask field, or a pass's second source
constexpr GLuint kThird = 2;    // a pass's third source
constexpr GLuint kMotion = 3;
constexpr GLuint kPre = 4;
constexpr GLuint kPhys = 5;
constexpr GLuint kReveal = 6;
constexpr GLuint kCoverage = 7;
constexpr GLuint kDisplacement = 14;
constexpr GLuint kState = 8;
constexpr GLuint kEcho0 = 9;    // to 12, newest first
constexpr GLuint kHeight = 13;  // the mask field's height pyramid, for the tile test
constexpr GLuint kInertia = 15;
}  // namespace unit

namespace uniform {
// Fields and textures every effect program may read.
constexpr const char* kInputTexture = "inputTexture";
constexpr const char* kMaxUV = "maxUV";
constexpr const char* kMaskField = "maskField";
constexpr const char* kFieldTexel = "fieldTexel";
constexpr const char* kBeatClock = "beatClock";
constexpr const char* kMotionField = "motionField";
constexpr const char* kPhysField = "physField";
constexpr const char* kInertiaField = "inertiaField";
constexpr const char* kInertiaPre = "fxInertiaPre";
constexpr const char* kRevealField = "revealField";
constexpr const char* kPreTex = "preTex";
constexpr const char* kPreTexel = "preTexel";
constexpr const char* kStateTex = "stateTex";
constexpr const char* kStateTexel = "stateTexel";
constexpr const char* kStateDt = "stateDt";
constexpr const char* kStateIter = "stateIter";
constexpr const char* kEchoTex[4] = {"echoTex0", "echoTex1", "echoTex2", "echoTex3"};
constexpr const char* kEchoAge = "echoAge";
constexpr const char* kEchoCount = "echoCount";
constexpr const char* kResolution = "resolution";
// Quiet tiles: the main program's quiet form, and what the tile test reads.
constexpr const char* kQuiet = "fxQuiet";
constexpr const char* kAlphaCoverage = "alphaCoverage";
constexpr const char* kCoverageBlock = "coverageBlock";
constexpr const char* kCoverageLevels = "coverageLevels";
constexpr const char* kTileReach = "tileReach";
constexpr const char* kStill = "fxStill";
constexpr const char* kDisplacementPyramid = "displacementPyramid";
constexpr const char* kDisplacementBlock = "displacementBlock";
constexpr const char* kDisplacementLevels = "displacementLevels";
constexpr const char* kStillTest = "stillTest";
constexpr const char* kClearTest = "clearTest";
constexpr const char* kHeightPyramid = "heightPyramid";
constexpr const char* kHeightBlock = "heightBlock";
constexpr const char* kHeightLevels = "heightLevels";
constexpr const char* kHeightTest = "heightTest";

// The framework passes' own inputs.
constexpr const char* kSrc = "src";
constexpr const char* kCurTex = "curTex";
constexpr const char* kPrevTex = "prevTex";
constexpr const char* kHistTex = "histTex";
constexpr const char* kFieldTex = "fieldTex";
constexpr const char* kPhysTex = "physTex";
constexpr const char* kPhysVTex = "physVTex";
constexpr const char* kMaskMode = "maskMode";
constexpr const char* kLumaKey = "lumaKey";
constexpr const char* kDir = "dir";
constexpr const char* kPassIndex = "passIndex";
constexpr const char* kAmin = "amin";
constexpr const char* kWarm = "warm";
constexpr const char* kTexel = "texel";
constexpr const char* kThr = "thr";
constexpr const char* kDecay = "decay";
constexpr const char* kSens = "sens";
constexpr const char* kDt = "dt";
constexpr const char* kInertia = "inertia";
constexpr const char* kAspYX = "aspYX";
constexpr const char* kBlockTexels = "blockTexels";
constexpr const char* kBlocks = "blocks";
constexpr const char* kFiner = "finer";
constexpr const char* kReach = "reach";
}  // namespace uniform

// Each program's samplers and their units, given to the program once when it
// is built.
namespace samplers {
// Every effect program reads the framework's fields on the same units. The
// main program has all of them; the pre, state and tile-test programs all
// but the last, the inertia field, which only the main program declares.
constexpr SamplerUnit kMain[] = {
    {unit::kInput, uniform::kInputTexture},   {unit::kMask, uniform::kMaskField},
    {unit::kMotion, uniform::kMotionField},   {unit::kPre, uniform::kPreTex},
    {unit::kPhys, uniform::kPhysField},       {unit::kReveal, uniform::kRevealField},
    {unit::kState, uniform::kStateTex},       {unit::kEcho0 + 0, uniform::kEchoTex[0]},
    {unit::kEcho0 + 1, uniform::kEchoTex[1]}, {unit::kEcho0 + 2, uniform::kEchoTex[2]},
    {unit::kEcho0 + 3, uniform::kEchoTex[3]}, {unit::kCoverage, uniform::kAlphaCoverage},
    {unit::kDisplacement, uniform::kDisplacementPyramid}, {unit::kHeight, uniform::kHeightPyramid},
    {unit::kInertia, uniform::kInertiaField}};
constexpr SamplerTable kPreAndState(kMain, std::size(kMain) - 1);
static_assert(kMain[std::size(kMain) - 1].unit == unit::kInertia, "the inertia field comes last");
// The framework's passes read their sources on the first three units.
constexpr SamplerUnit kMask[] = {{unit::kInput, uniform::kInputTexture}};
constexpr SamplerUnit kBlur[] = {{unit::kInput, uniform::kSrc}};
constexpr SamplerUnit kZeroTiles[] = {{unit::kInput, uniform::kSrc}};
constexpr SamplerUnit kFieldBlend[] = {{unit::kInput, uniform::kCurTex},
                                       {unit::kMask, uniform::kPrevTex}};
constexpr SamplerUnit kMotion[] = {{unit::kInput, uniform::kInputTexture},
                                   {unit::kMask, uniform::kPrevTex}};
constexpr SamplerUnit kStabilise[] = {{unit::kInput, uniform::kInputTexture},
                                      {unit::kMask, uniform::kPrevTex}};
constexpr SamplerUnit kReveal[] = {{unit::kInput, uniform::kCurTex},
                                   {unit::kMask, uniform::kPrevTex},
                                   {unit::kThird, uniform::kHistTex}};
constexpr SamplerUnit kPhysics[] = {{unit::kInput, uniform::kFieldTex},
                                    {unit::kMask, uniform::kPhysTex},
                                    {unit::kThird, uniform::kPhysVTex}};
constexpr SamplerUnit kSignalCopy[] = {{unit::kInput, uniform::kSrc}};
constexpr SamplerUnit kFlowTiles[] = {{unit::kInput, uniform::kFieldTex}};
constexpr SamplerUnit kInertia[] = {{unit::kInput, uniform::kPhysTex}};
constexpr SamplerUnit kHistory[] = {{unit::kInput, uniform::kInputTexture}};
constexpr SamplerUnit kUpscale[] = {{unit::kInput, uniform::kSrc}};
constexpr SamplerUnit kMaxBase[] = {{unit::kInput, uniform::kSrc}};
constexpr SamplerUnit kMaxReduce[] = {{unit::kInput, uniform::kFiner}};
constexpr SamplerUnit kTileMarks[] = {{unit::kInput, tile_quads::kTileFlags}};
constexpr SamplerUnit kTexelCopy[] = {{unit::kInput, tile_quads::kCopySource}};

static_assert(OneUnitPerSampler(kMain) && OneUnitPerSampler(kMask) && OneUnitPerSampler(kBlur) &&
                  OneUnitPerSampler(kFieldBlend) && OneUnitPerSampler(kMotion) &&
                  OneUnitPerSampler(kStabilise) && OneUnitPerSampler(kReveal) &&
                  OneUnitPerSampler(kPhysics) && OneUnitPerSampler(kSignalCopy) &&
                  OneUnitPerSampler(kFlowTiles) && OneUnitPerSampler(kZeroTiles) &&
                  OneUnitPerSampler(kInertia) &&
                  OneUnitPerSampler(kHistory) && OneUnitPerSampler(kUpscale) &&
                  OneUnitPerSampler(kMaxBase) && OneUnitPerSampler(kMaxReduce) &&
                  OneUnitPerSampler(kTileMarks) && OneUnitPerSampler(kTexelCopy),
              "every sampler of a program reads a unit of its own");
}  // namespace samplers

}  // namespace passes
