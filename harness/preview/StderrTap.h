#pragma once
// The plug-in reports its per-stage GPU times on the process's error stream
// (the "passes ms: ..." lines FX_PASS_TIMES asks for), as it would in any
// host. The preview reads them there: standard error is redirected into a
// pipe that a reader thread drains, keeping the latest timing line and
// passing every other line on to the real error stream.

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "bench/BenchStats.h"

namespace qspreview {

class StderrTap {
 public:
  // Null (standard error left alone) when the pipe cannot be set up.
  static std::unique_ptr<StderrTap> Start();
  ~StderrTap();  // restores standard error and stops the reader
  StderrTap(const StderrTap&) = delete;
  StderrTap& operator=(const StderrTap&) = delete;

  // The most recent timing window, if one has arrived.
  std::optional<harness::bench::PassTimes> Latest() const;

 private:
  StderrTap() = default;
  void Read();
  void Forward(const std::string& text);
  int savedStderr_ = -1, readEnd_ = -1;
  std::thread reader_;
  mutable std::mutex mutex_;
  std::optional<harness::bench::PassTimes> latest_;
};

}  // namespace qspreview
