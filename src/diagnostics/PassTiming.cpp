#include <GL/glew.h>

#include <cstddef>
#include <cstdio>

#include "diagnostics/Diagnostics.h"
#include "diagnostics/DiagnosticsInternal.h"
#include "platform/Platform.h"

namespace diagnostics {

namespace {
constexpr int kPrintEvery = 30;  // frames per printed average
// Timed pieces per frame: every stage once, and room for stages that are
// interrupted and resumed.
constexpr int kSegments = 2 * kTimerPoints;

// Read once, when the library is loaded: switching needs a restart of the host.
bool g_on = platform::EnvPresent("FX_PASS_TIMES");
bool g_detail = platform::EnvPresent("FX_PASS_TIMES_DETAIL");

// Process-wide: made in whatever context is current at first use and kept for
// the life of the process. Query names mean nothing in another context, so
// frames rendered in any other context are neither measured nor counted.
GLuint g_queries[kSegments] = {};
bool g_queriesMade = false;
platform::ContextId g_queryContext = 0;
int g_openSlot = -1;
int g_segmentSlot[kSegments] = {};  // the timer point each query of this frame measures
int g_segments = 0;                 // queries begun this frame
double g_passMs[kTimerPoints] = {};
int g_passFrames = 0;

void CloseOpenSlot() {
  if (g_openSlot < 0) return;
  glEndQuery(GL_TIME_ELAPSED);
  g_openSlot = -1;
}

// The line, and the detail line after it, composed first and written at
// once so that other output cannot come between them. An average is a sum of
// 64-bit nanosecond counts, so each prints in %.3f within 20 characters.
void PrintAverages() {
  const double n = kPrintEvery;
  const double* ms = g_passMs;
  char text[512];
  int used = std::snprintf(
      text, sizeof text,
      "passes ms: stab %.3f fields %.3f hist %.3f pre %.3f state %.3f main %.3f blit %.3f debris %.3f\n",
      ms[kTimeStabilisation] / n, ms[kTimeFields] / n, ms[kTimePastFrames] / n, ms[kTimePre] / n,
      ms[kTimeState] / n, ms[kTimeMain] / n, ms[kTimeUpscale] / n,
      (ms[kTimeDebris] + ms[kTimeDebrisBins]) / n);
  if (used < 0 || used >= static_cast<int>(sizeof text)) return;
  if (g_detail)
    std::snprintf(text + used, sizeof text - static_cast<std::size_t>(used),
                  "pass detail ms: debris_bin %.3f\n", ms[kTimeDebrisBins] / n);
  std::fputs(text, stderr);
}
}  // namespace

bool PassTimesOn() { return g_on; }
bool PassTimesDetailOn() { return g_detail; }

// One elapsed-time query runs at a time, so a stage lasts from its own start
// to the next stage's start or the end of the frame.
void PassTimerBegin(int slot) {
  if (!g_on || slot < 0 || slot >= kTimerPoints) return;
  if (!g_queriesMade) {
    glGenQueries(kSegments, g_queries);
    g_queriesMade = true;
    g_queryContext = platform::CurrentGLContext();
  } else if (platform::CurrentGLContext() != g_queryContext) {
    return;
  }
  CloseOpenSlot();
  if (g_segments >= kSegments) return;
  glBeginQuery(GL_TIME_ELAPSED, g_queries[g_segments]);
  g_segmentSlot[g_segments++] = slot;
  g_openSlot = slot;
}

// Waits for the GPU: pass timing is for diagnosis and costs frame rate.
void PassTimesFrameEnd() {
  if (!g_on) return;
  if (g_queriesMade && platform::CurrentGLContext() != g_queryContext) return;
  CloseOpenSlot();
  for (int j = 0; j < g_segments; ++j) {
    GLuint64 ns = 0;
    glGetQueryObjectui64v(g_queries[j], GL_QUERY_RESULT, &ns);
    g_passMs[g_segmentSlot[j]] += static_cast<double>(ns) / 1e6;
  }
  g_segments = 0;
  ++g_passFrames;
  if (g_passFrames % kPrintEvery != 0) return;
  PrintAverages();
  for (double& ms : g_passMs) ms = 0.0;
}

namespace detail {
void ResetPassTiming() {
  if (g_queriesMade && platform::CurrentGLContext() == g_queryContext) {
    CloseOpenSlot();
    glDeleteQueries(kSegments, g_queries);
  }
  for (GLuint& q : g_queries) q = 0;
  for (double& ms : g_passMs) ms = 0.0;
  g_segments = 0;
  g_queriesMade = false;
  g_queryContext = 0;
  g_openSlot = -1;
  g_passFrames = 0;
}
}  // namespace detail

namespace testing {
void ResetProcessState() {
  detail::ResetPerfSwitch();
  detail::ResetDiagnosticFolders();
  detail::ResetPassTiming();
}
void SetPassTimesOn(bool on) { g_on = on; }
void SetPassTimesDetailOn(bool on) { g_detail = on; }
}  // namespace testing

}  // namespace diagnostics
