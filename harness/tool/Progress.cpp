/*
 * Prints the frame count, a bar and the average rate since construction to standard error; Update
 * may be called after every frame, and Finish ends the line once the loop is over.
 */
#include "Progress.h"

#include <cstdio>
#include <string>

#include "os/HostOs.h"

namespace qstool {

Progress::Progress(int total)
    : total_(total), terminal_(harness::StandardErrorIsTerminal()), start_(std::chrono::steady_clock::now()) {}

void Progress::Update(int done) {
  if (total_ <= 1) return;
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  const double fps = seconds > 0 ? done / seconds : 0.0;
  const int tenth = done * 10 / total_;
  // lastTenth_ starts at -1, so the first call prints; with 90 frames off a terminal, the next
  // lines come at frames 9, 18 and so on to 90.
  if (!terminal_ && tenth == lastTenth_) return;
  lastTenth_ = tenth;
  constexpr int kWidth = 30;
  const int filled = done * kWidth / total_;
  const std::string bar = std::string(filled, '#') + std::string(kWidth - filled, '.');
  std::fprintf(stderr, "%sframe %d/%d [%s] %.1f fps%s", terminal_ ? "\r" : "", done, total_, bar.c_str(), fps,
               terminal_ ? "" : "\n");
  std::fflush(stderr);
  shown_ = true;
}

void Progress::Finish() {
  if (shown_ && terminal_) std::fputc('\n', stderr);
  shown_ = false;
}

}  // namespace qstool
