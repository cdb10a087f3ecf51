#include <cstdio>
#include <string>

#include "diagnostics/DiagnosticsInternal.h"
#include "diagnostics/PluginName.h"
#include "platform/Platform.h"

namespace diagnostics::detail {
namespace {
// One line per window; the layout is read by people and scripts alike.
constexpr const char kPerfLineFormat[] =
    "%s  %-16s  %5dx%-5d scale %3.0f%%  %5.1f fps  gpu %6.2f ms (max %6.2f)  "
    "cpu %5.2f ms (max %5.2f)\n";
}  // namespace

std::string FormatPerfLine(const PerfLine& v) {
  const std::string stamp = platform::LocalTimeStamp();
  char name[kPluginNameChars + 1] = {};
  CopyPluginName(name);
  const double percent = v.renderScale * 100.0;
  // Measured first, so that no value, however wide, can cut the line short.
  const int n = std::snprintf(nullptr, 0, kPerfLineFormat, stamp.c_str(), name, v.width, v.height,
                              percent, v.fps, v.gpuAverageMs, v.gpuMaxMs, v.cpuAverageMs,
                              v.cpuMaxMs);
  if (n <= 0) return std::string();
  std::string line(static_cast<std::size_t>(n) + 1, '\0');
  std::snprintf(line.data(), line.size(), kPerfLineFormat, stamp.c_str(), name, v.width,
                v.height, percent, v.fps, v.gpuAverageMs, v.gpuMaxMs, v.cpuAverageMs,
                v.cpuMaxMs);
  line.resize(static_cast<std::size_t>(n));
  return line;
}

void AppendPerfLine(const std::string& folder, const PerfLine& values) {
  const std::string line = FormatPerfLine(values);
  if (line.empty()) return;
  // Opened, written and closed per line; the folder is never created.
  platform::AppendToFile(folder + "perf.log", line);
}

}  // namespace diagnostics::detail
