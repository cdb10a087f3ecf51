#pragma once
// Base of every instance: the operations plugMain forwards to, with their
// default behaviour, and the per-instance host state (time, beat, viewport).

#include <string>

#include "host/FFGLPluginManager.h"
#include "ffgl/FFGLTypes.h"

class CFFGLPlugin : public CFFGLPluginManager {
 public:
  explicit CFFGLPlugin(bool supportTopLeftTextureOrientation = false);
  ~CFFGLPlugin() override;

  // --- the instance interface, in the order hosts reach it ---
  virtual FFResult GLSetup(const FFGLViewportStruct& viewport);
  virtual FFResult GLTeardown();
  // A pointer to the formatted value, or kFFFail in the word.
  virtual FFMixed ParamDisplayText(FFUInt32 index);
  virtual FFResult SetParamFloat(FFUInt32 index, float value);
  virtual FFResult SetParamText(FFUInt32 index, const char* text);
  virtual float ParamFloat(FFUInt32 index);
  // A pointer to the text, or kFFFail in the word.
  virtual FFMixed ParamTextValue(FFUInt32 index);
  virtual FFResult ProcessFrame(const ProcessOpenGLStruct& frame);
  virtual FFResult SetHostTime(double seconds);
  virtual void SetBeat(float bpm, float barPhase);
  virtual void SetHostIdentity(const char* name, const char* version);
  virtual void SetAudioRate(FFUInt32 rate);
  virtual void PrepareParamEvents();
  virtual FFResult InputStatus(FFUInt32 index);
  virtual const char* OptionalInfoText();
  virtual FFResult OnConnect();
  virtual FFResult OnDisconnect();
  virtual FFResult OnResize(const FFGLViewportStruct& viewport);

  // --- host state ---
  FFInt32 MinInputs() const { return minInputs_; }
  FFInt32 MaxInputs() const { return maxInputs_; }
  bool IsTimeSupported() const { return timeSupported_; }
  bool IsTopLeftTextureOrientationSupported() const { return topLeftSupported_; }
  bool IsTopLeftTextureOrientationEnabled() const { return topLeftEnabled_; }
  bool IsConnected() const { return connected_; }
  void SetConnected(bool connected) { connected_ = connected; }
  const FFGLViewportStruct& Viewport() const { return viewport_; }
  float Bpm() const { return bpm_; }
  float BarPhase() const { return barPhase_; }
  double HostTime() const { return hostTime_; }
  const std::string& HostName() const { return hostName_; }
  const std::string& HostVersion() const { return hostVersion_; }
  FFUInt32 AudioRate() const { return audioRate_; }

 protected:
  void SetMinInputs(FFInt32 n) { minInputs_ = n; }
  void SetMaxInputs(FFInt32 n) { maxInputs_ = n; }
  void StoreViewport(const FFGLViewportStruct& viewport) { viewport_ = viewport; }
  // Formats a value as printf "%f" into the 16-byte buffer all instances share.
  static FFMixed FormatDisplayValue(float value);

 private:
  FFInt32 minInputs_ = 1;
  FFInt32 maxInputs_ = 1;
  bool timeSupported_ = true;
  bool topLeftSupported_ = false;
  bool topLeftEnabled_ = false;
  bool connected_ = false;
  FFGLViewportStruct viewport_{0, 0, 0, 0};
  float bpm_ = 120.0f;
  float barPhase_ = 0.0f;
  std::string hostName_;
  std::string hostVersion_;
  double hostTime_ = 0.0;
  FFUInt32 audioRate_ = 0;
};

// Helpers for building entry-point words.
inline FFMixed MixedWord(std::uint64_t word) {
  FFMixed m;
  m.word = word;
  return m;
}
inline FFMixed MixedPointer(const void* p) {
  FFMixed m;
  m.word = 0;
  m.pointer = const_cast<void*>(p);
  return m;
}
inline FFMixed MixedUInt(FFUInt32 v) { return MixedWord(v); }
inline FFMixed MixedFloat(float f) {
  FFMixed m;
  m.word = 0;
  m.float32 = f;
  return m;
}
