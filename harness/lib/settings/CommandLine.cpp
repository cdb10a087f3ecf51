/*
 * Defines the harness's command-line options on top of CLI11 and turns their text into typed
 * settings. A tool makes an app with MakeCommandLine, adds the option groups it wants, and runs
 * ParseCommandLine. FinishHostOptions must come after the parse, as it fills options not given
 * from the preset file and then checks the input. The Parse functions serve twice, first as a
 * check that yields the error message and then to store the value. Options write through the
 * pointers they were given, so those targets must outlive the parse.
 */
#include "settings/CommandLine.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <filesystem>

#include "BuildStamp.h"
#include "settings/Preset.h"

namespace harness {

namespace fs = std::filesystem;

namespace {

// The error text in ParseSize spells this limit out, so change both together.
constexpr int kMaxSide = 16384;

std::string Lower(std::string s) {
  // tolower is undefined for negative values, which a plain char above 127 can be, hence the cast.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool ParseSide(const std::string& text, int* side) {
  // Five digits at most, so stoi cannot overflow. Signs and spaces are refused as well.
  if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  *side = std::stoi(text);
  return *side >= 1 && *side <= kMaxSide;
}

// A CLI11 check from one of our parsers (the help shows the type name only).
template <typename Parse>
CLI::Validator Check(Parse parse) {
  // CLI11 takes an empty string as a pass and any other as the error message.
  return CLI::Validator(
      [parse](std::string& text) {
        std::string why;
        return parse(text, &why) ? std::string() : why;
      },
      "");
}

}  // namespace

bool ParseSize(const std::string& text, Size* size, std::string* whyNot) {
  const auto x = text.find_first_of("xX");
  // Parsed into a local, so the caller's size is untouched on failure. The split is at the first
  // x: 1x2x3 fails because its second side would be 2x3.
  Size s;
  if (x == std::string::npos || !ParseSide(text.substr(0, x), &s.width) || !ParseSide(text.substr(x + 1), &s.height)) {
    if (whyNot) *whyNot = "\"" + text + "\": expected WIDTHxHEIGHT, e.g. 1280x720 (sides 1 to 16384)";
    return false;
  }
  *size = s;
  return true;
}

std::string SizeText(const Size& s) { return std::to_string(s.width) + "x" + std::to_string(s.height); }

bool ParseSetting(const std::string& text, const std::string& origin, ParamSetting* setting, std::string* whyNot) {
  // Only the first equals sign splits: A=b=c gives the name A and the value b=c. A= is accepted
  // with an empty value, while =3 has no name and is refused.
  const auto eq = text.find('=');
  if (eq == std::string::npos || eq == 0) {
    if (whyNot) *whyNot = "\"" + text + "\": expected Name=Value";
    return false;
  }
  *setting = {text.substr(0, eq), text.substr(eq + 1), origin};
  return true;
}

// Goes by the text alone and never opens the file. subject must match exactly, while extensions
// match in any case, so shot.PNG is an image. Whatever fits no other kind counts as a video.
InputKind ClassifyInput(const std::string& input) {
  if (input == "subject") return InputKind::kSubject;
  if (input.rfind("/dev/video", 0) == 0) return InputKind::kCamera;
  const std::string ext = Lower(fs::path(input).extension().string());
  for (const char* e : {".png", ".jpg", ".jpeg", ".bmp", ".tga"})
    if (ext == e) return InputKind::kImage;
  return InputKind::kVideo;
}

std::string VersionText(const std::string& program) {
  return program + " " + QS_BUILD_VERSION + " (commit " + QS_BUILD_COMMIT + ")";
}

std::unique_ptr<CLI::App> MakeCommandLine(const std::string& description, const std::string& name) {
  auto app = std::make_unique<CLI::App>(description, name);
  // New options copy these defaults when they are added, so this has to be set first. An option
  // such as --size given twice then uses its last value.
  app->option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  app->get_formatter()->column_width(26);
  app->set_version_flag("--version", VersionText(name), "print the version and commit, and exit");
  return app;
}

void AddPluginOption(CLI::App& app, HostOptions* o) {
  app.add_option("--plugin", o->plugin, "plug-in library (default: the one next to this program)")
      ->type_name("PATH");
}

void AddInputOptions(CLI::App& app, HostOptions* o) {
  app.add_option("--input", o->input,
                 "subject (the built-in performer, default), a picture (.png .jpg .bmp .tga),\n"
                 "a video (anything ffmpeg reads, looped) or a camera (/dev/videoN)")
      ->type_name("SOURCE");
  app.add_option_function<std::string>(
         "--key", [o](const std::string& key) { o->lumaKey = Lower(key) == "luma"; },
         "luma: key the subject by brightness; alpha: by its alpha (default)")
      ->type_name("KEY")
      ->check(Check([](const std::string& k, std::string* why) {
        if (Lower(k) == "luma" || Lower(k) == "alpha") return true;
        *why = "\"" + k + "\": the key is \"luma\" or \"alpha\"";
        return false;
      }));
  app.add_option_function<std::string>(
         "--fit", [o](const std::string& t) { ParseFit(t, &o->fit, nullptr); },
         "an input of another shape than the picture: bars (default) keeps it whole,\n"
         "with transparent bars; crop fills the picture and cuts off the rest")
      ->type_name("FIT")
      ->check(Check([](const std::string& t, std::string* why) {
        Fit f;
        return ParseFit(t, &f, why);
      }));
}

// Limits an option to lo..hi, where loOpen leaves out lo itself. The check runs during the parse,
// after this function has returned, so it captures its values by copy.
void CheckRange(CLI::Option* option, double lo, double hi, bool whole, bool loOpen) {
  auto number = [](double v) {
    char text[32];
    // Prints limits without trailing zeros: 0.5 and 16384.
    std::snprintf(text, sizeof text, "%.10g", v);
    return std::string(text);
  };
  const std::string expected = std::string("expected ") + (whole ? "a whole number" : "a number") +
                               (loOpen ? " above " + number(lo) + ", up to " : " from " + number(lo) + " to ") +
                               number(hi);
  option->check(Check([=](const std::string& t, std::string* why) {
    char* end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    // strtod stops at the first character it cannot use, so 12px is refused because end is not at
    // the end of the text. Infinity and NaN are refused too.
    const bool read = !t.empty() && end && *end == '\0' && std::isfinite(v);
    // For whole numbers the value counts, not the spelling: 2.0 and 1e3 pass, 2.5 does not.
    if (read && (!whole || v == std::floor(v)) && (loOpen ? v > lo : v >= lo) && v <= hi) return true;
    *why = "\"" + t + "\": " + expected;
    return false;
  }));
}

// Accepts either word in any case and leaves *fit alone on failure. whyNot may be null.
bool ParseFit(const std::string& text, Fit* fit, std::string* whyNot) {
  const std::string t = Lower(text);
  if (t == "bars" || t == "crop") {
    *fit = t == "bars" ? Fit::kBars : Fit::kCrop;
    return true;
  }
  if (whyNot) *whyNot = "\"" + text + "\": the fit is \"bars\" or \"crop\"";
  return false;
}

const char* FitText(Fit fit) { return fit == Fit::kCrop ? "crop" : "bars"; }

void AddSetOption(CLI::App& app, std::vector<ParamSetting>* settings) {
  AddSettingsOption(app, "--set",
                    "set a parameter by its name or display name; options take an element\n"
                    "name or index (repeatable, applied in order after a preset's)",
                    settings);
}

void AddSettingsOption(CLI::App& app, const std::string& name, const std::string& help,
                       std::vector<ParamSetting>* settings) {
  app.add_option_function<std::vector<std::string>>(
         name,
         [name, settings](const std::vector<std::string>& texts) {
           // Each text becomes a new entry whose origin is the option as typed, for example "--set
           // Gain=2". The check has refused malformed texts beforehand, so no empty entry stays
           // behind.
           for (const auto& t : texts) ParseSetting(t, name + " " + t, &settings->emplace_back(), nullptr);
         },
         help)
      ->type_name("NAME=VALUE")
      ->check(Check([](const std::string& t, std::string* why) {
        ParamSetting s;
        return ParseSetting(t, "", &s, why);
      }));
}

void AddPresetOption(CLI::App& app, HostOptions* o, const std::string& help) {
  app.add_option("--preset", o->preset, help.empty() ? "a preset file: input, size and parameter values" : help)
      ->type_name("FILE");
}

void AddSizeOption(CLI::App& app, Size* size) {
  app.add_option_function<std::string>(
         "--size", [size](const std::string& t) { ParseSize(t, size, nullptr); },
         "picture size (default: the input's, 1280x720 for the performer)")
      ->type_name("WxH")
      ->check(Check([](const std::string& t, std::string* why) {
        Size s;
        return ParseSize(t, &s, why);
      }));
}

void AddHostOptions(CLI::App& app, HostOptions* o) {
  AddPluginOption(app, o);
  AddInputOptions(app, o);
  AddSetOption(app, &o->settings);
  AddPresetOption(app, o);
  AddSizeOption(app, &o->size);
}

// Needs a parsed app, because the option counts tell what the user typed. What was typed wins over
// the preset.
bool FinishHostOptions(const CLI::App& app, HostOptions* o, std::string* whyNot) {
  if (!o->preset.empty()) {
    Preset preset;
    if (!ReadPreset(o->preset, &preset, whyNot)) return false;
    auto open = [&](const char* name) {
      // A tool that never added this option gets null here, and the preset's value for it is then
      // ignored.
      const CLI::Option* opt = app.get_option_no_throw(name);
      return opt && opt->count() == 0;
    };
    if (preset.input && open("--input")) o->input = *preset.input;
    if (preset.lumaKey && open("--key")) o->lumaKey = *preset.lumaKey;
    if (preset.size && open("--size")) o->size = *preset.size;
    if (preset.fit && open("--fit")) o->fit = *preset.fit;
    // The preset's parameters go in front. Settings are applied in order, so a preset's A=1
    // followed by --set A=2 ends as 2.
    o->settings.insert(o->settings.begin(), preset.parameters.begin(), preset.parameters.end());
  }
  // Determined only now, since the preset may have replaced the input.
  const InputKind kind = o->Kind();
  // With an error code the file queries return false instead of throwing.
  std::error_code ec;
  // A named pipe is a stream some other program feeds, as a camera's.
  const bool readable = fs::is_regular_file(o->input, ec) || (kind == InputKind::kVideo && fs::is_fifo(o->input, ec));
  // The built-in subject and cameras are not regular files, so they skip this test.
  if ((kind == InputKind::kImage || kind == InputKind::kVideo) && !readable) {
    if (whyNot) *whyNot = "input file not found: " + o->input;
    return false;
  }
  return true;
}

// Returns -1 when the program should go on. Otherwise it returns the exit code, with the help,
// version or error message in *text.
int ParseCommandLine(CLI::App& app, const std::vector<std::string>& args, std::string* text) {
  std::vector<std::string> reversed(args.rbegin(), args.rend());  // CLI11 takes them last first
  try {
    // Help and version requests arrive as exceptions derived from ParseError, so their handlers
    // have to stand before the general one.
    app.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    *text = app.help();
    return kExitOk;
  } catch (const CLI::CallForVersion& e) {
    *text = std::string(e.what()) + "\n";
    return kExitOk;
  } catch (const CLI::ParseError& e) {
    *text = e.what();
    return kExitUsage;
  }
  return -1;
}

// Requested text goes to standard output, where it can be piped; usage errors go to standard error
// with a hint. The text is passed as an argument, so a percent sign in it prints as it is.
int ShowCommandLineOutcome(const std::string& program, int code, const std::string& text) {
  if (code == kExitOk) {
    std::printf("%s", text.c_str());
  } else {
    std::fprintf(stderr, "%s: %s\n'%s --help' lists the options.\n", program.c_str(), text.c_str(),
                 program.c_str());
  }
  return code;
}

}  // namespace harness
