#include "debris/DebrisClock.h"

#include <cmath>

namespace {
constexpr std::uint32_t kSeedCycleFrames = 512;
}  // namespace

float AdvanceDebrisClock(DebrisClock& clock, float dt) {
  clock.seconds = std::fmod(clock.seconds + dt, 4096.0f);
  // A bad step must not poison the clock for the rest of the instance's life.
  if (!std::isfinite(clock.seconds) || clock.seconds < 0.0f) clock.seconds = 0.0f;
  clock.frame += 1u;
  // The golden-ratio step spreads successive seeds over the hash's domain.
  // The shaders' hash multiplies the seed by up to about 1,050 in float32:
  // past a few hundred the product keeps too few fraction bits and each
  // piece's rolls collapse onto a handful of values. So the seeds run in
  // short cycles, each shifted by its own fraction so that none repeats.
  const std::uint32_t cycle = clock.frame / kSeedCycleFrames;
  const float shift = static_cast<float>(std::fmod(cycle * 0.7548776662466927, 1.0));
  return static_cast<float>(clock.frame % kSeedCycleFrames) * 0.61803f + 1.0f + shift;
}

float DebrisAspect(int width, int height) {
  if (height < 1) return 1.7778f;
  return static_cast<float>(width) / static_cast<float>(height);
}
