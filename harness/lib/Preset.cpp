/*
 * Reads and writes presets, and moves settings between a preset and a plug-in instance. ReadPreset
 * hands a file's text to ParsePreset, which keeps each parameter as text with its file and line.
 * ApplySettings gives those to the instance in order and uses the kept position when one is
 * refused. In the other direction, CurrentSettings reads the instance through ValueText, and
 * WritePreset saves what FormatPreset produces.
 */
#include "Preset.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "TextLines.h"

namespace harness {

namespace {

enum class Section { kNone, kInput, kParameters };

// One [input] line into the preset; false with the reason (no position).
bool ReadInputLine(const std::string& key, const std::string& value, Preset* p, std::string* why) {
  if (key == "source") {
    p->input = value;
    return true;
  }
  if (key == "key") {
    // The comma operator sets the reason and then returns false. Here why must not be null, unlike
    // whyNot in the public functions.
    if (value != "alpha" && value != "luma") return *why = "key = " + value + ": the key is alpha or luma", false;
    p->lumaKey = value == "luma";
    return true;
  }
  if (key == "size") {
    Size s;
    // ParseSize has left its own reason in *why, and this puts the setting's name in front of it.
    if (!ParseSize(value, &s, why)) return *why = "size = " + *why, false;
    p->size = s;
    return true;
  }
  if (key == "fit") {
    Fit f;
    if (!ParseFit(value, &f, why)) return *why = "fit = " + *why, false;
    p->fit = f;
    return true;
  }
  *why = "unknown input setting \"" + key + "\" (source, key, size and fit are)";
  return false;
}

}  // namespace

bool ParsePreset(const std::string& text, const std::string& origin, Preset* preset, std::string* whyNot) {
  // Filled locally and moved out at the end, so a failed parse leaves *preset untouched.
  Preset p;
  Section section = Section::kNone;
  std::istringstream in(text);
  std::string raw;
  int number = 0;
  while (std::getline(in, raw)) {
    ++number;
    const std::string where = origin + ":" + std::to_string(number);
    auto fail = [&](const std::string& why) {
      if (whyNot) *whyNot = where + ": " + why;
      return false;
    };
    // A '#' starts a comment anywhere in the line, so neither names nor values can contain one.
    // Without a '#', find gives npos and substr takes the whole line.
    const std::string line = Trim(raw.substr(0, raw.find('#')));
    if (line.empty()) continue;
    // Sections may come in any order and may recur; a later [input] setting replaces an earlier
    // one, while repeated parameters are all kept.
    if (line.front() == '[') {
      if (line == "[input]") section = Section::kInput;
      else if (line == "[parameters]") section = Section::kParameters;
      else return fail("unknown section " + line + " ([input] and [parameters] are)");
      continue;
    }
    const auto eq = line.find('=');
    const std::string key = eq == std::string::npos ? "" : Trim(line.substr(0, eq));
    const std::string value = eq == std::string::npos ? "" : Trim(line.substr(eq + 1));
    if (key.empty() || value.empty()) return fail("\"" + line + "\": expected Name = Value");
    std::string why;
    switch (section) {
      case Section::kNone: return fail("\"" + line + "\" comes before any [input] or [parameters] section");
      case Section::kInput:
        if (!ReadInputLine(key, value, &p, &why)) return fail(why);
        break;
      // The position is stored because a wrong name or value only shows up later, when the setting
      // is applied.
      case Section::kParameters: p.parameters.push_back({key, value, where}); break;
    }
  }
  *preset = std::move(p);
  return true;
}

bool ReadPreset(const std::string& path, Preset* preset, std::string* whyNot) {
  std::string text;
  return harness::ReadTextFile("--preset", path, &text, whyNot) &&
         ParsePreset(text, path, preset, whyNot);
}

// The title must be a single line, since only its start gets a '#'.
std::string FormatPreset(const Preset& p, const std::string& title) {
  std::ostringstream out;
  out << "# " << title << "\n";
  if (p.input || p.lumaKey || p.size || p.fit) {
    out << "\n[input]\n";
    if (p.input) out << "source = " << *p.input << "\n";
    // lumaKey is an optional bool: the test asks whether a key was given, the dereference which
    // one.
    if (p.lumaKey) out << "key = " << (*p.lumaKey ? "luma" : "alpha") << "\n";
    if (p.size) out << "size = " << SizeText(*p.size) << "\n";
    if (p.fit) out << "fit = " << FitText(*p.fit) << "\n";
  }
  out << "\n[parameters]\n";
  for (const ParamSetting& s : p.parameters) out << s.name << " = " << s.value << "\n";
  return out.str();
}

bool WritePreset(const std::string& path, const Preset& preset, const std::string& title, std::string* whyNot) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << FormatPreset(preset, title);
  // Closing before the check flushes the buffered text, so a write that fails only then is
  // reported as well as a failed open.
  file.close();
  if (!file) {
    if (whyNot) *whyNot = "cannot write " + path;
    return false;
  }
  return true;
}

std::string ValueText(const ParamInfo& param, float value) {
  if (param.IsOption()) {
    // Rounds to the nearest index, so 1.9999 names element 2. An index outside the list is written
    // as a number.
    const auto i = static_cast<std::size_t>(std::lround(value));
    return i < param.elements.size() ? param.elements[i].name : std::to_string(i);
  }
  if (param.type == fftype::kBoolean || param.type == fftype::kEvent) return value >= 0.5f ? "on" : "off";
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

std::vector<ParamSetting> CurrentSettings(const PluginInstance& instance) {
  std::vector<ParamSetting> settings;
  for (const ParamInfo& p : instance.Parameters().All()) {
    // Text parameters and events are left out of the result.
    if (p.IsText() || p.type == fftype::kEvent) continue;
    const auto value = instance.Get(p.name);
    if (!value) continue;
    const std::string& name = p.displayName.empty() ? p.name : p.displayName;
    // The origin stays empty as no file is involved, and ApplySettings then gives the bare reason.
    settings.push_back({name, ValueText(p, *value), ""});
  }
  return settings;
}

// Stops at the first refusal; settings before it have already been applied and are not undone.
bool ApplySettings(PluginInstance& instance, const std::vector<ParamSetting>& settings, std::string* whyNot) {
  std::string why;
  for (const ParamSetting& s : settings) {
    if (instance.Set(s.name, s.value, &why)) continue;
    if (whyNot) *whyNot = s.origin.empty() ? why : s.origin + ": " + why;
    return false;
  }
  return true;
}

}  // namespace harness
