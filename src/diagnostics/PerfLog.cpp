#include <GL/glew.h>

#include <algorithm>

#include "diagnostics/Diagnostics.h"
#include "diagnostics/DiagnosticsInternal.h"
#include "platform/Platform.h"

namespace diagnostics {
namespace {
constexpr double kCheckInterval = 3.0;  // seconds between switch checks
constexpr double kWindow = 5.0;         // seconds per log line
}  // namespace

void PerfLog::PerfFrameBegin() {
  const double now = platform::MonotonicSeconds();
  if (now >= nextCheck_) {
    CheckSwitch(now);
  }
  if (!active_) return;

  frameStart_ = now;
  if (!queriesMade_) {
    glGenQueries(2 * kRing, queries_);
    queriesMade_ = true;
    std::fill(std::begin(pending_), std::end(pending_), false);
    ringPos_ = 0;
  }
  CollectGpuTimes();
  if (!pending_[ringPos_]) glQueryCounter(queries_[2 * ringPos_], GL_TIMESTAMP);
}

void PerfLog::CheckSwitch(double now) {
  nextCheck_ = now + kCheckInterval;
  detail::RefreshPerfSwitch(now);
  folder_ = detail::PerfFolder();
  if (!detail::PerfEnabled()) {
    // Stops at once; the totals stay until the next activation restarts them.
    active_ = false;
    return;
  }
  if (!active_) StartWindow(now);
  active_ = true;
}

// Only stamps whose results are already there are read, so the ring never
// makes the CPU wait for the GPU; the rest are picked up by a later frame.
void PerfLog::CollectGpuTimes() {
  for (int k = 0; k < kRing; ++k) {
    if (!pending_[k]) continue;
    GLint available = 0;
    glGetQueryObjectiv(queries_[2 * k + 1], GL_QUERY_RESULT_AVAILABLE, &available);
    if (!available) continue;
    GLuint64 start = 0, end = 0;
    glGetQueryObjectui64v(queries_[2 * k], GL_QUERY_RESULT, &start);
    glGetQueryObjectui64v(queries_[2 * k + 1], GL_QUERY_RESULT, &end);
    pending_[k] = false;
    if (end <= start) continue;
    const double gpu = static_cast<double>(end - start) / 1e6;
    ++gpuSamples_;
    gpuTotal_ += gpu;
    gpuMax_ = std::max(gpuMax_, gpu);
  }
}

void PerfLog::PerfFrameEnd(int viewportWidth, int viewportHeight, double renderScale) {
  if (!active_) return;
  const double now = platform::MonotonicSeconds();

  // A slot still waiting for its results sits this frame out rather than wait.
  if (queriesMade_ && !pending_[ringPos_]) {
    glQueryCounter(queries_[2 * ringPos_ + 1], GL_TIMESTAMP);
    pending_[ringPos_] = true;
    ringPos_ = (ringPos_ + 1) % kRing;
  }

  const double cpu = (now - frameStart_) * 1000.0;
  ++frames_;
  cpuTotal_ += cpu;
  cpuMax_ = std::max(cpuMax_, cpu);
  if (now < windowEnd_) return;

  WriteLine(now, viewportWidth, viewportHeight, renderScale);
  StartWindow(now);  // whether or not the line reached the file
}

void PerfLog::WriteLine(double now, int width, int height, double renderScale) const {
  detail::PerfLine line;
  line.width = width;
  line.height = height;
  line.renderScale = renderScale;
  line.fps = frames_ / std::max(now - windowStart_, 0.001);
  line.gpuAverageMs = gpuSamples_ > 0 ? gpuTotal_ / gpuSamples_ : -1.0;
  line.gpuMaxMs = gpuMax_;
  line.cpuAverageMs = cpuTotal_ / std::max(frames_, 1);
  line.cpuMaxMs = cpuMax_;
  detail::AppendPerfLine(folder_, line);
}

void PerfLog::StartWindow(double now) {
  windowEnd_ = now + kWindow;
  windowStart_ = now;
  frames_ = 0;
  gpuSamples_ = 0;
  cpuTotal_ = cpuMax_ = 0.0;
  gpuTotal_ = gpuMax_ = 0.0;
}

void PerfLog::Release() {
  if (queriesMade_) {
    glDeleteQueries(2 * kRing, queries_);
    std::fill(std::begin(queries_), std::end(queries_), 0u);
    queriesMade_ = false;
  }
  std::fill(std::begin(pending_), std::end(pending_), false);
}

}  // namespace diagnostics
