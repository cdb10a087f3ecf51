/*
 * Declares the preview's own options on top of the shared host options, then parses the arguments
 * into one PreviewOptions. The callbacks write through the pointer o during ParseCommandLine, so
 * the struct must stay alive until then. FinishHostOptions follows, once the values are in.
 */
#include "PreviewOptions.h"

#include <CLI/CLI.hpp>

namespace qspreview {

int ParsePreviewOptions(const std::vector<std::string>& args, PreviewOptions* o, std::string* text) {
  auto command = harness::MakeCommandLine(
      "Shows the plug-in live in a window, loaded as a host loads it, with a panel of\n"
      "its parameters. Space pauses host time, the arrow keys step a frame while\n"
      "paused, F toggles full screen, Esc quits.",
      "qspreview");
  CLI::App& app = *command;
  harness::AddHostOptions(app, &o->host);
  app.add_option_function<std::string>(
         "--window", [o](const std::string& t) { harness::ParseSize(t, &o->window, nullptr); },
         "window size (default 1280x720); without --size the effect follows the window")
      ->type_name("WxH")
      ->check(CLI::Validator(
          [](std::string& t) {
            // CLI11 takes an empty string as valid and anything else as the error text. The check
            // runs before the callback above, which can therefore pass nullptr for the reason.
            harness::Size s;
            std::string why;
            return harness::ParseSize(t, &s, &why) ? std::string() : why;
          },
          ""));
  // The range starts at 1, so following the clock, stored as 0, is chosen by leaving the option
  // out.
  harness::CheckRange(
      app.add_option("--fps", o->fps, "host time steps 1/N s per frame (default: it follows the clock)")->type_name("N"),
      1, 1000, false);
  harness::CheckRange(app.add_option("--frames", o->frames, "quit after N frames")->type_name("N"), 1, 1000000, true);
  app.add_option("--script", o->script, "timed actions, one a line: FRAME set NAME = VALUE | snapshot FILE |\n"
                                        "screenshot FILE | save FILE | reload | resize WxH | quit")
      ->type_name("FILE");
  app.add_option("--snapshot", o->snapshot, "on quitting, write the plug-in's output (PNG with alpha)")
      ->type_name("FILE.png");
  app.add_option("--screenshot", o->screenshot, "on quitting, write the whole window (PNG)")->type_name("FILE.png");
  app.add_flag("--side-by-side", o->sideBySide, "show the untouched input beside the output");
  // The field starts true, so this flag clears it instead of setting it.
  app.add_flag_function(
      "--no-pass-times", [o](std::int64_t) { o->passTimes = false; },
      "leave the plug-in's per-stage GPU timing off (it waits for its queries each frame)");

  const int code = harness::ParseCommandLine(app, args, text);
  // Zero or more is an exit code, for help or an error; a negative value means carry on.
  if (code >= 0) return code;
  if (!harness::FinishHostOptions(app, &o->host, text)) return harness::kExitUsage;
  return -1;
}

}  // namespace qspreview
