/*
 * Turns frames drawn at an uneven pace into a constant-rate clip, and saves single pictures under
 * names that are still free. A recording runs Start, then for a drawn frame CopiesDue and Write
 * with the number it gave, then Stop. written_ ties these together: Write advances it, and
 * CopiesDue measures against it. Write and Stop use the writer unchecked, so they need a Start
 * that succeeded.
 */
#include "Recorder.h"

#include <cmath>
#include <cstdint>
#include <filesystem>

#include "media/ImageIo.h"

namespace qspreview {

namespace fs = std::filesystem;

std::string FreeName(const char* extension) {
  for (int n = 1;; ++n) {
    const std::string name = "qspreview-" + std::to_string(n) + extension;
    std::error_code ec;
    // Asks about the link itself, so a symbolic link that points nowhere still counts as a taken
    // name.
    if (!fs::exists(fs::symlink_status(name, ec))) return name;
  }
}

std::string Absolute(const std::string& path) {
  std::error_code ec;
  const fs::path p = fs::absolute(path, ec);
  return ec ? path : p.string();
}

std::string WritePicture(const char* what, const std::string& path, const harness::Image& picture) {
  std::string why;
  if (harness::WritePng(path, picture, &why)) return std::string(what) + " written to " + Absolute(path);
  return std::string(what) + " failed: " + why;
}

std::string Recorder::Start(const std::string& path, int width, int height) {
  path_ = path.empty() ? FreeName(".mp4") : path;
  written_ = 0;
  std::string why;
  writer_ = harness::VideoWriter::Open(path_, harness::VideoFormat::kMp4, width, height, kRecordFps, &why);
  if (!writer_) return "cannot record: " + why;
  return "recording to " + Absolute(path_) + " (press Stop recording to finish it)";
}

std::string Recorder::Stop() {
  std::string why;
  const bool ok = writer_->Finish(&why);
  writer_.reset();
  return ok ? "recording written to " + Absolute(path_) : "recording failed: " + why;
}

long Recorder::CopiesDue(double hostTime) {
  // The clock starts at the first frame, and starts again on each call until Write has put a frame
  // in.
  if (written_ == 0) start_ = hostTime;
  // Frames the recording should hold by now, this one included.
  const long due = std::lround(std::floor((hostTime - start_) * kRecordFps + 1e-6)) + 1;
  // 0.1 s after the start, floor(3.000001) + 1 = 4 frames are due; with 1 written, 3 copies go in.
  return due > written_ ? due - written_ : 0;
}

bool Recorder::Write(const harness::Image& output, const Background& background, long copies) {
  const auto& c = background.colour;
  const harness::Image under =
      background.checker
          ? harness::Checkerboard(output.width, output.height, 12, {204, 204, 204}, {140, 140, 140})
          : harness::SolidOpaque(output.width, output.height,
                                 {static_cast<std::uint8_t>(c[0] * 255), static_cast<std::uint8_t>(c[1] * 255),
                                  static_cast<std::uint8_t>(c[2] * 255)});
  // Composited once, since the copies are identical.
  const harness::Image frame = harness::Over(output, under);
  for (; copies > 0; --copies, ++written_)
    if (!writer_->Write(frame)) return false;
  return true;
}

}  // namespace qspreview
