#pragma once
// The plug-in clock: wall-clock seconds since construction, or, in demo mode,
// the host's time folded into 4096 s with each step held to at most 0.25 s.

#include <cstdint>

class PluginClock {
 public:
  explicit PluginClock(std::int64_t startNanos) : startNanos_(startNanos) {}

  // One frame step. nowNanos is the real-time clock; hostTime the host's
  // seconds; demo selects the host-driven clock.
  void Advance(bool demo, std::int64_t nowNanos, double hostTime);

  float Time() const { return time_; }
  float DeltaTime() const { return deltaTime_; }
  std::int32_t Frame() const { return frame_; }

 private:
  std::int64_t startNanos_;
  float time_ = 0.0f;
  float deltaTime_ = 0.0f;
  float previousTime_ = 0.0f;
  std::int32_t frame_ = 0;
};

// Whether FX_DEMO_CLOCK is present, read once per process on first use.
bool DemoClockRequested();
