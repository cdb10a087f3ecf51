#pragma once
// Where input frames come from: the procedural performer, a still picture,
// or a video decoded by ffmpeg. Every frame is premultiplied and of the
// render size.

#include <memory>
#include <string>

#include "Image.h"
#include "RenderOptions.h"

namespace qstool {

class FrameSource {
 public:
  virtual ~FrameSource() = default;
  // The picture for frame `index` at time t; false with a reason on failure.
  virtual bool Frame(int index, double t, harness::Image* frame, std::string* whyNot) = 0;
};

// Opens the input and settles the render size: --size when given, else the
// input's own size (1280x720 for the performer).
std::unique_ptr<FrameSource> OpenFrameSource(const RenderOptions& options, int* width, int* height,
                                             std::string* whyNot);

}  // namespace qstool
