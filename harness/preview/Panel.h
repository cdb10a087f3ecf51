#pragma once
// The side panel (Dear ImGui): what the preview shows about the run, the
// host's controls, and the plug-in's parameters generated from its own list
// as a host reads it.

#include <optional>
#include <string>
#include <vector>

#include "Compositor.h"
#include "bench/BenchStats.h"
#include "hosting/PluginInstance.h"

namespace qspreview {

// What the panel shows; the controls it has write into it.
struct PanelState {
  // Shown.
  std::string title;  // plug-in name and version
  std::string renderer;
  harness::Size renderSize;
  double fps = 0, frameMs = 0, hostTime = 0;
  std::optional<harness::bench::PassTimes> passTimes;
  bool passTimesOn = true;
  int glErrorCount = 0;
  std::string lastGlError;
  std::string status;  // the last thing done (where a file went, what failed)
  bool recording = false;

  // Controls the panel edits in place.
  Background background;
  bool sideBySide = false;
  bool paused = false;
  std::string inputText = "subject";
  std::string presetPath = "look.preset";
};

// Buttons pressed this frame.
struct PanelRequests {
  bool openInput = false, reload = false, resetDefaults = false, snapshot = false, record = false;
  bool savePreset = false, loadPreset = false;
};

// Draws the panel over the right `width` pixels of the window and applies
// parameter edits to the instance directly (as a host's controls do).
PanelRequests DrawPanel(PanelState& state, harness::PluginInstance& instance, const harness::ParameterTable& params,
                        int windowWidth, int windowHeight, int width);

}  // namespace qspreview
