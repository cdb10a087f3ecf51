#pragma once
// The render command's command line, checked before anything is rendered.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "Commands.h"
#include "settings/CommandLine.h"

namespace qstool {

using harness::InputKind;

enum class OutputKind { kPng, kPngSequence, kGif, kMp4 };

struct OutputRequest {
  OutputKind kind;
  std::string path;  // for a sequence, the folder (no trailing separator)
};

struct RenderOptions {
  harness::HostOptions host;
  double fps = 30.0;
  double duration = 3.0;
  double bpm = 120.0;
  std::vector<OutputRequest> outputs;
  std::string contactSheet;
  // Opaque outputs (GIF, MP4, contact sheet) show the picture over this.
  bool checkerBackground = true;
  std::array<std::uint8_t, 3> background{0, 0, 0};

  int FrameCount() const;
};

// Reads the command line (and the preset it names). Returns -1 to go on, or
// the exit code with the help (0) or what is wrong (2) in *text.
int ParseRenderOptions(const Args& args, RenderOptions* options, std::string* text);

}  // namespace qstool
