#include "diagnostics/PluginName.h"

#include "host/PluginRegistration.h"

namespace diagnostics::detail {

void CopyPluginName(char (&out)[kPluginNameChars + 1]) {
  out[0] = '\0';
  const PluginRegistration* registration = CurrentRegistration();
  if (!registration) return;
  // The field is NUL-padded but need not be terminated when the name fills it.
  int n = 0;
  for (; n < kPluginNameChars && registration->info.PluginName[n] != '\0'; ++n)
    out[n] = static_cast<char>(registration->info.PluginName[n]);
  out[n] = '\0';
}

}  // namespace diagnostics::detail
