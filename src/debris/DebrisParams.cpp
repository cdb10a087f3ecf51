#include "debris/DebrisParams.h"

#include <cmath>

#include "debris/DebrisMaterials.h"
#include "framework/FXBase.h"
#include "framework/FrameworkParams.h"

namespace {

float FiniteOr(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace

DebrisParams DebrisParams::Read(const FXBase& fx) {
  DebrisParams p;
  p.material = fx.ParamValue(fxparam::kMaterial, 0.0f);
  p.amount = fx.ParamValue(fxparam::kDebris, 0.0f);
  p.collide = fx.ParamValue(fxparam::kCollide, 1.0f);
  p.ground = fx.ParamValue(fxparam::kGround, 1.0f);
  p.inertia = fx.ParamValue(fxparam::kInertia, 1.0f);
  return p;
}

bool DebrisParams::Wanted() const {
  // Any row stands for "not None" here; the row itself is chosen later.
  return SelectDebrisRow(material, 0) >= 0 && amount > 0.001f;
}

float DebrisParams::SafeCollide() const { return Clamp(FiniteOr(collide, 1.0f), 0.0f, 1.0f); }

float DebrisParams::SafeGround() const { return FiniteOr(ground, 1.0f); }

float DebrisParams::SafeInertia() const { return Clamp(FiniteOr(inertia, 1.0f), 0.0f, 2.0f); }

// Far beyond the point where every preset's birth probability is capped.
float DebrisParams::SafeAmount() const { return Clamp(FiniteOr(amount, 0.0f), 0.0f, 1000.0f); }
