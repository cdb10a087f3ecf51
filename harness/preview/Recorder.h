#pragma once
// What the preview writes to files: snapshots of the plug-in's output,
// screenshots of the window, and video recordings through ffmpeg, named so
// that a new run never writes over an earlier run's files. Each call answers
// with the line the preview shows and prints.

#include <memory>
#include <string>

#include "Compositor.h"
#include "media/Image.h"
#include "media/VideoIo.h"

namespace qspreview {

// Recordings run on host time at this rate: a drawn frame is repeated for as
// long as host time says it showed, so a clip plays at the pace it was
// performed, whatever frame rate the preview reached.
constexpr double kRecordFps = 30.0;

// "qspreview-N<extension>" with the first N whose file does not exist.
std::string FreeName(const char* extension);

// The path as the user can find it again from anywhere.
std::string Absolute(const std::string& path);

// `what` ("snapshot", "screenshot") written to `path` as a PNG, or why not.
std::string WritePicture(const char* what, const std::string& path, const harness::Image& picture);

class Recorder {
 public:
  bool Recording() const { return writer_ != nullptr; }
  // Starts a recording of `width`x`height` at `path` (a free name when empty).
  std::string Start(const std::string& path, int width, int height);
  // Finishes the file.
  std::string Stop();
  // How many times the frame drawn at `hostTime` goes into the recording
  // (0 while the last frame written still covers that time).
  long CopiesDue(double hostTime);
  // The plug-in's output over the background as the window shows it, that
  // many times; false when the writer fails (then Stop says why).
  bool Write(const harness::Image& output, const Background& background, long copies);

 private:
  std::unique_ptr<harness::VideoWriter> writer_;
  std::string path_;
  double start_ = 0;  // host time of the recording's first frame
  long written_ = 0;
};

}  // namespace qspreview
