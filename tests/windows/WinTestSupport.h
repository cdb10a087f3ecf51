#pragma once
// Small Windows helpers for the tests that run under Wine: a scoped
// environment variable and a scratch folder with a non-ASCII name.

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace wintest {

// Sets (value) or removes (nullopt) a variable for the scope, then puts the
// previous state back.
class ScopedEnv {
 public:
  ScopedEnv(const wchar_t* name, std::optional<std::wstring> value) : name_(name) {
    SetLastError(ERROR_SUCCESS);
    wchar_t buf[32768];
    const DWORD n = GetEnvironmentVariableW(name, buf, 32768);
    if (n > 0 || GetLastError() != ERROR_ENVVAR_NOT_FOUND) old_ = std::wstring(buf, n);
    SetEnvironmentVariableW(name, value ? value->c_str() : nullptr);
  }
  ~ScopedEnv() { SetEnvironmentVariableW(name_.c_str(), old_ ? old_->c_str() : nullptr); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::wstring name_;
  std::optional<std::wstring> old_;
};

inline std::string Utf8(const std::wstring& w) {
  if (w.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0,
                                    nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), out.data(), n, nullptr,
                      nullptr);
  return out;
}

// A fresh, empty folder under the temporary folder, by default with a name
// that needs UTF-16 (accented letter, CJK character and a character outside
// the BMP); removed with its files at the end of the scope. Path() ends with
// a backslash.
class ScratchFolder {
 public:
  explicit ScratchFolder(const wchar_t* stem = L"qs caf\u00e9 \u6771 \U0001F600 ") {
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, temp);
    path_ = std::wstring(temp) + stem +
            std::to_wstring(GetCurrentProcessId()) + L"_" + std::to_wstring(counter_++) + L"\\";
    CreateDirectoryW(path_.c_str(), nullptr);
  }
  ~ScratchFolder() { RemoveTree(path_); }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::wstring& Path() const { return path_; }
  std::string Utf8Path() const { return Utf8(path_); }

  static void RemoveTree(const std::wstring& folder) {
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW((folder + L"*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
      do {
        const std::wstring name = fd.cFileName;
        if (name == L"." || name == L"..") continue;
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) RemoveTree(folder + name + L"\\");
        else DeleteFileW((folder + name).c_str());
      } while (FindNextFileW(h, &fd));
      FindClose(h);
    }
    RemoveDirectoryW(folder.c_str());
  }

 private:
  static inline int counter_ = 0;
  std::wstring path_;
};

inline bool WideFileExists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

inline std::string ReadWholeFile(const std::wstring& path) {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return {};
  std::string out;
  char buf[4096];
  DWORD got = 0;
  while (ReadFile(h, buf, sizeof buf, &got, nullptr) && got > 0) out.append(buf, got);
  CloseHandle(h);
  return out;
}

// Collects what reaches an attached debugger for its scope: OutputDebugString
// raises a debug-print exception that a vectored handler sees first.
class DebuggerListener {
 public:
  explicit DebuggerListener(std::vector<std::string>* lines) {
    Lines() = lines;
    handler_ = AddVectoredExceptionHandler(1, &Catch);
  }
  ~DebuggerListener() {
    if (handler_) RemoveVectoredExceptionHandler(handler_);
    Lines() = nullptr;
  }
  DebuggerListener(const DebuggerListener&) = delete;
  DebuggerListener& operator=(const DebuggerListener&) = delete;

 private:
  static std::vector<std::string>*& Lines() {
    static std::vector<std::string>* lines = nullptr;
    return lines;
  }
  static LONG CALLBACK Catch(EXCEPTION_POINTERS* info) {
    const auto* rec = info->ExceptionRecord;
    if (Lines() && rec->ExceptionCode == DBG_PRINTEXCEPTION_C && rec->NumberParameters >= 2) {
      const auto* text = reinterpret_cast<const char*>(rec->ExceptionInformation[1]);
      const auto length = static_cast<std::size_t>(rec->ExceptionInformation[0]);
      Lines()->emplace_back(text, length > 0 ? length - 1 : 0);
    }
    return EXCEPTION_CONTINUE_SEARCH;
  }
  void* handler_ = nullptr;
};

}  // namespace wintest
