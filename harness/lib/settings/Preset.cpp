/*
 * Turns preset text into a Preset and back, and moves parameter values between a plug-in instance
 * and the settings a preset holds. Reading runs from ReadPreset to ParsePreset, whose line
 * callback tracks the current section and hands [input] lines to ReadInputLine, while parameter
 * lines are kept in order with their origin. Parameter names and values are not checked against a
 * plug-in until ApplySettings gives them to an instance. In the other direction CurrentSettings
 * collects values as text through ValueText, and WritePreset saves what FormatPreset lays out.
 */
#include "settings/Preset.h"

#include <cctype>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "settings/TextLines.h"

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
    // The comma operator stores the reason and then yields false, so why must not be null here.
    if (value != "alpha" && value != "luma") return *why = "key = " + value + ": the key is alpha or luma", false;
    p->lumaKey = value == "luma";
    return true;
  }
  if (key == "size") {
    Size s;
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

// The names a host matches as one: registered names write a space as '_',
// and case does not count.
std::string SameName(const std::string& name) {
  // A form for comparing, not for display: "Loop_Time" and "loop time" both become "loop time".
  // The cast matters because tolower is undefined for negative char values.
  std::string out;
  for (char c : name) out += c == '_' ? ' ' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

bool ParsePreset(const std::string& text, const std::string& origin, Preset* preset, std::string* whyNot) {
  // Gathered in a local, so the caller's preset stays untouched when a line is refused.
  Preset p;
  Section section = Section::kNone;
  // Where each setting was first given: a second value would silently win.
  std::map<std::pair<Section, std::string>, int> seen;
  const bool read = ReadTextLines(text, origin, whyNot, [&](const TextLine& l) -> std::string {
    const std::string& line = l.text;
    if (line.front() == '[') {
      if (line == "[input]") section = Section::kInput;
      else if (line == "[parameters]") section = Section::kParameters;
      else return "unknown section " + line + " ([input] and [parameters] are)";
      return "";
    }
    // Splits at the first '=', so a value may contain one itself: "A = b=c" gives "A" and "b=c".
    const auto eq = line.find('=');
    const std::string key = eq == std::string::npos ? "" : Trim(line.substr(0, eq));
    const std::string value = eq == std::string::npos ? "" : Trim(line.substr(eq + 1));
    if (key.empty() || value.empty()) return "\"" + line + "\": expected Name = Value";
    std::string why;
    if (section != Section::kNone) {
      // emplace leaves an existing entry alone, so first->second is still the line that set it
      // first. The section is part of the key, which lets an input setting and a parameter share a
      // name.
      const auto [first, added] = seen.emplace(std::pair{section, SameName(key)}, l.number);
      if (!added) return "\"" + key + "\" is set again (first on line " + std::to_string(first->second) + ")";
    }
    switch (section) {
      case Section::kNone: return "\"" + line + "\" comes before any [input] or [parameters] section";
      case Section::kInput:
        if (!ReadInputLine(key, value, &p, &why)) return why;
        break;
      case Section::kParameters: p.parameters.push_back({key, value, l.where}); break;
    }
    return "";
  });
  if (!read) return false;
  *preset = std::move(p);
  return true;
}

bool ReadPreset(const std::string& path, Preset* preset, std::string* whyNot) {
  std::string text;
  return harness::ReadTextFile("--preset", path, &text, whyNot) &&
         ParsePreset(text, path, preset, whyNot);
}

std::string FormatPreset(const Preset& p, const std::string& title) {
  std::ostringstream out;
  out << "# " << title << "\n";
  if (p.input || p.lumaKey || p.size || p.fit) {
    out << "\n[input]\n";
    if (p.input) out << "source = " << *p.input << "\n";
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
  // Closing flushes the buffered text, so the test below also catches a write that fails late, as
  // on a full disk.
  file.close();
  if (!file) {
    if (whyNot) *whyNot = "cannot write " + path;
    return false;
  }
  return true;
}

std::string ValueText(const ParamInfo& param, float value) {
  if (param.IsOption()) {
    // An option's value is the index of its element: 2.0 gives the third element's name, and an
    // index past the end is written as a number.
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
    if (p.IsText() || p.type == fftype::kEvent) continue;
    const auto value = instance.Get(p.name);
    if (!value) continue;
    const std::string& name = p.displayName.empty() ? p.name : p.displayName;
    settings.push_back({name, ValueText(p, *value), ""});
  }
  return settings;
}

std::string ValueInRange(float value, float lo, float hi) {
  const double span = std::fabs(static_cast<double>(hi) - lo);
  // A hundredth of the span sets the decimals: 0 to 1 gives 0.01, so 2; 1 to 30 gives 0.29, whose
  // negated logarithm of about 0.54 rounds up to 1. Subtracting 1e-9 keeps a logarithm that lands
  // a hair above a whole number from adding a decimal. A zero span has no usable logarithm and
  // takes 3.
  const int decimals = span > 0 ? std::clamp(static_cast<int>(std::ceil(-std::log10(span / 100.0) - 1e-9)), 0, 6) : 3;
  char text[48];
  std::snprintf(text, sizeof text, "%.*f", decimals, static_cast<double>(value));
  // "-0.0" reads as a different value from the "0.0" it is.
  if (std::strtod(text, nullptr) == 0.0 && text[0] == '-') return text + 1;
  return text;
}

bool ApplySettings(PluginInstance& instance, const std::vector<ParamSetting>& settings, std::string* whyNot) {
  std::string why;
  for (const ParamSetting& s : settings) {
    // Settings accepted before a refusal stay applied; nothing is rolled back.
    if (instance.Set(s.name, s.value, &why)) continue;
    // "--set Mix=5" already names the setting the reason starts with.
    const std::string said = s.name + "=" + s.value + ": ";
    if (s.origin == "--set " + s.name + "=" + s.value && why.rfind(said, 0) == 0) why.erase(0, said.size());
    if (whyNot) *whyNot = s.origin.empty() ? why : s.origin + ": " + why;
    return false;
  }
  return true;
}

}  // namespace harness
