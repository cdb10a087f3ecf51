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

struct MainPassInputs {
  const FieldTargets& fields;
  const Stabilisation& stabilisation;
  const HistoryRing& history;
  const PrePass& pre;
  const StatePass& state;
  float beatClock = 0.0f;
  // The offscreen destination, or null for the host framebuffer.
  const RenderTarget* offscreen = nullptr;
};

// The main program's own uniforms a variant may fold in, as bits of
// ChooseMainProgram's argument. Whether the wrapper reads the inertia field
// or low-passes in the shader is known for the frame: the other way folds
// out (at most one of the two bits is set).
constexpr unsigned kFoldInertiaFieldRead = 1u << 0;
constexpr unsigned kFoldInertiaInShader = 1u << 1;
void RegisterMainProgramFolds(FXBase& fx);

// Binds the main program and its inputs, calls the before/after hooks around
// the draw, and unbinds everything. The destination's framebuffer and
// viewport are already set.
void RunMainPass(FrameContext& frame, const MainPassInputs& inputs);

// Stretches the scaled render over the current viewport of the host
// framebuffer with one bilinear draw.
void RunUpscaleBlit(FrameContext& frame, const RenderTarget& scaled);

}  // namespace passes
