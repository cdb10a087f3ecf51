/*
 * Turns host time and bar phase into bounded steps, per-frame factors and ring decisions. The
 * factors raise a per-1/60 s value to the power 60 x dt, so their effect over time does not depend
 * on the frame rate.
 */
#include "passes/FrameTiming.h"

#include <algorithm>
#include <cmath>

namespace passes {

namespace {
constexpr double kMinStep = 1.0 / 240.0;
constexpr double kMaxStep = 1.0 / 15.0;

float BoundedStep(double d) {
  if (d < kMinStep) return kDtMin;
  if (d > kMaxStep) return kDtMax;
  return float(d);
}
}  // namespace

float FrameClock::Advance(double hostNow) {
  if (!std::isfinite(hostNow)) {
    // A host time that is not a number cannot be measured against; the
    // next good time starts afresh.
    last_ = -1.0;
    dt_ = kDtDefault;
    return dt_;
  }
  dt_ = (last_ < 0.0 || last_ >= hostNow) ? kDtDefault : BoundedStep(hostNow - last_);
  last_ = hostNow;
  return dt_;
}

float SmoothingAmin(float edgeSmooth, float dt) {
  // A negative base would give NaN for a fractional exponent; below 0 the
  // strength means "no smoothing memory" just as 0 does.
  const double base = std::max(0.0, 0.9 * double(edgeSmooth));
  // At edgeSmooth 0.8 the base is 0.72: a 1/60 s step gives 0.28, and a 1/30 s step gives 1 -
  // 0.72^2, about 0.48.
  const double a = 1.0 - std::pow(base, 60.0 * double(dt));
  if (!(a > -1.0)) return -1.0f;  // NaN and the very negative behave alike
  return float(std::min(a, 1.0));
}

float FieldBlendAmin(float edgeSmooth, float dt) {
  return edgeSmooth > 0.001f ? SmoothingAmin(edgeSmooth, dt) : 1.0f;
}

float TrailDecay(float m, float dt) {
  // The comparison is false for NaN, so that reads as 0 too. The cap below 1 keeps every trail
  // fading.
  const double limited = (m > 0.0f) ? std::min(double(m), 0.999) : 0.0;
  return float(std::pow(limited, 60.0 * double(dt)));
}

bool StateClock::Advance(double hostNow) {
  if (!std::isfinite(hostNow)) {
    last_ = -1.0;
    dt_ = kDtDefault;
    return true;
  }
  // A time that stands still is no restart here, unlike in FrameClock: the step becomes 1/240. A
  // gap of 0.5 s keeps the state and steps 1/15.
  if (last_ < 0.0 || hostNow < last_ || hostNow - last_ > 1.0) {
    Restart(hostNow);
    return true;
  }
  dt_ = std::clamp(float(hostNow - last_), kDtMin, kDtMax);
  last_ = hostNow;
  return false;
}

void StateClock::Restart(double hostNow) {
  dt_ = kDtDefault;
  last_ = std::isfinite(hostNow) ? hostNow : -1.0;
}

float BeatCounter::Advance(float phase) {
  if (!std::isfinite(phase)) phase = 0.0f;
  // A fall from 0.95 to 0.05 counts a bar; one from 0.6 to 0.2 is taken as jitter or a small step
  // back.
  if (lastPhase_ - 0.5f > phase) count_ += 1.0f;
  lastPhase_ = phase;
  return count_ + phase;
}

float BeatCounter::ClockAt(float phase) const {
  return count_ + (std::isfinite(phase) ? phase : 0.0f);
}

int EchoTargetIndex(int slot, int count, int writePosition) {
  if (count <= 0) return 0;
  const auto mod = [count](int v) { return ((v % count) + count) % count; };
  // The remainder of a negative number is negative in C++, hence the wrap in mod. With 4 targets
  // and write position 1, slot 0 gives 0, slot 1 gives 3 and slot 3 gives 1.
  return mod(mod(writePosition - 1 - std::min(slot, count - 1)));
}

HistoryCapture DecideHistoryCapture(bool recreated, double lastCapture, double hostNow,
                                    double interval) {
  HistoryCapture d;
  d.fresh = recreated;
  double elapsed = 1e9;
  if (lastCapture < 0.0 || !std::isfinite(hostNow)) {
    d.fresh = true;
  } else {
    elapsed = hostNow - lastCapture;
    if (elapsed < 0.0 || elapsed > 1.5) d.fresh = true;
  }
  // With an interval of 0.1 s, 0.05 s elapsed captures nothing, 0.12 s captures one frame and 2 s
  // refills the ring.
  d.capture = d.fresh || elapsed >= interval;
  return d;
}

}  // namespace passes
