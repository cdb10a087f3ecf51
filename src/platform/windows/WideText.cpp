// UTF-8 <-> UTF-16 for the wide Windows functions.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "platform/windows/WideText.h"

namespace platform::win {

namespace {
// The first call only measures, in UTF-16 units, and the second has to fill exactly that many. The
// byte length is passed instead of -1, so no terminator is counted or ends up inside the string.
std::wstring Decode(UINT codePage, DWORD flags, const std::string& text) {
  const int inLen = static_cast<int>(text.size());
  const int n = MultiByteToWideChar(codePage, flags, text.data(), inLen, nullptr, 0);
  if (n <= 0) return {};
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  if (MultiByteToWideChar(codePage, flags, text.data(), inLen, out.data(), n) != n) return {};
  return out;
}
}  // namespace

std::wstring Utf8ToWide(const std::string& text) {
  if (text.empty()) return {};
  std::wstring wide = Decode(CP_UTF8, MB_ERR_INVALID_CHARS, text);
  // The text is not empty here, so an empty result means the strict pass failed.
  if (wide.empty()) wide = Decode(CP_ACP, 0, text);
  return wide;
}

std::string WideToUtf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int inLen = static_cast<int>(text.size());
  // For CP_UTF8 the last two arguments must be null, or the call fails.
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), inLen, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return {};
  std::string out(static_cast<std::size_t>(n), '\0');
  if (WideCharToMultiByte(CP_UTF8, 0, text.data(), inLen, out.data(), n, nullptr, nullptr) != n)
    return {};
  return out;
}

}  // namespace platform::win
