/*
 * Turns the host options into a frame source and settles the render size on the way, since the
 * sources are built with it. A picture is read, premultiplied and fitted once at opening, so later
 * calls only copy it. For a video, opening probes just the size; the decoder starts at the first
 * Frame call and is reopened at the end to loop.
 */
#include "media/FrameSources.h"

#include "media/Fixtures.h"
#include "media/ImageIo.h"
#include "media/VideoIo.h"

namespace harness {

namespace {

constexpr int kDefaultWidth = 1280, kDefaultHeight = 720;

class SubjectSource : public FrameSource {
 public:
  SubjectSource(int w, int h) : w_(w), h_(h) {}
  bool Frame(int, double t, Image* frame, std::string*) override {
    *frame = Performer(w_, h_, t);
    return true;
  }

 private:
  int w_, h_;
};

class StillSource : public FrameSource {
 public:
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
  VideoSource(std::string path, int w, int h, double fps, Fit fit)
      : path_(std::move(path)), w_(w), h_(h), fps_(fps), fit_(fit) {}
  // Index and time are ignored: a call yields whichever frame the decoder gives next, so calls
  // must come in order, once per output frame.
  bool Frame(int, double, Image* frame, std::string* whyNot) override {
    for (int attempt = 0; attempt < 2; ++attempt) {
      if (!reader_) {
        reader_ = VideoReader::Open(path_, w_, h_, fps_, fit_, whyNot);
        if (!reader_) return false;
        framesThisPass_ = 0;
      }
      Image straight;
      // Kept apart from whyNot so that an empty text marks an ordinary end, which loops, while a
      // decoder error returns false.
      std::string damaged;
      if (reader_->Next(&straight, &damaged)) {
        ++framesThisPass_;
        *frame = Premultiplied(straight);
        return true;
      }
      if (!damaged.empty()) {
        *whyNot = damaged;
        return false;
      }
      // Reopening follows only a pass that gave frames. With a three-frame video the fourth call
      // meets the end, reopens and returns the first frame.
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
  Fit fit_;
  std::unique_ptr<VideoReader> reader_;
  int framesThisPass_ = 0;
};

}  // namespace

std::unique_ptr<FrameSource> OpenFrameSource(const HostOptions& o, double fps, Size* size, std::string* whyNot) {
  const bool sized = !o.size.Empty();
  switch (o.Kind()) {
    case InputKind::kSubject:
      *size = sized ? o.size : Size{kDefaultWidth, kDefaultHeight};
      return std::make_unique<SubjectSource>(size->width, size->height);
    case InputKind::kImage: {
      Image straight;
      if (!ReadImageFile(o.input, &straight, whyNot)) return nullptr;
      // Premultiplied before fitting, because the averaging there would otherwise mix in the
      // colour of transparent pixels.
      Image picture = Premultiplied(straight);
      *size = sized ? o.size : Size{picture.width, picture.height};
      if (picture.width != size->width || picture.height != size->height)
        picture = Fitted(picture, size->width, size->height, o.fit);
      return std::make_unique<StillSource>(std::move(picture));
    }
    case InputKind::kVideo:
    case InputKind::kCamera: {
      VideoInfo info;
      if (!ProbeVideo(o.input, &info, whyNot)) return nullptr;
      *size = sized ? o.size : Size{info.width, info.height};
      return std::make_unique<VideoSource>(o.input, size->width, size->height, fps, o.fit);
    }
  }
  return nullptr;
}

}  // namespace harness
