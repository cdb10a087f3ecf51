#include "glbase/PluginClock.h"

#include <cmath>

#include "platform/Platform.h"

void PluginClock::Advance(bool demo, std::int64_t nowNanos, double hostTime) {
  ++frame_;
  if (!demo) {
    float t = static_cast<float>(nowNanos - startNanos_);
    t = t / 1e6f / 1000.0f;
    deltaTime_ = t - previousTime_;
    previousTime_ = time_ = t;
    return;
  }
  // Demo mode follows the host's time so that recordings are repeatable; the
  // fold keeps float precision, the cap keeps a jump from exploding a step.
  float t = static_cast<float>(std::fmod(hostTime, 4096.0));
  // A host time that is not a number would poison every shader's time.
  if (!std::isfinite(t)) t = previousTime_;
  const float d = t - previousTime_;
  if (d > 0.25f) {
    deltaTime_ = 0.25f;
  } else if (d > 0.0f) {
    deltaTime_ = d;
  } else {
    deltaTime_ = 0.0f;  // backwards, standing still or NaN
  }
  time_ = previousTime_ = t;
}

bool DemoClockRequested() {
  static const bool requested = platform::EnvPresent("FX_DEMO_CLOCK");
  return requested;
}
