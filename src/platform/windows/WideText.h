#pragma once
// Text conversions between the UTF-8 the plug-in holds and the UTF-16 that
// Windows' wide functions take.
#include <string>

namespace platform::win {

// Strict UTF-8 first; bytes that are not valid UTF-8 are read in the
// system's ANSI code page instead, so a path that came from an ANSI source
// still names its file. Empty on failure.
std::wstring Utf8ToWide(const std::string& text);

// UTF-16 to UTF-8 (unpaired surrogates become U+FFFD).
std::string WideToUtf8(const std::wstring& text);

}  // namespace platform::win
