/*
 * Builds the one block that describes the plug-in to hosts and publishes its address through a
 * file-level pointer. The constructor zeroes the whole object, fills the fixed-width fields and
 * texts, and stores the pointer last, so CurrentRegistration() gives either null or a filled-in
 * block.
 */
#include "host/PluginRegistration.h"

#include <cstring>

namespace {
// Initialised with a constant, so it is null before any constructor runs and cannot overwrite what
// a static registration object stored.
PluginRegistration* g_registration = nullptr;

// Copies at most `width` characters, stopping after a NUL.
void CopyField(char* dst, const char* src, std::size_t width) {
  // A source that fills the width leaves no NUL: a 16-character name takes all of PluginName.
  for (std::size_t i = 0; i < width; ++i) {
    dst[i] = src[i];
    if (src[i] == '\0') break;
  }
}
}  // namespace

PluginRegistration::PluginRegistration(InstanceFactoryFn factoryFn, const char* uniqueId,
                                       const char* name, FFUInt32 apiMajor, FFUInt32 apiMinor,
                                       FFUInt32 pluginMajor, FFUInt32 pluginMinor, FFUInt32 type,
                                       const char* description, const char* about,
                                       RegistrationCallbackFn initialiseFn,
                                       RegistrationCallbackFn deinitialiseFn) {
  std::memset(static_cast<void*>(this), 0, sizeof *this);
  info.APIMajorVersion = apiMajor;
  info.APIMinorVersion = apiMinor;
  CopyField(info.PluginUniqueID, uniqueId, sizeof info.PluginUniqueID);
  CopyField(info.PluginName, name, sizeof info.PluginName);
  info.PluginType = type;
  extended.PluginMajorVersion = pluginMajor;
  extended.PluginMinorVersion = pluginMinor;
  // Stopping one byte short keeps the zero from the memset as terminator, so longer texts are cut
  // to 255 characters.
  std::strncpy(descriptionText, description, sizeof descriptionText - 1);
  std::strncpy(aboutText, about, sizeof aboutText - 1);
  extended.Description = descriptionText;
  extended.About = aboutText;
  extended.FreeFrameExtendedDataSize = 0;
  extended.FreeFrameExtendedDataBlock = nullptr;
  factory = factoryFn;
  initialise = initialiseFn;
  deinitialise = deinitialiseFn;
  g_registration = this;
}

PluginRegistration* CurrentRegistration() { return g_registration; }
