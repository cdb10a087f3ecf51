/*
 * Gives an instance its default behaviour: host state such as time, beat and viewport is simply
 * stored, while setting parameters and drawing report failure. An effect therefore overrides the
 * parameter and frame methods it supports. Display text is built on the virtual ParamFloat, so
 * overriding that one is enough to show numeric values.
 */
#include "host/FFGLPlugin.h"

#include <cstdio>
#include <cstring>

CFFGLPlugin::CFFGLPlugin(bool supportTopLeftTextureOrientation)
    : topLeftSupported_(supportTopLeftTextureOrientation) {}

CFFGLPlugin::~CFFGLPlugin() = default;

FFResult CFFGLPlugin::GLSetup(const FFGLViewportStruct& viewport) {
  viewport_ = viewport;
  return kFFSuccess;
}

FFResult CFFGLPlugin::GLTeardown() { return kFFSuccess; }

FFMixed CFFGLPlugin::FormatDisplayValue(float value) {
  // One buffer for every instance: the host copies the text before its next
  // request, so the pointer only has to live until then.
  static char buffer[16];
  std::memset(buffer, 0, sizeof buffer);
  // The text is cut at 15 characters and always terminated: -12345678 would need 16 and shows as
  // -12345678.00000.
  std::snprintf(buffer, sizeof buffer, "%f", static_cast<double>(value));
  return MixedPointer(buffer);
}

FFMixed CFFGLPlugin::ParamDisplayText(FFUInt32 index) {
  const ParamDescriptor* d = Descriptor(index);
  if (!d || d->type == static_cast<std::int32_t>(fftype::kText) ||
      d->type == static_cast<std::int32_t>(fftype::kFile)) {
    return MixedWord(kFFFail);
  }
  return FormatDisplayValue(ParamFloat(index));
}

FFResult CFFGLPlugin::SetParamFloat(FFUInt32, float) { return kFFFail; }
FFResult CFFGLPlugin::SetParamText(FFUInt32, const char*) { return kFFFail; }
float CFFGLPlugin::ParamFloat(FFUInt32) { return 0.0f; }
FFMixed CFFGLPlugin::ParamTextValue(FFUInt32) { return MixedWord(kFFFail); }
FFResult CFFGLPlugin::ProcessFrame(const ProcessOpenGLStruct&) { return kFFFail; }

FFResult CFFGLPlugin::SetHostTime(double seconds) {
  hostTime_ = seconds;
  return kFFSuccess;
}

void CFFGLPlugin::SetBeat(float bpm, float barPhase) {
  bpm_ = bpm;
  barPhase_ = barPhase;
}

void CFFGLPlugin::SetHostIdentity(const char* name, const char* version) {
  // A std::string must not be assigned a null pointer, so a missing name or version becomes an
  // empty one.
  hostName_ = name ? name : "";
  hostVersion_ = version ? version : "";
}

void CFFGLPlugin::SetAudioRate(FFUInt32 rate) { audioRate_ = rate; }
void CFFGLPlugin::PrepareParamEvents() {}

FFResult CFFGLPlugin::InputStatus(FFUInt32 index) {
  // The sign is tested before the cast, as a negative maximum would turn into a huge unsigned one.
  // With a maximum of 1, index 0 answers 1 and index 1 fails.
  return maxInputs_ > 0 && index < static_cast<FFUInt32>(maxInputs_) ? 1 : kFFFail;
}

const char* CFFGLPlugin::OptionalInfoText() { return nullptr; }
FFResult CFFGLPlugin::OnConnect() { return kFFSuccess; }
FFResult CFFGLPlugin::OnDisconnect() { return kFFSuccess; }

FFResult CFFGLPlugin::OnResize(const FFGLViewportStruct& viewport) {
  viewport_ = viewport;
  return kFFSuccess;
}
