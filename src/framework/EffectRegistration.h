#pragma once
// How an effect folder becomes a plug-in: one object of this type, defined at
// namespace scope in the folder, registers the effect's identity as hosts list
// it, makes every instance (the prototype included) an `Effect` and gives the
// framework the frame pipeline its instances run. A library holds exactly one.

#include <new>

#include "framework/FXPipeline.h"
#include "host/FFGLPlugin.h"
#include "host/PluginRegistration.h"

template <class Effect>
class EffectRegistration {
 public:
  // The id is four characters; the name at most sixteen.
  EffectRegistration(const char* uniqueId, const char* name, FFUInt32 versionMajor,
                     FFUInt32 versionMinor, FXPipelineFactory pipeline,
                     const char* description = "", const char* about = "")
      : registration_(&Create, uniqueId, name, kApiMajor, kApiMinor, versionMajor, versionMinor,
                      kEffectType, description, about) {
    SetFXPipelineFactory(pipeline);
  }

 private:
  // Every effect of the framework is an FFGL 2.1 effect (type 0).
  static constexpr FFUInt32 kApiMajor = 2;
  static constexpr FFUInt32 kApiMinor = 1;
  static constexpr FFUInt32 kEffectType = 0;

  static FFResult Create(CFFGLPlugin** out) {
    if (!out) return kFFFail;
    *out = new (std::nothrow) Effect();
    return *out ? kFFSuccess : kFFFail;
  }

  PluginRegistration registration_;
};
