#pragma once
// The command-line grammar the tools share (render, bench, preview): one
// syntax for sizes and parameter settings, the same names for the same
// options, help generated from the options themselves, and errors that name
// the option they are about. Each tool registers the options it takes on its
// own CLI11 app with these functions, then adds its own.

#include <memory>
#include <string>
#include <vector>

#include "media/Image.h"

namespace CLI {
class App;
class Option;
}

namespace harness {

struct Size {
  int width = 0, height = 0;
  bool operator==(const Size& o) const { return width == o.width && height == o.height; }
  bool operator!=(const Size& o) const { return !(*this == o); }
  bool Empty() const { return width <= 0 || height <= 0; }
};

// "1280x720": each side a whole number from 1 to 16384. False with a reason.
bool ParseSize(const std::string& text, Size* size, std::string* whyNot);
std::string SizeText(const Size& size);

// A parameter setting as the user wrote it, and where it came from ("--set"
// or a preset's file and line), so that a refusal names its origin.
struct ParamSetting {
  std::string name, value, origin;
  bool operator==(const ParamSetting& o) const {
    return name == o.name && value == o.value && origin == o.origin;
  }
};

// "Name=Value" (the name not empty). False with a reason.
bool ParseSetting(const std::string& text, const std::string& origin, ParamSetting* setting,
                  std::string* whyNot);

enum class InputKind { kSubject, kImage, kVideo, kCamera };
// "subject", a picture by its extension, a camera (/dev/videoN), else a video.
InputKind ClassifyInput(const std::string& input);

// What a host run starts from. A preset fills what the command line leaves
// out; its parameter settings come before the command line's.
struct HostOptions {
  std::string plugin;  // empty: next to the executable
  std::string input = "subject";
  bool lumaKey = false;
  Size size;  // empty: from the input (1280x720 for the performer)
  Fit fit = Fit::kBars;  // an input of another shape than the size
  std::string preset;
  std::vector<ParamSetting> settings;

  InputKind Kind() const { return ClassifyInput(input); }
};

// "bars" or "crop". False with a reason.
bool ParseFit(const std::string& text, Fit* fit, std::string* whyNot);
const char* FitText(Fit fit);

// A command's app with the tools' conventions: an option given twice takes
// the later value (so a script's defaults can be overridden by arguments
// appended to it), and help laid out for a terminal.
std::unique_ptr<CLI::App> MakeCommandLine(const std::string& description, const std::string& name);

// Limits a number option to lo..hi (above lo when loOpen; whole numbers when
// whole), with a refusal in the tools' words: "0": expected a whole number
// from 1 to 100000.
void CheckRange(CLI::Option* option, double lo, double hi, bool whole, bool loOpen = false);

// The shared options, by name: --plugin, --input, --key, --set, --preset, --size.
void AddPluginOption(CLI::App& app, HostOptions* options);
void AddInputOptions(CLI::App& app, HostOptions* options);  // --input, --key and --fit
void AddSetOption(CLI::App& app, std::vector<ParamSetting>* settings);
// An option of NAME=VALUE settings like --set, each with `name` and its text
// as its origin.
void AddSettingsOption(CLI::App& app, const std::string& name, const std::string& help,
                       std::vector<ParamSetting>* settings);
// `help` for a command that takes only part of a preset.
void AddPresetOption(CLI::App& app, HostOptions* options, const std::string& help = "");
void AddSizeOption(CLI::App& app, Size* size);
// All of the above, as the tools that show a picture take them.
void AddHostOptions(CLI::App& app, HostOptions* options);

// After parsing: reads the preset named by --preset (if any) into the
// options the command takes and the command line left out, and checks that
// an input file exists. False
// with a reason naming the option or the preset's line.
bool FinishHostOptions(const CLI::App& app, HostOptions* options, std::string* whyNot);

// Parses args (the words after the command's name). Returns -1 to go on,
// or the exit code: 0 with the generated help in *text, 2 with what is wrong
// (naming the option) in *text.
int ParseCommandLine(CLI::App& app, const std::vector<std::string>& args, std::string* text);
// Shows the outcome of a command line that ends the run: help on standard
// output, a problem on standard error after "<program>: ". Returns code.
int ShowCommandLineOutcome(const std::string& program, int code, const std::string& text);

// "<program> <version> (commit <id>)", what every tool's --version prints.
std::string VersionText(const std::string& program);

// Exit codes of the tools: 0 done, 1 failed while working, 2 bad command line.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

}  // namespace harness
