#pragma once
// What one frame knows once it is planned: the input (the stabilised copy
// when the stabilisation draws one), the viewport, the sizes and the time
// steps. Handed to every pass of the frame; no pass changes it.

#include <GL/glew.h>

#include <cstdint>

#include "ffgl/FFGLTypes.h"
#include "glbase/PassDraw.h"
#include "glbase/TextureView.h"
#include "passes/SizeRules.h"

class FXBase;
class ScreenQuad;
struct FXSettings;

namespace passes {

struct PassPrograms;
struct FrameControls;

struct FrameContext {
  FrameContext(FXBase& f, const FXSettings& s, PassPrograms& p, ScreenQuad& q)
      : fx(f), settings(s), programs(p), quad(q) {}

  // Everything but the viewport, which the frame reads first, and the step,
  // which the frame's plan computes next.
  void Begin(const FFGLTextureStruct& input, Size fieldSize, const FrameControls& controls,
             float storedDt, double time, float phase);

  FXBase& fx;
  const FXSettings& settings;
  PassPrograms& programs;
  ScreenQuad& quad;

  // The host's input texture, and the frame's input: the stabilised copy
  // when the stabilise pass draws one, the host's otherwise (the picture
  // fills the same part of either).
  TextureView hostInput;
  TextureView input;

  Viewport viewport;  // read at the start of the frame
  Size field;
  float fieldTexelY = 1.0f;
  float scale = 1.0f;
  Size render;
  bool inertiaPre = false;

  float previousDt = 0.0f;  // the step stored by the previous frame
  float dt = 0.0f;          // this frame's step, once computed
  double hostTime = 0.0;
  float barPhase = 0.0f;
};

}  // namespace passes
