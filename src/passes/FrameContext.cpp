/*
 * Copies the host texture's description, the controls and the timing into the context at the start
 * of a frame.
 */
#include "passes/FrameContext.h"

#include <cmath>

#include "glbase/Effect.h"
#include "passes/FrameControls.h"

namespace passes {

void FrameContext::Begin(const FFGLTextureStruct& in, Size fieldSize, const FrameControls& c,
                         float storedDt, double time, float phase) {
  hostInput = in.Handle;
  // Starts as the host's own texture, so passes have a valid input even if no stabilised copy
  // replaces it.
  input = in.Handle;
  hardwareWidth = in.HardwareWidth;
  hardwareHeight = in.HardwareHeight;
  inputWidth = in.HardwareWidth;
  inputHeight = in.HardwareHeight;
  ffglqs::MaxUV(in, maxU, maxV);
  field = fieldSize;
  fieldTexelY = 1.0f / float(fieldSize.height);
  scale = c.scale;
  render = c.render;
  inertiaPre = c.inertiaPre;
  previousDt = storedDt;
  hostTime = time;
  barPhase = std::isfinite(phase) ? phase : 0.0f;
}

}  // namespace passes
