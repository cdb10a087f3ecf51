#pragma once
// The parameter list as a host shows it, and one plug-in instance that is
// released when it goes out of scope. Parameters are addressed by the name a
// user sees: the registered name or the display name, and option values by
// element name or element index.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hosting/PluginLoader.h"

namespace harness {

struct ParamElement {
  std::string name;
  float value = 0.0f;
};

struct ParamInfo {
  FFUInt32 index = 0;
  std::string name;         // registered name
  std::string displayName;  // as the instance reports it (empty without an instance)
  FFUInt32 type = 0;
  float defaultValue = 0.0f;
  std::string defaultText;  // text and file kinds
  ParamRange range;
  std::vector<ParamElement> elements;
  bool visible = true;
  std::string group;

  bool IsOption() const { return type == fftype::kOption; }
  bool IsText() const { return type == fftype::kText || type == fftype::kFile; }
};

class ParameterTable {
 public:
  // Reads the whole description; display names and visibility come from the
  // instance when one is given.
  static ParameterTable Describe(const PluginLoader& plugin, FFInstanceID instance = nullptr);

  const std::vector<ParamInfo>& All() const { return params_; }
  std::size_t Size() const { return params_.size(); }
  // Registered name first, then display name; both exact.
  const ParamInfo* Find(const std::string& nameOrDisplayName) const;
  // The same, with a message naming the known parameters when there is none.
  const ParamInfo* Find(const std::string& nameOrDisplayName, std::string* whyNot) const;
  // "Mode, Progress, ..." for error messages.
  std::string NameList() const;

 private:
  std::vector<ParamInfo> params_;
};

// Turns a user's text into the float a host would send:
// options take an element name (exact, then ignoring case) or an element
// index; booleans take on/off/true/false/1/0; ranges take a number within
// the parameter's range.
bool ParseParamValue(const ParamInfo& param, const std::string& text, float* value,
                     std::string* whyNot);

class PluginInstance {
 public:
  // Instantiates with the viewport (0, 0, width, height) on the current GL
  // context. Null with a reason when the plug-in refuses.
  static std::unique_ptr<PluginInstance> Create(const PluginLoader& plugin, FFUInt32 width,
                                                FFUInt32 height, std::string* whyNot = nullptr);
  // Deinstantiates; the GL context it was created on must be current.
  ~PluginInstance();
  PluginInstance(const PluginInstance&) = delete;
  PluginInstance& operator=(const PluginInstance&) = delete;

  FFInstanceID Handle() const { return handle_; }
  const PluginLoader& Plugin() const { return plugin_; }
  const ParameterTable& Parameters() const { return params_; }

  // By registered or display name. Text values follow ParseParamValue.
  bool Set(const std::string& name, float value, std::string* whyNot = nullptr);
  bool Set(const std::string& name, const std::string& valueText, std::string* whyNot = nullptr);
  bool Set(const std::string& name, const char* valueText, std::string* whyNot = nullptr) {
    return Set(name, std::string(valueText), whyNot);
  }
  std::optional<float> Get(const std::string& name) const;
  std::optional<FFUInt32> IndexOf(const std::string& name) const;

 private:
  PluginInstance(const PluginLoader& plugin, FFInstanceID handle) : plugin_(plugin), handle_(handle) {}
  const PluginLoader& plugin_;
  FFInstanceID handle_;
  ParameterTable params_;
};

}  // namespace harness
