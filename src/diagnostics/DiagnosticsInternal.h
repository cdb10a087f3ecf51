#pragma once
// Pieces shared inside the diagnostics area only.

#include <string>

namespace diagnostics::detail {

// The process-wide performance switch. Every instance asks for a refresh at
// its own 3-second checks; the scan itself runs at most once per 3 seconds
// for the whole process, and other instances reuse its result.
void RefreshPerfSwitch(double now);
bool PerfEnabled();
const std::string& PerfFolder();  // where lines go; empty means the current directory
void ResetPerfSwitch();

void ResetDiagnosticFolders();
void ResetPassTiming();

// The values of one "perf.log" line, already averaged over the window.
struct PerfLine {
  int width = 0;
  int height = 0;
  double renderScale = 1.0;
  double fps = 0.0;
  double gpuAverageMs = -1.0;  // -1: no GPU time collected in the window
  double gpuMaxMs = 0.0;
  double cpuAverageMs = 0.0;
  double cpuMaxMs = 0.0;
};

// The line as written, time stamp and plug-in name included.
std::string FormatPerfLine(const PerfLine& values);
// Appends it to folder + "perf.log"; any failure drops the line silently.
void AppendPerfLine(const std::string& folder, const PerfLine& values);

}  // namespace diagnostics::detail
