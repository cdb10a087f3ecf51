#include "diagnostics/Diagnostics.h"
#include "diagnostics/DiagnosticsInternal.h"
#include "platform/Platform.h"

namespace diagnostics::detail {
namespace {
constexpr double kScanInterval = 3.0;
// A scheduled scan further ahead than this means the clock stepped back.
constexpr double kClockStepLimit = 10.0;

// Process-wide, shared by all instances without locking (GL thread only).
bool g_enabled = false;
std::string g_folder;
// The marker's path is put together here, in storage kept from one scan to
// the next, so a scan in the middle of a show allocates nothing.
std::string g_marker;
double g_nextScan = 0.0;
}  // namespace

void RefreshPerfSwitch(double now) {
  if (now < g_nextScan && g_nextScan - now <= kClockStepLimit) return;
  g_nextScan = now + kScanInterval;
  g_enabled = platform::EnvPresent("FX_PERF");
  g_folder.clear();
  const std::vector<std::string>& folders = DiagnosticFolders();
  // A marker names the folder, and wins over the environment's default.
  for (const std::string& folder : folders) {
    g_marker.assign(folder).append("perf_on");
    if (platform::FileExists(g_marker)) {
      g_enabled = true;
      g_folder = folder;
      return;
    }
  }
  if (g_enabled && !folders.empty()) g_folder = folders.front();
}

bool PerfEnabled() { return g_enabled; }
const std::string& PerfFolder() { return g_folder; }

void ResetPerfSwitch() {
  g_enabled = false;
  g_folder.clear();
  g_nextScan = 0.0;
}

}  // namespace diagnostics::detail
