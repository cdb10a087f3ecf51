#pragma once
// A plug-in loaded the way a host loads it: the library is opened, its two
// exports are resolved, and everything else goes through plugMain with the
// host records. One typed wrapper per function code; Call() reaches any code
// directly, including the ones a well-behaved host never sends.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ffgl/FFGLTypes.h"

namespace harness {

class DynamicLibrary;

struct ParamRange {
  float min = 0.0f;
  float max = 0.0f;
};

class PluginLoader {
 public:
  // Opens the library and resolves plugMain (required) and SetLogCallback
  // (optional). Null with a reason on failure.
  static std::unique_ptr<PluginLoader> Load(const std::string& path, std::string* whyNot = nullptr);
  // Sends deinitialise, then unloads the library. Every instance must have
  // been deinstantiated before.
  ~PluginLoader();
  PluginLoader(const PluginLoader&) = delete;
  PluginLoader& operator=(const PluginLoader&) = delete;

  const std::string& Path() const { return path_; }

  // --- raw access ------------------------------------------------------------
  FFResult Call(FFUInt32 code, FFMixed input, FFInstanceID instance = nullptr) const;
  FFResult CallWithValue(FFUInt32 code, FFUInt32 value, FFInstanceID instance = nullptr) const;
  FFResult CallWithPointer(FFUInt32 code, const void* record, FFInstanceID instance = nullptr) const;
  bool HasLogCallbackEntry() const { return setLogCallback_ != nullptr; }
  void SetLogCallback(LogCallbackFn callback) const;

  // --- description (no instance needed) --------------------------------------
  const PluginInfoStruct* Info() const;                  // code 0
  const PluginExtendedInfoStruct* ExtendedInfo() const;  // code 13
  FFResult Initialise() const;                           // code 34
  FFResult Deinitialise() const;                         // code 2
  FFResult Capability(FFUInt32 capability) const;        // code 10: raw answer
  FFUInt32 ParameterCount() const;                       // code 4 (0 on failure)
  const char* ParameterName(FFUInt32 index) const;       // code 5, null when invalid
  std::optional<float> ParameterDefault(FFUInt32 index) const;  // code 6, float kinds
  const char* ParameterDefaultText(FFUInt32 index) const;       // code 6, text and file kinds
  std::optional<FFUInt32> ParameterType(FFUInt32 index) const;  // code 15
  std::optional<FFUInt32> ParameterUsage(FFUInt32 index) const; // code 32
  // Code 41. The status is returned as well because an invalid index still
  // answers success with 0..1.
  ParamRange ParameterRange(FFUInt32 index, FFResult* status = nullptr) const;
  std::optional<std::string> ParameterGroup(FFUInt32 index, FFUInt32 bufferSize = 256) const;  // 50
  const char* OptionalInfoText() const;                  // code 33
  FFUInt32 FileExtensionCount(FFUInt32 index) const;     // code 43
  const char* FileExtension(FFUInt32 index, FFUInt32 extension) const;  // code 44, null when invalid
  FFUInt32 IntegerEntryCount(FFUInt32 index) const;      // code 47
  std::optional<FFUInt32> IntegerEntry(FFUInt32 index, FFUInt32 entry) const;  // code 48
  // Code 42: the record as the plug-in left it, and its status.
  FFResult Thumbnail(GetThumbnailStruct* record) const;

  // Element and visibility queries answer from the instance when one is
  // given, otherwise from the plug-in's own description.
  std::optional<FFUInt32> ElementCount(FFUInt32 index, FFInstanceID instance = nullptr) const;  // 31
  const char* ElementName(FFUInt32 index, FFUInt32 element, FFInstanceID instance = nullptr) const;  // 35
  std::optional<float> ElementValue(FFUInt32 index, FFUInt32 element, FFInstanceID instance = nullptr) const;  // 36
  std::optional<bool> Visible(FFUInt32 index, FFInstanceID instance = nullptr) const;  // 45

  // --- instances -------------------------------------------------------------
  // Code 18 with the viewport record; null when the plug-in refuses.
  FFInstanceID Instantiate(const FFGLViewportStruct& viewport) const;
  FFResult Deinstantiate(FFInstanceID instance) const;  // code 19

  FFResult SetParameter(FFInstanceID instance, FFUInt32 index, float value) const;  // code 8
  FFResult SetParameterText(FFInstanceID instance, FFUInt32 index, const char* text) const;  // code 8
  float GetParameter(FFInstanceID instance, FFUInt32 index) const;  // code 9, float kinds
  FFResult GetParameterRaw(FFInstanceID instance, FFUInt32 index) const;  // code 9 as answered
  const char* ParameterDisplayText(FFInstanceID instance, FFUInt32 index) const;  // code 7, null on failure
  std::optional<std::string> ParameterDisplayName(FFInstanceID instance, FFUInt32 index,
                                                  FFUInt32 bufferSize = 256) const;  // code 51
  FFResult SetElementValue(FFInstanceID instance, FFUInt32 index, FFUInt32 element, float value) const;  // 37
  // Code 46: the pending events (at most maxEvents), or with maxEvents 0 just
  // their number in *pendingCount.
  std::vector<ParamEventStruct> TakeParameterEvents(FFInstanceID instance, FFUInt32 maxEvents,
                                                    FFUInt32* pendingCount = nullptr) const;

  FFResult SetTime(FFInstanceID instance, double seconds) const;           // code 20
  FFResult SetBeat(FFInstanceID instance, float bpm, float barPhase) const; // code 38
  FFResult SetHostInfo(FFInstanceID instance, const char* name, const char* version) const;  // 39
  FFResult SetSampleRate(FFInstanceID instance, FFUInt32 rate) const;     // code 40
  FFResult Resize(FFInstanceID instance, const FFGLViewportStruct& viewport) const;  // code 23
  FFResult Connect(FFInstanceID instance) const;                           // code 21
  FFResult Disconnect(FFInstanceID instance) const;                        // code 22
  FFResult InputStatus(FFInstanceID instance, FFUInt32 input) const;       // code 16
  FFResult EnableCapability(FFInstanceID instance, FFUInt32 capability) const;  // code 49
  FFResult ProcessFrame(FFInstanceID instance, const ProcessOpenGLStruct& frame) const;  // code 17
  // Code 17 as a host sends an effect its frame: one input, drawn into hostFbo.
  FFResult ProcessFrame(FFInstanceID instance, FFGLTextureStruct input, FFUInt32 hostFbo) const;

 private:
  PluginLoader() = default;
  std::string path_;
  std::unique_ptr<DynamicLibrary> library_;
  PlugMainFn plugMain_ = nullptr;
  SetLogCallbackFn setLogCallback_ = nullptr;
};

// The float a plug-in returned in the low half of a result word.
float ResultAsFloat(FFResult result);
// The text a plug-in returned as a pointer; null for null and for the failure value.
const char* ResultAsText(FFResult result);

}  // namespace harness
