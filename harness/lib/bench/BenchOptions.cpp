/*
 * Turns the bench command's words into a BenchOptions, and a BenchOptions back into the words for
 * a child process. ParseBenchOptions registers the options, lets the parser write straight into
 * the caller's struct, and then settles what depends on several options at once: the single size
 * of a case, pass timing, and the sizes to run. MeasuredFrames and WarmupAt derive frame counts
 * from the settled options. CaseArguments writes the "--case" form that ParseBenchOptions reads
 * again in the child, so an option added to one usually has to be added to the other.
 */
#include "bench/BenchOptions.h"

#include <algorithm>
#include <cmath>

#include <CLI/CLI.hpp>

#include "bench/BenchCase.h"

namespace harness {
namespace bench {

namespace {

// Frames per size on a software renderer with two cores: with the default
// warm-up they make exactly one of the plug-in's 30-frame timing windows.
constexpr int kDefaultFrames = 28;
// The upper limit for --frames and for --warmup alike.
constexpr int kMaxFrames = 100000;

}  // namespace

std::vector<Size> DefaultSizes(bool debris) {
  if (debris) return {{1280, 720}, {1920, 1080}};
  return {{1280, 720}, {1920, 1080}, {3840, 2160}};
}

// The size is taken but does not change the result. With pass timing on, a warm-up of 2 and no
// --frames gives 2 + 28 = 30, so 28 stays; a warm-up of 5 gives 33, which is raised to 60, so 55
// frames are measured.
int MeasuredFrames(const BenchOptions& options, const Size&) {
  const int frames = options.frames > 0 ? options.frames : kDefaultFrames;
  return options.passTimes ? FramesFillingWindows(options.warmup, frames) : frames;
}

const std::vector<ParamSetting>& DebrisSettings() {
  // Built once and kept for the life of the process, so the returned reference stays valid. The
  // origin "--debris" does not begin with "--set", so CaseArguments would not repeat such a
  // setting as a --set word; the child gets --debris instead.
  static const std::vector<ParamSetting> kSettings = {{"Material", "Sand Dust", "--debris"},
                                                      {"Debris", "1", "--debris"}};
  return kSettings;
}

// *o is reset first, so nothing from an earlier parse survives. The option callbacks hold the
// pointer o and fill it while ParseCommandLine runs; the checks after that rely on a finished
// parse.
int ParseBenchOptions(const std::vector<std::string>& args, BenchOptions* o, std::string* text) {
  *o = BenchOptions();
  auto command = MakeCommandLine("Measures whole-frame times of the plug-in (the built-in moving performer as\n"
                                 "input, host time at 60 fps) and of a pass-through reference (one copy shader\n"
                                 "into the host framebuffer, driven the same way), and prints the plug-in's own\n"
                                 "per-stage GPU times (FX_PASS_TIMES). Results go to standard output, progress to\n"
                                 "standard error. Each frame is timed on the wall clock between two glFinish calls.",
                                 "qsharness bench");
  CLI::App& app = *command;
  AddPluginOption(app, &o->host);
  AddSetOption(app, &o->host.settings);
  AddPresetOption(app, &o->host, "a preset file: its parameter values, and its size when --size is not given\n"
                                  "(the input is always the built-in performer)");
  // CLI11 takes an empty string as acceptance and any other text as the error to show, so
  // ParseSize's reason reaches the user.
  auto sizeCheck = CLI::Validator(
      [](std::string& t) {
        Size s;
        std::string why;
        return ParseSize(t, &s, &why) ? std::string() : why;
      },
      "");
  app.add_option_function<std::vector<std::string>>(
         "--size,--sizes",
         [o](const std::vector<std::string>& texts) {
           // The validator has already accepted each text by the time this callback runs, so the
           // result of ParseSize is not looked at and no reason is asked for.
           for (const auto& t : texts) ParseSize(t, &o->sizes.emplace_back(), nullptr);
         },
         "output sizes, repeatable or comma-separated (default 1280x720,1920x1080,\n"
         "3840x2160; with --debris 1280x720,1920x1080; a preset's size when it has one)")
      ->type_name("WxH")
      ->delimiter(',')
      ->check(sizeCheck);
  app.add_option_function<std::vector<std::string>>(
         "--case",
         [o](const std::vector<std::string>& texts) {
           // Appends to the same list as --size, so giving both leaves more than one size and is
           // refused after the parse.
           for (const auto& t : texts) ParseSize(t, &o->sizes.emplace_back(), nullptr);
           o->runCase = true;
         })
      ->check(sizeCheck)
      ->group("");  // the hand-over to a child, not for users
  // The range starts at 1, which keeps 0 free to mean that --frames was not given.
  CheckRange(app.add_option("--frames", o->frames,
                            "measured frames per size (default 28), raised so that warm-up + frames\n"
                            "fill whole 30-frame timing windows")
                 ->type_name("N"),
             1, kMaxFrames, true);
  CheckRange(app.add_option("--warmup", o->warmup, "unmeasured frames per size first (default 2)")->type_name("N"), 0,
             kMaxFrames, true);
  app.add_option("--at", o->at,
                 "show times in seconds, comma-separated (e.g. 0.5,4,10,20): each size is\n"
                 "measured in a window starting there, the frames before it warm-up")
      ->delimiter(',')
      ->check(CLI::Range(0.0, 3600.0))
      ->type_name("S,...");
  AddSettingsOption(app, "--switch",
                    "set a parameter between the warm-up and the first measured frame, as a\n"
                    "performer switches a feature on mid-show (repeatable); the frame table then\n"
                    "gives each size's slowest frame against its median (Mesa's shader cache is\n"
                    "off, so that a new program costs what it does the first time)",
                    &o->switches);
  app.add_flag("--debris", o->debris, "the debris case: Material \"Sand Dust\", Debris 1");
  app.add_flag("--pad", o->pad,
               "give the input a power-of-two texture (the picture in its lower left\n"
               "corner), as some hosts do; by default the texture is the picture's size");
  app.add_flag_function(
      "--no-pass-times", [o](std::int64_t) { o->passTimes = false; },
      "leave the plug-in's pass timing off (frame times only)");
  app.add_option("--against", o->against,
                 "another build of the plug-in, driven frame by frame alongside in place of\n"
                 "the reference, with the same settings and input; prints the mean paired\n"
                 "difference, which the machine's changing load moves far less than either\n"
                 "time (implies --no-pass-times: both builds would print their stages)")
      ->type_name("PATH");

  const int code = ParseCommandLine(app, args, text);
  if (code >= 0) return code;
  // The comma expression stores the message first and then returns the exit code.
  if (o->runCase && o->sizes.size() != 1) return *text = "--case takes one size", kExitUsage;
  if (!FinishHostOptions(app, &o->host, text)) return kExitUsage;
  // Must be settled before MeasuredFrames and CaseArguments read passTimes: the frame count is
  // then not raised to whole windows, and the child is given --no-pass-times.
  if (!o->against.empty()) o->passTimes = false;
  // Sizes from the command line win, then the one in host.size, and only then the defaults. After
  // this the list has at least one size.
  if (o->sizes.empty()) o->sizes = o->host.size.Empty() ? DefaultSizes(o->debris) : std::vector<Size>{o->host.size};
  return -1;
}

// The negated comparison sends NaN the same way as a negative time, to the plain warm-up. At 60
// fps a time of 0.5 s is frame 30, so the default warm-up of 2 becomes 30, while a time of 0 keeps
// it at 2.
int WarmupAt(const BenchOptions& o, double at) {
  if (!(at >= 0.0)) return o.warmup;
  return std::max(o.warmup, int(std::lround(at * kHostFps)));
}

// The show times in o.at are not among the words, so the child knows its warm-up only from
// o.warmup; a caller measuring at a show time has to put that window's warm-up there first. Of the
// host settings only those whose origin starts with "--set" are written out.
std::vector<std::string> CaseArguments(const BenchOptions& o, const Size& size, int frames) {
  std::vector<std::string> args = {"--case", SizeText(size), "--frames", std::to_string(frames),
                                   "--warmup", std::to_string(o.warmup)};
  // Options left empty or at their default are not written, so the child falls back to the same
  // defaults by itself.
  if (!o.host.plugin.empty()) args.insert(args.end(), {"--plugin", o.host.plugin});
  if (!o.host.preset.empty()) args.insert(args.end(), {"--preset", o.host.preset});
  if (o.debris) args.push_back("--debris");
  if (o.pad) args.push_back("--pad");
  if (!o.passTimes) args.push_back("--no-pass-times");
  if (!o.against.empty()) args.insert(args.end(), {"--against", o.against});
  // Name and value are joined again into the one NAME=VALUE word.
  for (const ParamSetting& s : o.switches) args.insert(args.end(), {"--switch", s.name + "=" + s.value});
  // The preset's settings reach the child through the preset itself.
  for (const ParamSetting& s : o.host.settings)
    if (s.origin.rfind("--set", 0) == 0) args.insert(args.end(), {"--set", s.name + "=" + s.value});
  return args;
}

}  // namespace bench
}  // namespace harness
