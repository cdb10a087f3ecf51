#pragma once
// Video in and out through the ffmpeg command-line tools, started from
// argument vectors (never a shell line) with raw RGBA frames on a pipe.

#include <memory>
#include <string>

#include "media/Image.h"
#include "os/HostOs.h"

namespace harness {

struct VideoInfo {
  int width = 0;  // as shown: the stored width times the pixels' aspect
  int height = 0;
};

// Asks ffprobe for the first video stream's size. False with a reason when
// the file is missing, unreadable or holds no video.
bool ProbeVideo(const std::string& path, VideoInfo* info, std::string* whyNot);

// Decoded frames fitted into width x height (by `fit`, in the video's shape
// as shown) and resampled to fps, as straight RGBA (opaque for most videos,
// with transparent bars where the shape differs).
class VideoReader {
 public:
  static std::unique_ptr<VideoReader> Open(const std::string& path, int width, int height, double fps, Fit fit,
                                           std::string* whyNot);
  // The next frame; false at the end of the video, with a reason in
  // *whyNot when the decoder met damaged data on the way there.
  bool Next(Image* frame, std::string* whyNot = nullptr);

 private:
  VideoReader() = default;
  std::unique_ptr<ChildProcess> decoder_;
  std::string path_;
  int width_ = 0, height_ = 0;
};

enum class VideoFormat { kGif, kMp4 };

// Encodes opaque RGBA frames into a GIF or an H.264 MP4 file.
class VideoWriter {
 public:
  static std::unique_ptr<VideoWriter> Open(const std::string& path, VideoFormat format, int width,
                                           int height, double fps, std::string* whyNot);
  ~VideoWriter();  // an unfinished encoder is stopped
  bool Write(const Image& frame);
  // Ends the stream and waits for the encoder; false when it failed.
  bool Finish(std::string* whyNot);

 private:
  VideoWriter() = default;
  std::unique_ptr<ChildProcess> encoder_;
  int width_ = 0, height_ = 0;
};

}  // namespace harness
