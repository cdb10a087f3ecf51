#include "debris/DebrisParams.h"

#include <cmath>

#include "debris/DebrisMaterials.h"

namespace {

float FiniteOr(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace

bool DebrisParams::Wanted() const {
  // Any row stands for "not None" here; the row itself is chosen later.
  return SelectDebrisRow(material, 0) >= 0 && amount > 0.001f;
}

float DebrisParams::SafeCollide() const { return Clamp(FiniteOr(collide, 1.0f), 0.0f, 1.0f); }

float DebrisParams::SafeGround() const { return FiniteOr(ground, 1.0f); }

float DebrisParams::SafeInertia() const { return Clamp(FiniteOr(inertia, 1.0f), 0.0f, 2.0f); }

// Far beyond the point where every preset's birth probability is capped.
float DebrisParams::SafeAmount() const { return Clamp(FiniteOr(amount, 0.0f), 0.0f, 1000.0f); }
