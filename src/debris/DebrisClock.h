#pragma once
// The debris simulation's own time line: a clock for the drawn animation
// (twinkle, flicker) and a frame counter that seeds the per-frame randomness.
// It advances only in frames where debris runs, so switching debris off and
// on again resumes where it stopped.

#include <cstdint>

struct DebrisClock {
  float seconds = 0.0f;     // wraps at 4096 to keep float precision
  std::uint32_t frame = 0;  // debris frames run so far
};

// Advances by one debris frame of dt seconds and returns that frame's seed.
float AdvanceDebrisClock(DebrisClock& clock, float dt);

// Width / height of the debris source; a degenerate height gives 16:9.
float DebrisAspect(int width, int height);
