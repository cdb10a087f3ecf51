/*
 * Lets callers set and read a plug-in's parameters by name. Creating an instance queries the
 * plug-in once for its parameters and keeps the answers in a table; later calls look names up
 * there and pass the index on to the plug-in. Values given as text are checked against the
 * parameter's type, elements and range before they are sent, while values given as floats go
 * straight through. Failures come back as false, null or an empty optional, with a reason in
 * whyNot where the call takes one.
 */
#include "hosting/PluginInstance.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace harness {

namespace {

// Compares byte by byte. The casts matter because tolower is undefined for negative values, which
// a plain char can hold outside ASCII.
bool EqualIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

// A whole-text number; no trailing characters, no empty text.
bool ParseNumber(const std::string& text, double* out) {
  // strtod skips leading white space by itself, so " 1" would pass without this test.
  if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return false;
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(text.c_str(), &end);
  // For "1.5x" the end pointer stops at the x, short of the text's end, and the text is refused.
  // ERANGE catches numbers too large or too small for a double.
  if (end != text.c_str() + text.size() || errno == ERANGE) return false;
  *out = v;
  return true;
}

// Gives a list such as 0 "Low", 1 "High" for error messages, showing both forms ParseParamValue
// accepts.
std::string ElementList(const ParamInfo& p) {
  std::string out;
  for (std::size_t i = 0; i < p.elements.size(); ++i) {
    if (i) out += ", ";
    out += std::to_string(i) + " \"" + p.elements[i].name + "\"";
  }
  return out;
}

// %g keeps messages short: 0.5 prints as 0.5, where std::to_string would give 0.500000.
std::string Shown(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
  return buf;
}

}  // namespace

// Builds one entry per parameter in index order. An answer the plug-in does not give is replaced
// by a default (standard type, 0 as the default value, visible, empty texts), so a sparse plug-in
// still gets a full table. Without an instance the display names stay empty.
ParameterTable ParameterTable::Describe(const PluginLoader& plugin, FFInstanceID instance) {
  ParameterTable table;
  const FFUInt32 count = plugin.ParameterCount();
  for (FFUInt32 i = 0; i < count; ++i) {
    ParamInfo p;
    p.index = i;
    if (const char* name = plugin.ParameterName(i)) p.name = name;
    p.type = plugin.ParameterType(i).value_or(fftype::kStandard);
    if (p.IsText()) {
      if (const char* text = plugin.ParameterDefaultText(i)) p.defaultText = text;
    } else {
      p.defaultValue = plugin.ParameterDefault(i).value_or(0.0f);
    }
    p.range = plugin.ParameterRange(i);
    if (p.IsOption()) {
      const FFUInt32 n = plugin.ElementCount(i, instance).value_or(0);
      for (FFUInt32 e = 0; e < n; ++e) {
        ParamElement el;
        if (const char* en = plugin.ElementName(i, e, instance)) el.name = en;
        // An element without a value of its own takes its position, so the third one gets 2.
        el.value = plugin.ElementValue(i, e, instance).value_or(static_cast<float>(e));
        p.elements.push_back(el);
      }
    }
    p.visible = plugin.Visible(i, instance).value_or(true);
    p.group = plugin.ParameterGroup(i).value_or("");
    if (instance) p.displayName = plugin.ParameterDisplayName(instance, i).value_or("");
    table.params_.push_back(std::move(p));
  }
  return table;
}

// Searches all real names before any display name, so a display name cannot hide another
// parameter's real name. Among duplicates the first wins. The pointer refers into the table and is
// valid only as long as the table is.
const ParamInfo* ParameterTable::Find(const std::string& name) const {
  for (const auto& p : params_)
    if (p.name == name) return &p;
  for (const auto& p : params_)
    if (!p.displayName.empty() && p.displayName == name) return &p;
  return nullptr;
}

const ParamInfo* ParameterTable::Find(const std::string& name, std::string* whyNot) const {
  const ParamInfo* p = Find(name);
  if (!p && whyNot) *whyNot = "unknown parameter \"" + name + "\"; known: " + NameList();
  return p;
}

std::string ParameterTable::NameList() const {
  std::string out;
  for (const auto& p : params_) {
    if (!out.empty()) out += ", ";
    // The display name is added in brackets only when it exists and differs from the name.
    out += p.displayName.empty() || p.displayName == p.name ? p.name : p.name + " (" + p.displayName + ")";
  }
  return out;
}

