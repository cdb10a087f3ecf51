#pragma once
// Where input frames come from: the procedural performer, a still picture,
// a video decoded by ffmpeg (looped), or a camera through ffmpeg. Every frame
// is premultiplied and of the render size.

#include <memory>
#include <string>

#include "media/Image.h"
#include "settings/CommandLine.h"

namespace harness {

class FrameSource {
 public:
  virtual ~FrameSource() = default;
  // The picture for frame `index` at time t; false with a reason on failure.
  virtual bool Frame(int index, double t, Image* frame, std::string* whyNot) = 0;
};

// Opens options.input and settles the render size: options.size when given,
// else the input's own size (1280x720 for the performer; a video's shape as
// shown, for pixels that are not square). A picture or video of another
// shape is fitted by options.fit. Videos are resampled to `fps`.
std::unique_ptr<FrameSource> OpenFrameSource(const HostOptions& options, double fps, Size* size,
                                             std::string* whyNot);

}  // namespace harness
