#pragma once
// A preset: a look saved as a small text file a person can read and edit,
// shared by the live preview and the render and bench commands.
//
//   # Slow drift: the figure thins out over a long loop.
//   [input]
//   source = subject          # subject, a picture, a video or /dev/videoN
//   key = alpha               # alpha or luma
//   size = 1280x720
//   fit = bars                # bars or crop, for an input of another shape
//
//   [parameters]
//   Loop Time = 8             # display or registered name = value
//   Material = Sand           # options by element name
//
// Blank lines and text after '#' are ignored; every [input] line is optional.
// Anything else is an error that names the file and line.

#include <optional>
#include <string>
#include <vector>

#include "hosting/PluginInstance.h"
#include "settings/CommandLine.h"

namespace harness {

struct Preset {
  std::optional<std::string> input;
  std::optional<bool> lumaKey;
  std::optional<Size> size;
  std::optional<Fit> fit;
  std::vector<ParamSetting> parameters;  // origin "FILE:LINE"
};

// `origin` names the text in messages and settings (usually the file's path).
bool ParsePreset(const std::string& text, const std::string& origin, Preset* preset, std::string* whyNot);
bool ReadPreset(const std::string& path, Preset* preset, std::string* whyNot);
// `title` becomes the comment at the top (one line).
std::string FormatPreset(const Preset& preset, const std::string& title);
bool WritePreset(const std::string& path, const Preset& preset, const std::string& title, std::string* whyNot);

// Every parameter the host shows with a number or choice, by display name,
// with the instance's current value as a preset writes it.
std::vector<ParamSetting> CurrentSettings(const PluginInstance& instance);
// The value text a preset writes: element names, on/off, numbers.
std::string ValueText(const ParamInfo& param, float value);

// A value with as many decimals as a hundredth of its range needs (0 to 1:
// "0.50", 1 to 30: "12.0", 0 to 360: "80"): how a person reads a slider,
// beside the host's own text.
std::string ValueInRange(float value, float lo, float hi);

// Applies the settings in order; a refusal names the setting's origin.
bool ApplySettings(PluginInstance& instance, const std::vector<ParamSetting>& settings, std::string* whyNot);

}  // namespace harness