// Writes *value only on success, so a caller's earlier value survives a refused text. What counts
// as valid depends on the parameter's type, with plain numbers as the last case.
bool ParseParamValue(const ParamInfo& param, const std::string& text, float* value, std::string* whyNot) {
  auto fail = [&](const std::string& why) {
    if (whyNot) *whyNot = why;
    return false;
  };
  const std::string what = param.name + "=" + text;
  if (param.IsText()) return fail(what + ": text parameters take no number");

  if (param.IsOption()) {
    // Exact matches get the first pass and case-blind ones the second. With elements "a" and "A",
    // the text "A" picks index 1, where a single case-blind pass would stop at 0.
    for (int pass = 0; pass < 2; ++pass) {
      for (std::size_t i = 0; i < param.elements.size(); ++i) {
        const std::string& en = param.elements[i].name;
        if (pass == 0 ? en == text : EqualIgnoringCase(en, text)) {
          *value = static_cast<float>(i);
          return true;
        }
      }
    }
    // Numbers come after names, so an element called "2" wins over index 2. With three elements,
    // "2" is accepted as an index while "3", "-1" and "1.5" are refused.
    double index = 0.0;
    if (ParseNumber(text, &index) && index == std::floor(index) && index >= 0.0 &&
        index < static_cast<double>(param.elements.size())) {
      *value = static_cast<float>(index);
      return true;
    }
    return fail(what + ": not one of " + ElementList(param));
  }

  if (param.type == fftype::kBoolean || param.type == fftype::kEvent) {
    static const char* const kOn[] = {"1", "on", "true", "yes"};
    static const char* const kOff[] = {"0", "off", "false", "no"};
    for (const char* t : kOn)
      if (EqualIgnoringCase(text, t)) return *value = 1.0f, true;
    for (const char* t : kOff)
      if (EqualIgnoringCase(text, t)) return *value = 0.0f, true;
    return fail(what + ": expected on or off");
  }

  double v = 0.0;
  // strtod also accepts "inf" and "nan", which the finite test turns away.
  if (!ParseNumber(text, &v) || !std::isfinite(v)) return fail(what + ": not a number");
  const float f = static_cast<float>(v);
  // Limits apply only when min is below max; a range such as 0 to 0 sets none. Comparing as float
  // matters at the edges: against a minimum of 0.1f, the double 0.1 is slightly smaller and would
  // be refused.
  if (param.range.min < param.range.max && (f < param.range.min || f > param.range.max))
    return fail(what + ": outside " + Shown(param.range.min) + " to " + Shown(param.range.max));
  *value = f;
  return true;
}

// --- instance ------------------------------------------------------------------

std::unique_ptr<PluginInstance> PluginInstance::Create(const PluginLoader& plugin, FFUInt32 width,
                                                       FFUInt32 height, std::string* whyNot) {
  const FFGLViewportStruct viewport{0, 0, width, height};
  FFInstanceID handle = plugin.Instantiate(viewport);
  if (!handle) {
    if (whyNot) *whyNot = "the plug-in refused to instantiate";
    return nullptr;
  }
  // From here the object owns the handle, and its destructor deinstantiates it on every way out.
  std::unique_ptr<PluginInstance> self(new PluginInstance(plugin, handle));
  self->params_ = ParameterTable::Describe(plugin, handle);
  return self;
}

PluginInstance::~PluginInstance() { plugin_.Deinstantiate(handle_); }

std::optional<FFUInt32> PluginInstance::IndexOf(const std::string& name) const {
  const ParamInfo* p = params_.Find(name);
  if (!p) return std::nullopt;
  return p->index;
}

// Does no range check of its own; the plug-in's status decides whether the value was taken.
bool PluginInstance::Set(const std::string& name, float value, std::string* whyNot) {
  const ParamInfo* p = params_.Find(name, whyNot);
  if (!p) return false;
  if (plugin_.SetParameter(handle_, p->index, value) != kFFSuccess) {
    if (whyNot) *whyNot = "the plug-in rejected " + name + "=" + Shown(value);
    return false;
  }
  return true;
}

// Text parameters receive the string as it stands. For the others the text is parsed first, so a
// bad value never reaches the plug-in.
bool PluginInstance::Set(const std::string& name, const std::string& valueText, std::string* whyNot) {
  const ParamInfo* p = params_.Find(name, whyNot);
  if (!p) return false;
  if (p->IsText()) {
    if (plugin_.SetParameterText(handle_, p->index, valueText.c_str()) != kFFSuccess) {
      if (whyNot) *whyNot = "the plug-in rejected " + name + "=" + valueText;
      return false;
    }
    return true;
  }
  float value = 0.0f;
  if (!ParseParamValue(*p, valueText, &value, whyNot)) return false;
  // Passes the real name, as the caller may have used the display name. The float argument selects
  // the other overload.
  return Set(p->name, value, whyNot);
}

// An unknown name gives an empty optional without asking the plug-in.
std::optional<float> PluginInstance::Get(const std::string& name) const {
  const ParamInfo* p = params_.Find(name);
  if (!p) return std::nullopt;
  return plugin_.GetParameter(handle_, p->index);
}

}  // namespace harness
