#include "StderrTap.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

#include "os/HostOs.h"
#include "settings/TextLines.h"

namespace qspreview {

std::unique_ptr<StderrTap> StderrTap::Start() {
  // Both ends close on exec, and children write to the real error stream:
  // a child holding the write end would keep the reader, and so the
  // preview's exit, waiting for as long as the child lives.
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return nullptr;
  std::unique_ptr<StderrTap> tap(new StderrTap());
  std::fflush(stderr);
  tap->savedStderr_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
  if (tap->savedStderr_ < 0 || dup2(ends[1], STDERR_FILENO) < 0) {
    close(ends[0]);
    close(ends[1]);
    if (tap->savedStderr_ >= 0) close(tap->savedStderr_);
    return nullptr;
  }
  close(ends[1]);  // standard error now holds the only write end
  harness::ChildProcess::SetChildrenStandardError(tap->savedStderr_);
  tap->readEnd_ = ends[0];
  tap->reader_ = std::thread([t = tap.get()] { t->Read(); });
  return tap;
}

StderrTap::~StderrTap() {
  std::fflush(stderr);
  harness::ChildProcess::SetChildrenStandardError(-1);
  dup2(savedStderr_, STDERR_FILENO);  // closes the last write end: the reader sees the end
  reader_.join();
  close(readEnd_);
  close(savedStderr_);
}

std::optional<harness::bench::PassTimes> StderrTap::Latest() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return latest_;
}

void StderrTap::Forward(const std::string& text) {
  // A failing error stream leaves nowhere to say so.
  if (write(savedStderr_, text.data(), text.size()) < 0) return;
}

void StderrTap::Read() {
  harness::LineSplitter lines;
  auto take = [this](const std::string& line) {
    if (auto times = harness::bench::ParsePassTimesLine(line)) {
      std::lock_guard<std::mutex> lock(mutex_);
      latest_ = times;
    } else {
      Forward(line);
    }
  };
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(readEnd_, buffer, sizeof buffer);
    if (n <= 0) break;
    lines.Feed(buffer, static_cast<std::size_t>(n), take);
  }
  lines.Finish([this](const std::string& rest) { Forward(rest); });
}

}  // namespace qspreview
