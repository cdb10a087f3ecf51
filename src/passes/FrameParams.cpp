/*
 * Looks parameters up by name on the effect; the fallback is returned unchecked, so callers must
 * pass a finite one.
 */
#include "passes/FrameParams.h"

#include <cmath>

#include "framework/FXBase.h"

namespace passes {

float ReadParam(const FXBase& fx, std::string_view name, float fallback) {
  const float v = fx.ParamValue(name, fallback);
  return std::isfinite(v) ? v : fallback;
}

bool HasParam(const FXBase& fx, std::string_view name) { return fx.FindParam(name) != nullptr; }

}  // namespace passes
