#pragma once
// The bench command's command line, checked before anything runs. The same
// grammar reads the hidden "--case WxH" form with which the command hands one
// size to a child process of itself.

#include <string>
#include <utility>
#include <vector>

#include "bench/BenchStats.h"
#include "settings/CommandLine.h"

namespace harness {
namespace bench {

struct BenchOptions {
  // The plug-in, the preset and the settings (the preset's, then --set);
  // the input is always the moving performer.
  HostOptions host;
  std::vector<Size> sizes;
  int frames = 0;  // measured frames per size; 0: the default for the size
  int warmup = 2;  // unmeasured frames per size before them
  // Show times (seconds of host time) at which a window is measured, one
  // case each per size: the frames before them are warm-up. Empty: the
  // start of the show.
  std::vector<double> at;
  // Settings applied between the warm-up and the first measured frame, as a
  // performer switches a feature on mid-show.
  std::vector<ParamSetting> switches;
  bool debris = false;      // the debris case: "Sand Dust" at full amount
  bool pad = false;         // the input in a power-of-two texture, as some hosts give it
  bool passTimes = true;    // the plug-in's own per-stage timing
  // Another build of the plug-in, driven alongside in place of the
  // pass-through reference; empty: the reference.
  std::string against;
  bool runCase = false;     // child: one size, raw results on standard output
};

// Sizes when none are given.
std::vector<Size> DefaultSizes(bool debris);
// Measured frames for a size: --frames, or a default small enough for a
// software renderer, raised to fill the plug-in's timing windows when pass
// timing is on.
int MeasuredFrames(const BenchOptions& options, const Size& size);

// The warm-up frames of the case measured at show time `at` (seconds; below
// 0: the start), at least --warmup.
int WarmupAt(const BenchOptions& options, double at);

// The debris case's settings, applied before the user's own.
const std::vector<ParamSetting>& DebrisSettings();

// Reads the command line (and the preset it names). Returns -1 to go on, or
// the exit code with the help (0) or what is wrong (2) in *text.
int ParseBenchOptions(const std::vector<std::string>& args, BenchOptions* options, std::string* text);

// The arguments that make a child of this command run one size: the same
// plug-in, preset and --set words, so that its messages name the same origins.
std::vector<std::string> CaseArguments(const BenchOptions& options, const Size& size, int frames);

}  // namespace bench
}  // namespace harness
