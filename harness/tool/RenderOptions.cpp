#include "RenderOptions.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace qstool {

namespace fs = std::filesystem;

namespace {

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string Extension(const std::string& path) { return Lower(fs::path(path).extension().string()); }

bool ParseDouble(const std::string& text, double* out) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size() || errno == ERANGE || !std::isfinite(v)) return false;
  *out = v;
  return true;
}

bool ParseSize(const std::string& text, int* w, int* h) {
  const auto x = text.find_first_of("xX");
  if (x == std::string::npos) return false;
  double a = 0, b = 0;
  if (!ParseDouble(text.substr(0, x), &a) || !ParseDouble(text.substr(x + 1), &b)) return false;
  if (a != std::floor(a) || b != std::floor(b) || a < 1 || b < 1 || a > 16384 || b > 16384) return false;
  *w = static_cast<int>(a);
  *h = static_cast<int>(b);
  return true;
}

bool ParseBackground(const std::string& text, RenderOptions* o) {
  const std::string t = Lower(text);
  if (t == "checker") return o->checkerBackground = true, true;
  o->checkerBackground = false;
  if (t == "black") return o->background = {0, 0, 0}, true;
  if (t == "white") return o->background = {255, 255, 255}, true;
  std::string hex = t[0] == '#' ? t.substr(1) : t;
  if (hex.size() != 6 || !std::all_of(hex.begin(), hex.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
    return false;
  const unsigned long v = std::strtoul(hex.c_str(), nullptr, 16);
  o->background = {static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
  return true;
}

bool IsImageExtension(const std::string& ext) {
  for (const char* e : {".png", ".jpg", ".jpeg", ".bmp", ".tga"})
    if (ext == e) return true;
  return false;
}

bool ClassifyOutput(const std::string& path, OutputRequest* out, std::string* whyNot) {
  std::error_code ec;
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
  *whyNot = "--out " + path + ": use a .png, .gif or .mp4 file, or a folder ending with /";
  return false;
}

}  // namespace

int RenderOptions::FrameCount() const { return std::max(1, static_cast<int>(std::lround(duration * fps))); }

bool ParseRenderOptions(const Args& args, RenderOptions* o, std::string* whyNot) {
  auto fail = [&](const std::string& why) {
    *whyNot = why;
    return false;
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& flag = args[i];
    auto value = [&](std::string* v) {
      if (i + 1 >= args.size()) return false;
      *v = args[++i];
      return true;
    };
    std::string v;
    if (flag.rfind("--", 0) != 0) return fail("unexpected argument \"" + flag + "\"");
    if (!value(&v)) return fail(flag + " needs a value");
    if (flag == "--plugin") {
      o->plugin = v;
    } else if (flag == "--input") {
      o->input = v;
      if (v == "subject") {
        o->inputKind = InputKind::kSubject;
      } else {
        o->inputKind = IsImageExtension(Extension(v)) ? InputKind::kImage : InputKind::kVideo;
      }
    } else if (flag == "--key") {
      if (Lower(v) != "luma") return fail("--key " + v + ": the only key is \"luma\"");
      o->lumaKey = true;
    } else if (flag == "--set") {
      const auto eq = v.find('=');
      if (eq == std::string::npos || eq == 0) return fail("--set " + v + ": expected Name=Value");
      o->settings.emplace_back(v.substr(0, eq), v.substr(eq + 1));
    } else if (flag == "--size") {
      if (!ParseSize(v, &o->width, &o->height)) return fail("--size " + v + ": expected WIDTHxHEIGHT, e.g. 1280x720");
    } else if (flag == "--fps") {
      if (!ParseDouble(v, &o->fps) || o->fps <= 0 || o->fps > 1000) return fail("--fps " + v + ": expected a frame rate above 0");
    } else if (flag == "--duration") {
      if (!ParseDouble(v, &o->duration) || o->duration < 0 || o->duration > 3600)
        return fail("--duration " + v + ": expected seconds (0 to 3600)");
    } else if (flag == "--bpm") {
      if (!ParseDouble(v, &o->bpm) || o->bpm <= 0) return fail("--bpm " + v + ": expected a tempo above 0");
    } else if (flag == "--out") {
      OutputRequest out;
      if (!ClassifyOutput(v, &out, whyNot)) return false;
      o->outputs.push_back(out);
    } else if (flag == "--contact-sheet") {
      if (Extension(v) != ".png") return fail("--contact-sheet " + v + ": the contact sheet is a .png file");
      o->contactSheet = v;
    } else if (flag == "--background") {
      if (!ParseBackground(v, o)) return fail("--background " + v + ": use checker, black, white or RRGGBB");
    } else {
      return fail("unknown option " + flag);
    }
  }
  if (o->outputs.empty() && o->contactSheet.empty()) return fail("nothing to write: give --out and/or --contact-sheet");
  std::error_code ec;
  if (o->inputKind != InputKind::kSubject && !fs::is_regular_file(o->input, ec))
    return fail("input file not found: " + o->input);
  return true;
}

}  // namespace qstool
