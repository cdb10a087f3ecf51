#pragma once
// Where rendered frames go. Every sink writes under a hidden ".partial"
// name and moves its result into place only when every output of the render
// is complete (CommitAll), so an interrupted or failed render never leaves
// an output that looks complete; a sink destroyed unpublished deletes what
// it wrote.

#include <memory>
#include <string>
#include <vector>

#include "RenderOptions.h"
#include "media/Image.h"

namespace qstool {

struct SinkSettings {
  int width = 0, height = 0;
  double fps = 30.0;
  int frameCount = 1;
  bool checkerBackground = true;
  std::array<std::uint8_t, 3> background{0, 0, 0};
};

class FrameSink {
 public:
  virtual ~FrameSink() = default;
  // Frames arrive in order, premultiplied, index 0 to frameCount - 1.
  virtual bool Add(const harness::Image& frame, int index, std::string* whyNot) = 0;
  // Completes the result under its staged name; nothing is visible yet.
  virtual bool Finish(std::string* whyNot) = 0;
  // Moves the finished result into place, keeping aside what it replaces
  // until the sink is destroyed; Unpublish puts that back.
  virtual bool Publish(std::string* whyNot) = 0;
  virtual void Unpublish() = 0;
  virtual const std::string& Path() const = 0;
};

// All or nothing: finishes every sink, then publishes them in order; when
// one fails, those already published are taken back, so the outputs that
// were there before the render are there again and no new one remains.
bool CommitAll(const std::vector<std::unique_ptr<FrameSink>>& sinks, std::string* whyNot);

std::unique_ptr<FrameSink> MakeOutputSink(const OutputRequest& request, const SinkSettings& settings,
                                          std::string* whyNot);
std::unique_ptr<FrameSink> MakeContactSheetSink(const std::string& path, const SinkSettings& settings,
                                                std::string* whyNot);

}  // namespace qstool
