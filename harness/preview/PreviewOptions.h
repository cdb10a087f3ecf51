#pragma once
// qspreview's command line: the options every tool shares, and the preview's
// own (window, host clock, snapshots, a script of timed actions).

#include <string>
#include <vector>

#include "settings/CommandLine.h"

namespace qspreview {

struct PreviewOptions {
  harness::HostOptions host;
  harness::Size window{1280, 720};
  double fps = 0;  // 0: host time follows the clock; else it steps 1/fps per frame
  int frames = 0;  // 0: run until closed; else quit after this many frames
  std::string script;
  std::string snapshot;    // at the end: the plug-in's output, PNG with alpha
  std::string screenshot;  // at the end: the whole window, PNG
  bool passTimes = true;
  bool sideBySide = false;
};

// Returns -1 to go on, or the exit code with the help (0) or what is wrong
// (2) in *text.
int ParsePreviewOptions(const std::vector<std::string>& args, PreviewOptions* options, std::string* text);

}  // namespace qspreview
