/*
 * Turns the command line into a RenderOptions. The --out and --background options each have a
 * check that runs before the value is stored and calls the same parser as the storing callback,
 * but on a scratch object, so bad text is refused without touching the caller's options. Rules
 * that span several options are tested after the parse.
 */
#include "RenderOptions.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace qstool {

namespace fs = std::filesystem;

namespace {

std::string Lower(std::string s) {
  // tolower is undefined for negative values, which a plain char can hold for non-ASCII bytes,
  // hence the cast to unsigned char.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string Extension(const std::string& path) { return Lower(fs::path(path).extension().string()); }

bool ParseBackground(const std::string& text, RenderOptions* o) {
  const std::string t = Lower(text);
  if (t == "checker") return o->checkerBackground = true, true;
  // Cleared before the text is known to be a colour, so a false return still leaves *o changed.
  o->checkerBackground = false;
  if (t == "black") return o->background = {0, 0, 0}, true;
  if (t == "white") return o->background = {255, 255, 255}, true;
  std::string hex = !t.empty() && t[0] == '#' ? t.substr(1) : t;
  // Tested digit by digit because strtoul alone would also take a sign or a 0x prefix, and would
  // stop quietly at the first bad character.
  if (hex.size() != 6 || !std::all_of(hex.begin(), hex.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
    return false;
  const unsigned long v = std::strtoul(hex.c_str(), nullptr, 16);
  // The casts keep the low byte: ff8000 gives 255, then 0xff80 cut to 128, then 0.
  o->background = {static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
  return true;
}

bool ClassifyOutput(const std::string& path, OutputRequest* out) {
  std::error_code ec;
  // The path must not be empty, since back() needs a character; the --out check tests that first.
  // An existing folder counts even without a trailing slash, and with ec a failed lookup gives
  // false instead of throwing.
  const bool folder = path.back() == '/' || path.back() == '\\' || fs::is_directory(path, ec);
  if (folder) {
    std::string p = path;
    while (p.size() > 1 && (p.back() == '/' || p.back() == '\\')) p.pop_back();
    *out = {OutputKind::kPngSequence, p};
    return true;
  }
  const std::string ext = Extension(path);
  if (ext == ".png") return *out = {OutputKind::kPng, path}, true;
  if (ext == ".gif") return *out = {OutputKind::kGif, path}, true;
  if (ext == ".mp4") return *out = {OutputKind::kMp4, path}, true;
  return false;
}

// A CLI11 check that accepts what `ok` accepts and otherwise says `why`.
template <typename Ok>
CLI::Validator Accepting(const char* why, Ok ok) {
  return CLI::Validator([why, ok](std::string& t) { return ok(t) ? std::string() : "\"" + t + "\": " + why; }, "");
}

}  // namespace

// Halves round up: 0.5 s at 25 fps is 12.5, so 13 frames. A product that rounds to 0 still gives
// one frame.
int RenderOptions::FrameCount() const { return std::max(1, static_cast<int>(std::lround(duration * fps))); }

int ParseRenderOptions(const Args& args, RenderOptions* o, std::string* text) {
  auto command = harness::MakeCommandLine(
      "Renders frames of the effect into PNG, GIF, MP4 or a PNG sequence, with host\n"
      "time advancing at a fixed rate.",
      "qsharness render");
  CLI::App& app = *command;
  harness::AddHostOptions(app, &o->host);
  harness::CheckRange(app.add_option("--fps", o->fps, "frame rate of host time (default 30)")->type_name("N"), 0,
                      1000, false, true);
  harness::CheckRange(app.add_option("--duration", o->duration, "seconds to render (default 3)")->type_name("S"), 0,
                      3600, false);
  harness::CheckRange(app.add_option("--bpm", o->bpm, "host tempo (default 120)")->type_name("N"), 0, 1000, false,
                      true);
  app.add_option_function<std::vector<std::string>>(
         "--out",
         [o](const std::vector<std::string>& paths) {
           // The check below has already accepted each path by now, so the result is ignored.
           for (const auto& p : paths) ClassifyOutput(p, &o->outputs.emplace_back());
         },
         "FILE.png (last frame, with alpha), FILE.gif, FILE.mp4, or DIR/ for a PNG\n"
         "sequence (repeatable)")
      ->type_name("PATH")
      ->check(Accepting("use a .png, .gif or .mp4 file, or a folder ending with /", [](const std::string& t) {
        OutputRequest r;
        return !t.empty() && ClassifyOutput(t, &r);
      }));
  app.add_option("--contact-sheet", o->contactSheet, "a PNG grid of evenly spaced frames")
      ->type_name("FILE")
      ->check(Accepting("the contact sheet is a .png file",
                        [](const std::string& t) { return Extension(t) == ".png"; }));
  app.add_option_function<std::string>(
         "--background", [o](const std::string& t) { ParseBackground(t, o); },
         "under GIF, MP4 and contact sheet: checker (default), black, white or RRGGBB")
      ->type_name("B")
      ->check(Accepting("use checker, black, white or RRGGBB", [](const std::string& t) {
        RenderOptions scratch;
        return ParseBackground(t, &scratch);
      }));

  const int code = harness::ParseCommandLine(app, args, text);
  if (code >= 0) return code;
  // Tested after the parse because either option alone is enough, so neither can be marked as
  // required.
  if (o->outputs.empty() && o->contactSheet.empty())
    return *text = "nothing to write: give --out and/or --contact-sheet", kExitUsage;
  if (!harness::FinishHostOptions(app, &o->host, text)) return kExitUsage;
  return -1;
}

}  // namespace qstool
