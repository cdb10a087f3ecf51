#pragma once
// Time-dependent rules of the pipeline: the frame time step, the per-frame
// smoothing and decay factors, the state pass's clock, the beat counter and
// the past-frame ring's bookkeeping. Pure arithmetic on host time, so each
// rule can be checked without a GL context.

namespace passes {

// Frame time step bounds, seconds (single-precision values of 1/60, 1/240, 1/15).
constexpr float kDtDefault = 0.016666668f;
constexpr float kDtMin = 0.004166667f;
constexpr float kDtMax = 0.06666667f;

// Frame time step from the host's time. A first frame, a time that stands
// still or runs backwards gives 1/60; otherwise the elapsed time within
// 1/240..1/15.
class FrameClock {
 public:
  float Advance(double hostNow);
  // Forgets the previous time, so the next step is 1/60 (the stored dt is kept).
  void Restart() { last_ = -1.0; }
  float StoredDt() const { return dt_; }
  double LastTime() const { return last_; }
  void Reset() { last_ = -1.0; dt_ = kDtDefault; }

 private:
  double last_ = -1.0;
  float dt_ = kDtDefault;
};

// Fraction of the way a smoothed value must move per frame so that it
// moves by 1 - 0.9 x edgeSmooth per 1/60 s; in -1..1 (anything below 0
// behaves the same in the shaders' clamps).
float SmoothingAmin(float edgeSmooth, float dt);
// The mask field's smoothing is off (1) at Edge_Smooth 0.001 or below.
float FieldBlendAmin(float edgeSmooth, float dt);

// Trail decay per frame for a decay per 1/60 s of m (limited to 0..0.999).
float TrailDecay(float m, float dt);

// The state pass's own clock: it restarts (and the state is cleared) on the
// first frame, after a time jump backwards and after a gap above one second.
class StateClock {
 public:
  // True when the state must be cleared; then Dt() is 1/60.
  bool Advance(double hostNow);
  // A fresh pair is always cleared.
  void Restart(double hostNow);
  float Dt() const { return dt_; }
  double LastTime() const { return last_; }
  void Reset() { last_ = -1.0; dt_ = kDtDefault; }

 private:
  double last_ = -1.0;
  float dt_ = kDtDefault;
};

// Counts bars: a phase that falls by more than half a bar has wrapped.
class BeatCounter {
 public:
  // Updates the count for this frame's phase and returns the beat clock.
  float Advance(float phase);
  // The clock for a phase without counting (passes that run before the main pass).
  float ClockAt(float phase) const;
  float Count() const { return count_; }

 private:
  float count_ = 0.0f;
  float lastPhase_ = 0.0f;
};

// Past-frame ring: the target shown in slot s (0 newest) for count targets
// and write position w; slots beyond the count repeat the oldest.
int EchoTargetIndex(int slot, int count, int writePosition);

// Whether the ring captures this frame, and whether it refills every slot.
struct HistoryCapture {
  bool capture = false;
  bool fresh = false;
};
HistoryCapture DecideHistoryCapture(bool recreated, double lastCapture, double hostNow,
                                    double interval);

}  // namespace passes
