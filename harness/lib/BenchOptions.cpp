/*
 * Turns command-line arguments into BenchOptions and back again. ParseBenchOptions reads the
 * arguments in one pass and falls back to DefaultSizes when none were given. CaseArguments writes
 * options out for a run of one size, in the syntax the parser reads, so a new option has to be
 * added to both. MeasuredFrames settles the frame count, which depends on the warm-up when pass
 * times are wanted.
 */
#include "BenchOptions.h"

#include <cstdlib>

namespace harness {
namespace bench {

namespace {

// Frames per size on a software renderer with two cores: with the default
// warm-up they make exactly one of the plug-in's 30-frame timing windows.
constexpr int kDefaultFrames = 28;
constexpr int kMaxFrames = 100000;

// Accepts digits only, so signs, blanks and an empty text fail. Six digits at most keep strtol
// from overflowing, and the range check then turns away 100001 to 999999. On failure *out keeps
// its old value.
bool ParseCount(const std::string& text, int min, int* out) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 6)
    return false;
  const long v = std::strtol(text.c_str(), nullptr, 10);
  if (v < min || v > kMaxFrames) return false;
  *out = static_cast<int>(v);
  return true;
}

}  // namespace

std::vector<Size> DefaultSizes(bool debris) {
  if (debris) return {{1280, 720}, {1920, 1080}};
  return {{1280, 720}, {1920, 1080}, {3840, 2160}};
}

int MeasuredFrames(const BenchOptions& options, const Size&) {
  const int frames = options.frames > 0 ? options.frames : kDefaultFrames;
  // A count given with --frames is raised too: after a warm-up of 10, 40 frames become 50, since
  // 10 + 50 fills two windows of 30.
  return options.passTimes ? FramesFillingWindows(options.warmup, frames) : frames;
}

const std::vector<std::pair<std::string, std::string>>& DebrisSettings() {
  static const std::vector<std::pair<std::string, std::string>> kSettings = {
      {"Material", "Sand Dust"}, {"Debris", "1"}};
  return kSettings;
}

// Starts from fresh defaults, so nothing set in *o beforehand survives. On failure *o is left
// partly filled and must not be used.
bool ParseBenchOptions(const std::vector<std::string>& args, BenchOptions* o, std::string* whyNot) {
  *o = BenchOptions();
  auto fail = [&](const std::string& why) {
    if (whyNot) *whyNot = why;
    return false;
  };
  bool sizesGiven = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string* out) {
      // Moves i past the value, so the loop does not read it as an option.
      if (i + 1 >= args.size()) return false;
      *out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--plugin") {
      if (!value(&o->plugin) || o->plugin.empty()) return fail("--plugin needs a path");
    } else if (a == "--sizes" || a == "--case") {
      if (!value(&v)) return fail(a + " needs WxH[,WxH...]");
      std::string why;
      if (!ParseSizeList(v, &o->sizes, &why)) return fail(a + ": " + why);
      if (a == "--case") {
        if (o->sizes.size() != 1) return fail("--case takes one size");
        o->runCase = true;
      }
      sizesGiven = true;
    } else if (a == "--frames") {
      if (!value(&v) || !ParseCount(v, 1, &o->frames)) return fail("--frames needs a whole number from 1");
    } else if (a == "--warmup") {
      if (!value(&v) || !ParseCount(v, 0, &o->warmup)) return fail("--warmup needs a whole number from 0");
    } else if (a == "--set") {
      if (!value(&v)) return fail("--set needs Name=Value");
      // Splits at the first '=', so a value may contain more of them or be empty, but a name can't
      // hold one.
      const auto eq = v.find('=');
      if (eq == std::string::npos || eq == 0) return fail("--set needs Name=Value, not \"" + v + "\"");
      o->settings.emplace_back(v.substr(0, eq), v.substr(eq + 1));
    } else if (a == "--debris") {
      o->debris = true;
    } else if (a == "--no-pass-times") {
      o->passTimes = false;
    } else {
      return fail("unknown option \"" + a + "\"");
    }
  }
  // Waits until the loop is done because --debris may come after any other option and changes the
  // defaults.
  if (!sizesGiven) o->sizes = DefaultSizes(o->debris);
  return true;
}

std::vector<std::string> CaseArguments(const BenchOptions& o, const Size& size, int frames) {
  std::vector<std::string> args = {"--case", SizeText(size), "--frames", std::to_string(frames),
                                   "--warmup", std::to_string(o.warmup)};
  if (!o.plugin.empty()) args.insert(args.end(), {"--plugin", o.plugin});
  if (o.debris) args.push_back("--debris");
  if (!o.passTimes) args.push_back("--no-pass-times");
  for (const auto& [name, value] : o.settings) args.insert(args.end(), {"--set", name + "=" + value});
  return args;
}

}  // namespace bench
}  // namespace harness
