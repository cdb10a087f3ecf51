#include "passes/FrameContext.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "glbase/Effect.h"
#include "passes/FrameControls.h"

namespace passes {

void FrameContext::Begin(const FFGLTextureStruct& in, Size fieldSize, const FrameControls& c,
                         float storedDt, double time, float phase) {
  // A host's size beyond what an int holds is held at the largest one; the
  // size rules refuse what no GL target can hold anyway.
  auto side = [](FFUInt32 v) { return int(std::min<FFUInt32>(v, FFUInt32(INT_MAX))); };
  hostInput = {in.Handle, side(in.HardwareWidth), side(in.HardwareHeight)};
  ffglqs::MaxUV(in, hostInput.usedU, hostInput.usedV);
  input = hostInput;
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
