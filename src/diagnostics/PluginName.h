#pragma once
// The plug-in's name as its registration's info block holds it.

namespace diagnostics::detail {

constexpr int kPluginNameChars = 16;  // the info block's fixed name field

// Copies the registered name (at most 16 characters, NUL-terminated) into
// out; empty when there is no registration.
void CopyPluginName(char (&out)[kPluginNameChars + 1]);

}  // namespace diagnostics::detail
