#pragma once
// The arithmetic of the benchmark: summaries of frame times, the plug-in's
// own per-stage timing lines read back from its error stream. No GL here,
// so it is tested on its own.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "settings/CommandLine.h"

namespace harness {
namespace bench {

struct FrameStats {
  int count = 0;
  double mean = 0, median = 0, p95 = 0, min = 0, max = 0;  // milliseconds
};

// Mean, median and 95th percentile (linear between the two nearest ranks),
// of the finite samples; an empty or all-NaN list gives count 0.
FrameStats Summarise(const std::vector<double>& samplesMs);

// Two builds timed on the same frames: the mean of a[i] - b[i] over the
// frames where both times are finite, and its standard error (the pairs'
// sample standard deviation over the square root of their count; 0 for
// fewer than two pairs). A slow drift of the machine's load moves both times
// of a frame alike, so it cancels in each difference.
struct PairedDifference {
  int count = 0;
  double mean = 0, standardError = 0;  // milliseconds
};
PairedDifference Paired(const std::vector<double>& aMs, const std::vector<double>& bMs);

// The plug-in times its frame in stages and prints their averages every
// kPassWindow frames as one line. The stages and their order are the
// plug-in's: the bench reads them from the line instead of assuming them.
constexpr int kPassWindow = 30;

struct PassTimes {
  std::vector<std::string> labels;  // in the order printed
  std::vector<double> ms;           // milliseconds per frame, one per label
  // The last `parts` labels came from a detail line: pieces of stages that
  // are already in their own stage's time, so a sum leaves them out.
  std::size_t parts = 0;
  bool operator==(const PassTimes& o) const {
    return labels == o.labels && ms == o.ms && parts == o.parts;
  }
};

// Reads one line of the form "passes ms: <label> <ms> <label> <ms> ..."
// (trailing line ends and blanks allowed), with at least one stage. A label
// is a lower-case word (letters, digits, '_'), a time a finite non-negative
// decimal number. Anything else, including a repeated label, is not such a
// line.
std::optional<PassTimes> ParsePassTimesLine(const std::string& line);

// With FX_PASS_TIMES_DETAIL as well, the plug-in follows each such line with
// "pass detail ms: <stage>_<part> <ms> ..." (the same grammar), which splits
// stages of the line before it ("debris_bin": the part of "debris" spent
// binning). The bench sets both variables for its cases.
constexpr const char* kPassDetailSwitch = "FX_PASS_TIMES_DETAIL";
std::optional<PassTimes> ParsePassDetailLine(const std::string& line);

// Appends a detail line's parts to the window it follows, as parts; false
// (and the window unchanged) when the window already has one of its labels.
bool AddPassDetail(PassTimes* window, const PassTimes& detail);

// The sum of a window's stages, its parts left out.
double StageSum(const PassTimes& window);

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

// Element-wise mean of the chosen windows that have the same stages as the
// first of them; empty when none is chosen.
PassTimes MeanPassTimes(const std::vector<PassTimes>& windows, const WindowChoice& choice);

// Measured frames raised so that warm-up + frames fills whole windows, so
// that every frame the plug-in times is in a printed window.
int FramesFillingWindows(int warmupFrames, int frames);

// Sizes are the tools' one size type and syntax.
using harness::Size;
using harness::SizeText;

}  // namespace bench
}  // namespace harness
