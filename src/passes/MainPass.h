#pragma once
// The end of the frame: the effect's main program with every field bound,
// drawn where the frame's destination is, and the upscale blit that brings a
// scaled render to the host framebuffer.

#include "glbase/RenderTarget.h"

class FXBase;

namespace passes {

struct FrameContext;
struct FieldTargets;
class Stabilisation;
class HistoryRing;
class PrePass;
class StatePass;
class QuietTiles;

// The main program's own uniforms a variant may fold in, as bits of
// ChooseMainProgram's argument; 0 for a fold the effect does not have.
// Whether the wrapper reads the inertia field or low-passes in the shader
// is known for the frame: the other way folds out (at most one of the two
// bits is set). The quiet and still forms are drawn only where the tile
// test allows.
struct MainFoldBits {
  unsigned inertiaFieldRead = 0;
  unsigned inertiaInShader = 0;
  unsigned quiet = 0;
  unsigned still = 0;
};
MainFoldBits RegisterMainProgramFolds(FXBase& fx);

struct MainPassInputs {
  const FieldTargets& fields;
  const Stabilisation& stabilisation;
  const HistoryRing& history;
  const PrePass& pre;
  const StatePass& state;
  const MainFoldBits& foldBits;
  float beatClock = 0.0f;
  // The offscreen destination, or null for the host framebuffer.
  const RenderTarget* offscreen = nullptr;
};

// Binds the main program and its inputs, calls the before/after hooks around
// the draw, and unbinds everything. The destination's framebuffer and
// viewport are already set.
void RunMainPass(FrameContext& frame, const MainPassInputs& inputs);

// Of the tile marks `wanted` (kBusyMark, kMovingMark, kClearMark), those
// the effect's main program has forms for: the busy mark alone or with the
// moving one, and the clear mark with either, or none (also when program
// variants are off). A form whose variant is not built yet
// draws with the general program.
unsigned TileMarks(const FrameContext& frame, const MainPassInputs& inputs, unsigned wanted);

// Before the frame's first draw: starts building the variant of the main
// program that this frame's main pass wants (whole, or with `marks` each
// of its forms in their drawing order) and does not have yet, within the
// frame's one build, so that no build begins while the frame draws. The
// pass then draws with a variant that is ready by then, with the general
// program otherwise: the same picture.
void PrepareMainProgram(FrameContext& frame, const MainPassInputs& inputs, unsigned marks);

// The same in forms, with the `marks` TileMarks gave: into the quiet
// tiles' target (cleared, `inputs.offscreen` is it), on the tiles marked
// each way the form that leaves out what their marks say is not needed,
// each draw with its own hooks.
void RunMainPassInTiles(FrameContext& frame, const MainPassInputs& inputs, QuietTiles& quiet,
                        unsigned marks);

// Stretches the scaled render over the current viewport of the host
// framebuffer with one bilinear draw.
void RunUpscaleBlit(FrameContext& frame, const RenderTarget& scaled);

}  // namespace passes
