#pragma once
// One size of the benchmark, run in a process of its own so that the
// plug-in is loaded fresh with the timing switches the run asks for, and its
// error stream (where the plug-in prints its per-stage times) can be read
// apart from everything else.
//
// The case writes one line per event to `out`, which the parent reads:
//   bench-renderer <GL renderer>, <GL version>
//   bench-warmup <frame> <plug-in ms> <baseline ms>
//   bench-frame <frame> <plug-in ms> <baseline ms>
// The baseline is what each frame is set against: the pass-through
// reference's time, or the other build's time with --against.
//   bench-gl-error <text>             (the first GL error only)
//   bench-error <text>                (then the case stops)
//   bench-refused <text>              (a setting the plug-in refuses; then the case stops)
// Lines the plug-in prints ("passes ms: ..." and "pass detail ms: ...")
// arrive in between.

#include <cstdio>
#include <optional>
#include <string>

#include "bench/BenchOptions.h"

namespace harness {
namespace bench {

constexpr double kHostFps = 60.0;

// Runs options.sizes[0] with options.warmup + options.frames frames; the
// process exit code (0 done, 1 failed).
int RunBenchCase(const BenchOptions& options, const std::string& pluginPath, std::FILE* out);

// A parsed case line; nullopt for lines that are not the case's own.
struct CaseEvent {
  enum class Kind { kRenderer, kWarmup, kFrame, kGlError, kError, kRefused } kind = Kind::kError;
  int frame = 0;
  double pluginMs = 0, baselineMs = 0;  // baseline: see the case lines above
  std::string text;
};
std::optional<CaseEvent> ParseCaseLine(const std::string& line);

}  // namespace bench
}  // namespace harness
