#include "passes/HistoryRing.h"

#include <algorithm>
#include <cmath>

#include "framework/FXBase.h"
#include "passes/FrameContext.h"
#include "passes/FrameTiming.h"
#include "passes/PassBindings.h"
#include "passes/PassPrograms.h"

namespace passes {

void HistoryRing::Prepare(const FrameContext& f, double interval) {
  plannedCaptures_ = 0;
  planned_ = {};
  const int count = std::clamp(f.settings.historyCount, 0, kMaxFrames);
  if (count <= 0) return;
  const Size wanted = HistorySize(f.viewport.width, f.viewport.height, f.settings.historyScale);

  bool recreated = false;
  if (wanted != size_ || !targets_[0].IsReady()) {
    // Every capture refills a new ring, so it needs no clear. Without the
    // ring nothing is captured this frame; the next tries again.
    const bool made =
        MakeTargets(targets_, count, {wanted.width, wanted.height, GL_RGBA8, false}, f.viewport);
    size_ = made ? wanted : Size{};
    recreated = true;
  }

  if (size_.width <= 0) return;
  planned_ = DecideHistoryCapture(recreated, lastCapture_, f.hostTime, interval);
  plannedCaptures_ = planned_.capture ? (planned_.fresh ? count : 1) : 0;
}

void HistoryRing::Capture(FrameContext& f) {
  const int count = std::clamp(f.settings.historyCount, 0, kMaxFrames);
  const double now = f.hostTime;
  const HistoryCapture& d = planned_;
  if (count <= 0 || size_.width <= 0 || !d.capture) return;

  auto draw = [&](int i) {
    DrawPassReading(f.programs.history, targets_[i], f.quad, {{unit::kInput, f.input.name}},
             [&](ShaderProgram& p) { p.SetVec2(uniform::kMaxUV, f.input.usedU, f.input.usedV); });
    captureTimes_[i] = now;
  };
  if (d.fresh) {
    for (int i = 0; i < count; ++i) draw(i);
    writePosition_ = 0;
  } else {
    draw(writePosition_);
    writePosition_ = (writePosition_ + 1) % count;
  }
  // A time that is not a number cannot date the next interval: forgetting
  // it makes the next good time refill the ring, as the frame clock does.
  lastCapture_ = std::isfinite(now) ? now : -1.0;
  f.viewport.Apply();
}

void HistoryRing::BindForMain(FrameContext& f, ShaderProgram& main, BoundInputs& inputs) const {
  const int count = std::clamp(f.settings.historyCount, 0, kMaxFrames);
  if (count <= 0 || size_.width <= 0) return;
  float ages[kMaxFrames] = {0, 0, 0, 0};
  for (int s = 0; s < kMaxFrames; ++s) {
    const int i = EchoTargetIndex(s, count, writePosition_);
    inputs.Bind({unit::kEcho0 + GLuint(s), targets_[i].TextureName()});
    const double age = f.hostTime - captureTimes_[i];
    ages[s] = age > 0.0 ? float(age) : 0.0f;
  }
  main.SetVec4(uniform::kEchoAge, ages[0], ages[1], ages[2], ages[3]);
  main.SetInt(uniform::kEchoCount, count);
}

void HistoryRing::Release() {
  for (RenderTarget& t : targets_) t.FreeTarget();
  size_ = {};
  lastCapture_ = -1.0;
  plannedCaptures_ = 0;
  planned_ = {};
}

}  // namespace passes
