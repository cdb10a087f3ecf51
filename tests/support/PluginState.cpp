/*
 * Gathers the texture units named by the pass and debris bindings into one sorted list without
 * repeats, and builds the expected frame state from it.
 */
#include "support/PluginState.h"

#include <GL/glew.h>

#include <algorithm>

#include "debris/DebrisBindings.h"
#include "passes/PassBindings.h"

namespace testkit {

std::vector<int> PluginTextureUnits() {
  namespace fu = passes::unit;
  namespace du = debris::update_unit;
  namespace au = debris::atlas_unit;
  namespace dd = debris::draw_unit;
  // A pass that binds a further unit needs it listed here, or the expectations will not include
  // it. The echo units are four in a row, counted up from kEcho0.
  const GLuint used[] = {fu::kInput,   fu::kMask,     fu::kThird,    fu::kMotion,    fu::kPre,     fu::kPhys,
                         fu::kReveal,  fu::kState,    fu::kEcho0,    fu::kEcho0 + 1, fu::kEcho0 + 2, fu::kEcho0 + 3,
                         fu::kInertia, fu::kCoverage, fu::kDisplacement, fu::kHeight, du::kSource, du::kS0, du::kS1, du::kS2, du::kPhys,
                         du::kField,   du::kMotion,   du::kS3,       au::kSource,    au::kPrevAtlas, au::kS0,
                         au::kS2,      dd::kSource,   dd::kAtlas};
  std::vector<int> units;
  // The tables may share numbers, so a unit already present is skipped.
  for (GLuint u : used)
    if (std::find(units.begin(), units.end(), static_cast<int>(u)) == units.end()) units.push_back(static_cast<int>(u));
  std::sort(units.begin(), units.end());
  return units;
}

harness::StateExpectations PluginFrameState() {
  return harness::StateExpectations::PluginFrame(PluginTextureUnits());
}

}  // namespace testkit
