#include "debris/DebrisClock.h"

#include <cmath>

float AdvanceDebrisClock(DebrisClock& clock, float dt) {
  clock.seconds = std::fmod(clock.seconds + dt, 4096.0f);
  // A bad step must not poison the clock for the rest of the instance's life.
  if (!std::isfinite(clock.seconds) || clock.seconds < 0.0f) clock.seconds = 0.0f;
  clock.frame += 1u;
  // The golden-ratio step spreads successive seeds over the hash's domain.
  return static_cast<float>(clock.frame % 9973u) * 0.61803f + 1.0f;
}

float DebrisAspect(int width, int height) {
  if (height < 1) return 1.7778f;
  return static_cast<float>(width) / static_cast<float>(height);
}
