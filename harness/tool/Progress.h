#pragma once
// A progress bar with the frame rate on standard error: redrawn in place on
// a terminal, a line every tenth of the work elsewhere (logs stay short).

#include <chrono>

namespace qstool {

class Progress {
 public:
  explicit Progress(int total);
  void Update(int done);
  void Finish();

 private:
  int total_;
  int lastTenth_ = -1;
  bool terminal_;
  bool shown_ = false;
  std::chrono::steady_clock::time_point start_;
};

}  // namespace qstool
