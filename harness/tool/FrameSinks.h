#pragma once
// Where rendered frames go. Every sink writes under a hidden ".partial"
// name and moves its result into place only in Commit(), so an interrupted
// or failed render never leaves an output that looks complete; a sink
// destroyed without Commit() deletes what it wrote.

#include <memory>
#include <string>

#include "Image.h"
#include "RenderOptions.h"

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
  virtual bool Commit(std::string* whyNot) = 0;
  virtual const std::string& Path() const = 0;
};

std::unique_ptr<FrameSink> MakeOutputSink(const OutputRequest& request, const SinkSettings& settings,
                                          std::string* whyNot);
std::unique_ptr<FrameSink> MakeContactSheetSink(const std::string& path, const SinkSettings& settings,
                                                std::string* whyNot);

}  // namespace qstool
