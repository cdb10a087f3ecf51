#pragma once
// Past frames for effects that ask for them: up to four small copies of the
// input, one per interval, refilled at once after a pause, a time jump, a
// resize or on the first frame.

#include "glbase/RenderTarget.h"
#include "glbase/ShaderProgram.h"
#include "passes/FrameTiming.h"
#include "passes/SizeRules.h"

class BoundInputs;

namespace passes {

struct FrameContext;

class HistoryRing {
 public:
  static constexpr int kMaxFrames = 4;

  // Before the frame's first draw (history count above 0): makes the ring at
  // this frame's size and decides whether and how the frame captures, one
  // capture every `interval` seconds.
  void Prepare(const FrameContext& frame, double interval);
  // The capture stage of a frame: what Prepare decided.
  void Capture(FrameContext& frame);
  // Binds the past frames on units 9 to 12 with their ages and count, when
  // the ring holds any.
  void BindForMain(FrameContext& frame, ShaderProgram& main, BoundInputs& inputs) const;
  void Release();

  Size StoredSize() const { return size_; }
  int WritePosition() const { return writePosition_; }
  double CaptureTime(int i) const { return captureTimes_[i]; }
  double LastCapture() const { return lastCapture_; }
  const RenderTarget& Target(int i) const { return targets_[i]; }
  // The captures this frame draws, as Prepare decided.
  int PlannedCaptures() const { return plannedCaptures_; }

 private:
  RenderTarget targets_[kMaxFrames];
  Size size_;
  double captureTimes_[kMaxFrames] = {0, 0, 0, 0};
  double lastCapture_ = -1.0;
  int writePosition_ = 0;
  int plannedCaptures_ = 0;
  HistoryCapture planned_;  // this frame's
};

}  // namespace passes
