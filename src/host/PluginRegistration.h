/*
 * Defines the object that serves both as the host's view of the plug-in and as the plug-in's own
 * record of how to create instances. Hosts read the leading blocks by byte offset, so the
 * compile-time checks below pin each field's place, and anything private has to come after them.
 * The constructor fills the object and makes it the one CurrentRegistration() returns.
 */
#pragma once
// The plug-in's registration: the info and extended info blocks hosts read
// directly (72 bytes, fixed layout), followed by the plug-in's own data.

#include <cstddef>

#include "ffgl/FFGLTypes.h"

class CFFGLPlugin;

using InstanceFactoryFn = FFResult (*)(CFFGLPlugin** out);
using RegistrationCallbackFn = FFResult (*)();

struct PluginRegistration {
  PluginRegistration(InstanceFactoryFn factory, const char* uniqueId, const char* name,
                     FFUInt32 apiMajor, FFUInt32 apiMinor, FFUInt32 pluginMajor,
                     FFUInt32 pluginMinor, FFUInt32 type, const char* description,
                     const char* about, RegistrationCallbackFn initialise = nullptr,
                     RegistrationCallbackFn deinitialise = nullptr);
  // The extended block points into this object's own text arrays, so a copy would still point at
  // the original's texts.
  PluginRegistration(const PluginRegistration&) = delete;
  PluginRegistration& operator=(const PluginRegistration&) = delete;

  PluginInfoStruct info;              // answer of code 0
  PluginExtendedInfoStruct extended;  // answer of code 13
  // Holds up to 255 characters and a NUL; extended.Description points here, so the object must
  // outlive any use of that pointer.
  char descriptionText[256];
  char aboutText[256];
  InstanceFactoryFn factory;
  // Either callback is null unless the constructor is given one, so test it before calling.
  RegistrationCallbackFn initialise;
  RegistrationCallbackFn deinitialise;
};

static_assert(offsetof(PluginRegistration, info) == 0, "info block at byte 0");
static_assert(offsetof(PluginRegistration, info.APIMajorVersion) == 0 &&
                  offsetof(PluginRegistration, info.APIMinorVersion) == 4 &&
                  offsetof(PluginRegistration, info.PluginUniqueID) == 8 &&
                  offsetof(PluginRegistration, info.PluginName) == 12 &&
                  offsetof(PluginRegistration, info.PluginType) == 28,
              "info block layout");
// These offsets need 8-byte pointers: Description at 40 puts About at 48, and the 4-byte size at
// 56 is followed by 4 bytes of padding before the pointer at 64. A build with 4-byte pointers
// stops here.
static_assert(offsetof(PluginRegistration, extended) == 32 &&
                  offsetof(PluginRegistration, extended.PluginMajorVersion) == 32 &&
                  offsetof(PluginRegistration, extended.PluginMinorVersion) == 36 &&
                  offsetof(PluginRegistration, extended.Description) == 40 &&
                  offsetof(PluginRegistration, extended.About) == 48 &&
                  offsetof(PluginRegistration, extended.FreeFrameExtendedDataSize) == 56 &&
                  offsetof(PluginRegistration, extended.FreeFrameExtendedDataBlock) == 64 &&
                  offsetof(PluginRegistration, descriptionText) == 72,
              "extended info block layout");

// Set as the last step of the registration's construction; null before.
PluginRegistration* CurrentRegistration();
