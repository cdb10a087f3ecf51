#pragma once
// Past frames for effects that ask for them: up to four small copies of the
// input, one per interval, refilled at once after a pause, a time jump, a
// resize or on the first frame.

#include "glbase/RenderTarget.h"
#include "glbase/ShaderProgram.h"
#include "passes/SizeRules.h"

class BoundInputs;

namespace passes {

struct FrameContext;

class HistoryRing {
 public:
  static constexpr int kMaxFrames = 4;

  // The capture stage of a frame (history count above 0), one capture every
  // `interval` seconds.
  void Capture(FrameContext& frame, double interval);
  // Binds the past frames on units 9 to 12 with their ages and count, when
  // the ring holds any.
  void BindForMain(FrameContext& frame, ShaderProgram& main, BoundInputs& inputs) const;
  void Release();

  Size StoredSize() const { return size_; }
  int WritePosition() const { return writePosition_; }
  double CaptureTime(int i) const { return captureTimes_[i]; }
  double LastCapture() const { return lastCapture_; }
  const RenderTarget& Target(int i) const { return targets_[i]; }
  int CapturesLastFrame() const { return capturedLastFrame_; }

 private:
  RenderTarget targets_[kMaxFrames];
  Size size_;
  double captureTimes_[kMaxFrames] = {0, 0, 0, 0};
  double lastCapture_ = -1.0;
  int writePosition_ = 0;
  int capturedLastFrame_ = 0;
};

}  // namespace passes
