#pragma once
// The render command's command line, checked before anything is rendered.

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Commands.h"

namespace qstool {

enum class InputKind { kSubject, kImage, kVideo };
enum class OutputKind { kPng, kPngSequence, kGif, kMp4 };

struct OutputRequest {
  OutputKind kind;
  std::string path;  // for a sequence, the folder (no trailing separator)
};

struct RenderOptions {
  std::string plugin;  // empty: next to the executable
  InputKind inputKind = InputKind::kSubject;
  std::string input;
  bool lumaKey = false;
  std::vector<std::pair<std::string, std::string>> settings;  // name, value text, in order
  int width = 0, height = 0;                                  // 0: from the input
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

// False with a message for the user when the command line is unusable.
bool ParseRenderOptions(const Args& args, RenderOptions* options, std::string* whyNot);

}  // namespace qstool
