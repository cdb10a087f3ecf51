// The platform layer on Windows: WGL context identity, the debugger channel,
// the system clocks, the wide (UTF-16) environment and file functions, and
// the documents folder the shell reports.
#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdio>
#include <ctime>
#include <optional>

#include "platform/Platform.h"
#include "platform/PlatformOs.h"
#include "platform/windows/WideText.h"

namespace platform {

namespace {

// The value of an environment variable as UTF-8; nullopt when the variable
// does not exist (an existing empty variable gives an empty string).
std::optional<std::string> ReadEnv(const char* name) {
  const std::wstring wname = win::Utf8ToWide(name);
  if (wname.empty()) return std::nullopt;
  SetLastError(ERROR_SUCCESS);
  DWORD n = GetEnvironmentVariableW(wname.c_str(), nullptr, 0);
  if (n == 0) {
    if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
    return std::string();
  }
  // The value may change between the two calls; retry with the new size.
  for (int attempt = 0; attempt < 4; ++attempt) {
    std::wstring value(n, L'\0');
    const DWORD got = GetEnvironmentVariableW(wname.c_str(), value.data(), n);
    if (got == 0) {
      return GetLastError() == ERROR_ENVVAR_NOT_FOUND ? std::nullopt
                                                      : std::optional<std::string>(std::string());
    }
    if (got < n) {
      value.resize(got);
      return win::WideToUtf8(value);
    }
    n = got;
  }
  return std::nullopt;
}

// 100-ns ticks between 1601-01-01 (FILETIME origin) and 1970-01-01.
constexpr std::int64_t kEpochOffsetTicks = 116444736000000000LL;

using SystemTimeFn = void(WINAPI*)(LPFILETIME);

// The precise clock exists from Windows 8 on; older systems get the
// coarse one.
SystemTimeFn SystemTimeFunction() {
  static const SystemTimeFn fn = [] {
    SystemTimeFn precise = nullptr;
    if (HMODULE k32 = GetModuleHandleW(L"kernel32.dll")) {
      precise = reinterpret_cast<SystemTimeFn>(
          reinterpret_cast<void*>(GetProcAddress(k32, "GetSystemTimePreciseAsFileTime")));
    }
    return precise ? precise : &GetSystemTimeAsFileTime;
  }();
  return fn;
}

// The documents folder as the shell reports it, UTF-8, without a trailing
// separator. shell32 is loaded by name so that the plug-in does not link
// it; the lookup happens once per process, whatever its outcome.
const std::optional<std::string>& ShellDocumentsFolder() {
  static const std::optional<std::string> folder = []() -> std::optional<std::string> {
    using GetFolderPathFn = HRESULT(WINAPI*)(HWND, int, HANDLE, DWORD, LPWSTR);
    constexpr int kPersonalFolder = 0x0005;  // CSIDL_PERSONAL
    constexpr DWORD kCurrentPath = 0;        // SHGFP_TYPE_CURRENT
    HMODULE shell = LoadLibraryW(L"shell32.dll");
    if (!shell) return std::nullopt;
    auto getFolderPath = reinterpret_cast<GetFolderPathFn>(
        reinterpret_cast<void*>(GetProcAddress(shell, "SHGetFolderPathW")));
    if (!getFolderPath) return std::nullopt;
    wchar_t path[MAX_PATH] = {};
    if (FAILED(getFolderPath(nullptr, kPersonalFolder, nullptr, kCurrentPath, path)))
      return std::nullopt;
    path[MAX_PATH - 1] = L'\0';
    std::string utf8 = win::WideToUtf8(path);
    if (utf8.empty()) return std::nullopt;
    return utf8;
  }();
  return folder;
}

}  // namespace

ContextId CurrentGLContext() { return reinterpret_cast<ContextId>(wglGetCurrentContext()); }

void DebuggerOutput(const char* text) {
  if (text) OutputDebugStringA(text);
}

std::int64_t RealTimeNanos() {
  FILETIME ft{};
  SystemTimeFunction()(&ft);
  const std::int64_t ticks =
      static_cast<std::int64_t>((static_cast<std::uint64_t>(ft.dwHighDateTime) << 32) |
                                ft.dwLowDateTime);
  return (ticks - kEpochOffsetTicks) * 100;
}

bool EnvPresent(const char* name) { return ReadEnv(name).has_value(); }

std::string EnvValue(const char* name) { return ReadEnv(name).value_or(std::string()); }

bool FileExists(const std::string& utf8Path) {
  const std::wstring wide = win::Utf8ToWide(utf8Path);
  if (wide.empty()) return false;
  struct _stat64 st{};
  return _wstat64(wide.c_str(), &st) == 0;
}

bool AppendToFile(const std::string& utf8Path, const std::string& bytes) {
  const std::wstring wide = win::Utf8ToWide(utf8Path);
  if (wide.empty()) return false;
  std::FILE* f = _wfopen(wide.c_str(), L"ab");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

std::string LocalTimeStamp() {
  const __time64_t t = _time64(nullptr);
  std::tm local{};
  if (_localtime64_s(&local, &t) != 0) return {};
  char buf[32] = {};
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &local);
  return buf;
}

namespace os {

double MonotonicSeconds() {
  static const LONGLONG frequency = [] {
    LARGE_INTEGER f{};
    QueryPerformanceFrequency(&f);
    return f.QuadPart > 0 ? f.QuadPart : 1;
  }();
  LARGE_INTEGER now{};
  QueryPerformanceCounter(&now);
  // Whole seconds and the remainder apart, so that a large counter keeps
  // its sub-microsecond part.
  const LONGLONG whole = now.QuadPart / frequency;
  const LONGLONG rest = now.QuadPart % frequency;
  return static_cast<double>(whole) + static_cast<double>(rest) / static_cast<double>(frequency);
}

std::vector<std::string> DiagnosticsCandidateFolders() {
  std::vector<std::string> out;
  if (const auto& documents = ShellDocumentsFolder()) out.push_back(*documents + "\\QorFX\\");
  for (const char* var : {"OneDrive", "USERPROFILE", "PUBLIC"}) {
    const std::string value = EnvValue(var);
    if (!value.empty()) out.push_back(value + "\\Documents\\QorFX\\");
  }
  return out;
}

}  // namespace os
}  // namespace platform
