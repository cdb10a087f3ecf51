#include "media/VideoIo.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace harness {

namespace {

// The file protocol keeps a name that starts with '-' or looks like a URL
// from being read as anything but a file. A camera is a capture device.
std::string FileArgument(const std::string& path) { return "file:" + path; }
std::vector<std::string> InputArguments(const std::string& path) {
  if (path.rfind("/dev/video", 0) == 0) return {"-f", "v4l2", "-i", path};
  return {"-i", FileArgument(path)};
}

void Append(std::vector<std::string>* argv, const std::vector<std::string>& more) {
  argv->insert(argv->end(), more.begin(), more.end());
}

std::string Number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6g", v);
  return buf;
}

}  // namespace

bool ProbeVideo(const std::string& path, VideoInfo* info, std::string* whyNot) {
  std::vector<std::string> argv = {"ffprobe", "-v", "error", "-select_streams", "v:0",
                                   "-show_entries", "stream=width,height,sample_aspect_ratio", "-of", "csv=p=0"};
  Append(&argv, InputArguments(path));
  std::string out, why;
  int code = -1;
  if (!RunAndCapture(argv, &out, &code, &why)) {
    if (whyNot) *whyNot = why;
    return false;
  }
  int w = 0, h = 0, aspectX = 0, aspectY = 0;
  const int fields = code == 0 ? std::sscanf(out.c_str(), "%d,%d,%d:%d", &w, &h, &aspectX, &aspectY) : 0;
  if (fields < 2 || w <= 0 || h <= 0) {
    if (whyNot) *whyNot = "cannot read a video stream from " + path;
    return false;
  }
  // Pixels that are not square (DV, anamorphic footage): the width as shown.
  if (fields == 4 && aspectX > 0 && aspectY > 0 && aspectX != aspectY)
    w = std::max(1, static_cast<int>(std::lround(static_cast<double>(w) * aspectX / aspectY)));
  info->width = w;
  info->height = h;
  return true;
}

std::unique_ptr<VideoReader> VideoReader::Open(const std::string& path, int width, int height, double fps, Fit fit,
                                               std::string* whyNot) {
  // Square pixels first, so that the fit keeps the shape as shown; then
  // scaled whole into the frame and padded with transparent bars, or scaled
  // to cover it and cropped to it.
  const std::string w = std::to_string(width), h = std::to_string(height);
  std::string filters = "fps=" + Number(fps) + ",scale=iw*sar:ih,setsar=1,format=rgba,scale=" + w + ":" + h +
                        ":flags=bicubic:force_original_aspect_ratio=" +
                        (fit == Fit::kCrop ? "increase,crop=" + w + ":" + h
                                           : "decrease,pad=" + w + ":" + h + ":(ow-iw)/2:(oh-ih)/2:color=black@0") +
                        ",setsar=1";
  // A damaged stream decodes up to the damage and then exits with an error
  // instead of ending as if the video were that short.
  std::vector<std::string> argv = {"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin",
                                   "-max_error_rate", "0"};
  Append(&argv, InputArguments(path));
  Append(&argv, {"-an", "-vf", filters, "-f", "rawvideo", "-pix_fmt", "rgba", "pipe:1"});
  auto decoder = ChildProcess::Start(argv, ChildProcess::Pipe::kReadFromChild, whyNot);
  if (!decoder) return nullptr;
  std::unique_ptr<VideoReader> self(new VideoReader());
  self->decoder_ = std::move(decoder);
  self->path_ = path;
  self->width_ = width;
  self->height_ = height;
  return self;
}

bool VideoReader::Next(Image* frame, std::string* whyNot) {
  Image next(width_, height_);
  if (decoder_->ReadExactly(next.rgba.data(), next.rgba.size())) {
    *frame = std::move(next);
    return true;
  }
  const int code = decoder_->Finish();
  if (code != 0 && whyNot) *whyNot = "cannot decode " + path_ + " to its end (ffmpeg exit code " + std::to_string(code) + ")";
  return false;
}

std::unique_ptr<VideoWriter> VideoWriter::Open(const std::string& path, VideoFormat format, int width,
                                               int height, double fps, std::string* whyNot) {
  std::vector<std::string> argv = {"ffmpeg", "-hide_banner", "-loglevel", "error", "-y",
                                   "-f", "rawvideo", "-pix_fmt", "rgba",
                                   "-s", std::to_string(width) + "x" + std::to_string(height),
                                   "-r", Number(fps), "-i", "pipe:0"};
  if (format == VideoFormat::kMp4) {
    // H.264 in 4:2:0 needs even sizes; one padding row or column at most.
    for (const char* a : {"-vf", "pad=ceil(iw/2)*2:ceil(ih/2)*2", "-c:v", "libx264", "-pix_fmt", "yuv420p",
                          "-crf", "18", "-preset", "medium", "-movflags", "+faststart", "-f", "mp4"})
      argv.push_back(a);
  } else {
    // One palette for the whole clip, built from the frames themselves.
    for (const char* a : {"-vf", "split[a][b];[a]palettegen=stats_mode=full[p];[b][p]paletteuse=dither=bayer:bayer_scale=3",
                          "-f", "gif"})
      argv.push_back(a);
  }
  argv.push_back(FileArgument(path));
  auto encoder = ChildProcess::Start(argv, ChildProcess::Pipe::kWriteToChild, whyNot);
  if (!encoder) return nullptr;
  std::unique_ptr<VideoWriter> self(new VideoWriter());
  self->encoder_ = std::move(encoder);
  self->width_ = width;
  self->height_ = height;
  return self;
}

VideoWriter::~VideoWriter() = default;

bool VideoWriter::Write(const Image& frame) {
  if (frame.width != width_ || frame.height != height_) return false;
  return encoder_->Write(frame.rgba.data(), frame.rgba.size());
}

bool VideoWriter::Finish(std::string* whyNot) {
  const int code = encoder_->Finish();
  if (code != 0) {
    if (whyNot) *whyNot = "ffmpeg failed to encode (exit code " + std::to_string(code) + ")";
    return false;
  }
  return true;
}

}  // namespace harness
