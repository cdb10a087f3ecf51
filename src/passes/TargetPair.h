#pragma once
// Two equal targets for a temporal pass: it reads the current one, writes
// the other and flips. The warm-up counter hides the previous content for
// two frames after a (re)creation or a switch-on.

#include "glbase/RenderTarget.h"

namespace passes {

constexpr int kWarmupFrames = 2;

struct WarmCounter {
  int frames = kWarmupFrames;
  void Restart() { frames = kWarmupFrames; }
  bool Warm() const { return frames <= 0; }
  float Uniform() const { return Warm() ? 1.0f : 0.0f; }
  void Step() {
    if (frames > 0) --frames;
  }
};

struct TargetPair {
  RenderTarget target[2];
  int index = 0;
  WarmCounter warmup;

  RenderTarget& Current() { return target[index]; }
  const RenderTarget& Current() const { return target[index]; }
  RenderTarget& Next() { return target[1 - index]; }
  bool BothReady() const { return target[0].IsReady() && target[1].IsReady(); }
  // After drawing into Next().
  void Advance() {
    index = 1 - index;
    warmup.Step();
  }
  void Free() {
    target[0].FreeTarget();
    target[1].FreeTarget();
  }
};

}  // namespace passes
