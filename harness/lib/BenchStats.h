#pragma once
// The arithmetic of the benchmark: summaries of frame times, the plug-in's
// own per-stage timing lines read back from its error stream. No GL here,
// so it is tested on its own.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "diagnostics/Diagnostics.h"

namespace harness {
namespace bench {

struct FrameStats {
  int count = 0;
  double mean = 0, median = 0, p95 = 0, min = 0, max = 0;  // milliseconds
};

// Mean, median and 95th percentile (linear between the two nearest ranks),
// of the finite samples; an empty or all-NaN list gives count 0.
FrameStats Summarise(const std::vector<double>& samplesMs);

// The plug-in times its frame in these stages and prints their averages
// every kPassWindow frames, in this order. The labels are the plug-in's own.
constexpr int kPassStages = diagnostics::kPassSlots;
constexpr int kPassWindow = 30;
inline constexpr const char* const* kPassStageLabels = diagnostics::kPassSlotLabels;

using PassTimes = std::array<double, kPassStages>;  // milliseconds per stage

// Reads one line of the form
// "passes ms: stab 0.123 fields 1.000 hist ... debris 0.000 bin 0.000" (trailing line
// ends and blanks allowed). Anything else, including a stage out of order,
// a missing stage or a value that is not a finite non-negative number, is
// not such a line.
std::optional<PassTimes> ParsePassTimesLine(const std::string& line);

// The plug-in's windows are counted from its load; window w (0-based) covers
// its frames 30w+1 .. 30w+30. Of `windows` printed windows, these are the
// ones to report after `warmupFrames` unmeasured frames: those clear of the
// warm-up when there are any, else all of them (so a short run still has
// figures, with the warm-up in them).
struct WindowChoice {
  int first = 0;      // index of the first window used
  int count = 0;      // number used
  bool includesWarmup = false;
};
WindowChoice ChooseWindows(int windows, int warmupFrames);

// Element-wise mean of the chosen windows; all zero when none.
PassTimes MeanPassTimes(const std::vector<PassTimes>& windows, const WindowChoice& choice);

// Measured frames raised so that warm-up + frames fills whole windows, so
// that every frame the plug-in times is in a printed window.
int FramesFillingWindows(int warmupFrames, int frames);

// Sizes are the tools' one size type and syntax.
using harness::Size;
using harness::SizeText;

}  // namespace bench
}  // namespace harness
