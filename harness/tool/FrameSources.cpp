/*
 * Supplies premultiplied input frames at the render size from a drawn performer, a still picture
 * or a looping video. OpenFrameSource picks the source and fixes the size before the first frame
 * is requested. Pictures are loaded and scaled at that point, while a video is only probed and its
 * reader opens on the first Frame call.
 */
#include "FrameSources.h"

#include "Fixtures.h"
#include "ImageIo.h"
#include "VideoIo.h"

namespace qstool {

using harness::Image;

namespace {

constexpr int kDefaultWidth = 1280, kDefaultHeight = 720;

class SubjectSource : public FrameSource {
 public:
  SubjectSource(int w, int h) : w_(w), h_(h) {}
  bool Frame(int, double t, Image* frame, std::string*) override {
    *frame = harness::Performer(w_, h_, t);
    return true;
  }

 private:
  int w_, h_;
};

class StillSource : public FrameSource {
 public:
  // Expects a picture already premultiplied and scaled; each Frame call hands out a copy of it.
  explicit StillSource(Image picture) : picture_(std::move(picture)) {}
  bool Frame(int, double, Image* frame, std::string*) override {
    *frame = picture_;
    return true;
  }

 private:
  Image picture_;
};

// Plays the video from the start and loops it when the render runs longer.
class VideoSource : public FrameSource {
 public:
  VideoSource(std::string path, int w, int h, double fps) : path_(std::move(path)), w_(w), h_(h), fps_(fps) {}
  // Index and time are ignored: each call takes the next decoded frame, so callers must ask in
  // order.
  bool Frame(int, double, Image* frame, std::string* whyNot) override {
    // The second attempt serves the loop. With a 48-frame video, call 49 finds the reader at its
    // end, reopens it and returns the first frame again.
    for (int attempt = 0; attempt < 2; ++attempt) {
      if (!reader_) {
        reader_ = harness::VideoReader::Open(path_, w_, h_, fps_, whyNot);
        if (!reader_) return false;
        framesThisPass_ = 0;
      }
      Image straight;
      if (reader_->Next(&straight)) {
        ++framesThisPass_;
        *frame = harness::Premultiplied(straight);
        return true;
      }
      // A pass that gave no frame at all means the video cannot be decoded, so reopening it would
      // not help.
      const bool empty = framesThisPass_ == 0;
      reader_.reset();
      if (empty) break;
    }
    *whyNot = "cannot decode video frames from " + path_;
    return false;
  }

 private:
  std::string path_;
  int w_, h_;
  double fps_;
  std::unique_ptr<harness::VideoReader> reader_;
  int framesThisPass_ = 0;
};

}  // namespace

std::unique_ptr<FrameSource> OpenFrameSource(const RenderOptions& o, int* width, int* height,
                                             std::string* whyNot) {
  // Both dimensions must be positive; otherwise the input's own size is used for both.
  const bool sized = o.width > 0 && o.height > 0;
  switch (o.inputKind) {
    case InputKind::kSubject:
      *width = sized ? o.width : kDefaultWidth;
      *height = sized ? o.height : kDefaultHeight;
      return std::make_unique<SubjectSource>(*width, *height);
    case InputKind::kImage: {
      Image straight;
      if (!harness::ReadImageFile(o.input, &straight, whyNot)) return nullptr;
      // Premultiplying before the resize keeps the colour of transparent pixels from bleeding into
      // the edges.
      Image picture = harness::Premultiplied(straight);
      *width = sized ? o.width : picture.width;
      *height = sized ? o.height : picture.height;
      if (picture.width != *width || picture.height != *height) picture = harness::Resized(picture, *width, *height);
      return std::make_unique<StillSource>(std::move(picture));
    }
    case InputKind::kVideo: {
      harness::VideoInfo info;
      if (!harness::ProbeVideo(o.input, &info, whyNot)) return nullptr;
      *width = sized ? o.width : info.width;
      *height = sized ? o.height : info.height;
      return std::make_unique<VideoSource>(o.input, *width, *height, o.fps);
    }
  }
  return nullptr;
}

}  // namespace qstool
