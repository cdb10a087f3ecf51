// The harness's operating-system services on Windows.
#include "os/HostOs.h"

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// windows.h maps this name to its A/W variants; ours is the harness's own.
#undef SetEnvironmentVariable
// Has to precede psapi.h, which chooses the function's name and library from it.
#define PSAPI_VERSION 2  // the memory query from kernel32, no psapi library
#include <psapi.h>

#include <cstdlib>

namespace harness {

namespace {

// Converts in two passes, the first only counting the UTF-16 units. The length is passed
// explicitly, so no terminating null is counted. Empty text returns early because the API treats a
// length of 0 as an error; a failed conversion also gives an empty string.
std::wstring Wide(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0)
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

// The same two passes in the other direction.
std::string Utf8(const std::wstring& wide) {
  if (wide.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr,
                                    0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
  if (n > 0)
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n,
                        nullptr, nullptr);
  return out;
}

// Call it straight after the failing function, since a later API call may replace the error code.
std::string LastErrorText(const char* what) {
  return std::string(what) + " failed (error " + std::to_string(GetLastError()) + ")";
}

// One argument quoted the way the C runtime splits a command line.
std::wstring QuoteArgument(const std::wstring& arg) {
  // Plain arguments pass unchanged. An empty one needs its quotes, or it would vanish from the
  // command line.
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
  std::wstring out = L"\"";
  // A run of backslashes is held back, because how it is written depends on the character after
  // it.
  std::size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Before a quote the run is doubled and one more escapes the quote: one backslash and a quote
    // become three backslashes and a quote. Before other characters backslashes are literal and
    // stay as they are.
    if (c == L'"') out.append(backslashes * 2 + 1, L'\\');
    else out.append(backslashes, L'\\');
    backslashes = 0;
    out.push_back(c);
  }
  out.append(backslashes * 2, L'\\');
  out.push_back(L'"');
  return out;
}

}  // namespace

std::unique_ptr<DynamicLibrary> DynamicLibrary::Open(const std::string& path, std::string* whyNot) {
  std::wstring wide = Wide(path);
  // LoadLibrary's search rules expect backslashes.
  for (auto& c : wide)
    if (c == L'/') c = L'\\';
  // With a full path, the library's own folder is searched for what it needs.
  const bool hasFolder = path.find_first_of("/\\") != std::string::npos;
  HMODULE handle = LoadLibraryExW(wide.c_str(), nullptr, hasFolder ? LOAD_WITH_ALTERED_SEARCH_PATH : 0);
  if (!handle) {
    if (whyNot) *whyNot = LastErrorText("LoadLibrary");
    return nullptr;
  }
  return std::unique_ptr<DynamicLibrary>(new DynamicLibrary(handle));
}

DynamicLibrary::~DynamicLibrary() { FreeLibrary(static_cast<HMODULE>(handle_)); }

void* DynamicLibrary::Symbol(const char* name) const {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
}

bool SetEnvironmentVariable(const char* name, const char* value) {
  // The C runtime keeps its own copy for getenv; both must agree.
  const std::wstring wname = Wide(name);
  const std::wstring wvalue = Wide(value);
  _wputenv_s(wname.c_str(), wvalue.c_str());
  return SetEnvironmentVariableW(wname.c_str(), wvalue.c_str()) != 0;
}

std::string ExecutableFolder() {
  std::wstring buf(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) return {};
    // A result that fills the whole buffer means the path was cut off, so the buffer doubles, 260
    // to 520 to 1040, until the path fits.
    if (n < buf.size()) {
      buf.resize(n);
      break;
    }
    buf.resize(buf.size() * 2);
  }
  const std::string path = Utf8(buf);
  const auto slash = path.find_last_of("\\/");
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::size_t ResidentBytes() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  return GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)
             ? std::size_t(counters.WorkingSetSize)
             : 0;
}

bool StandardErrorIsTerminal() {
  DWORD mode = 0;
  // The console mode can be read only from a console handle, so a file or pipe gives false.
  return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

// ---------------------------------------------------------------------------

struct ChildProcess::Impl {
  // Owned by Impl; Wait closes it and sets it to null.
  HANDLE process = nullptr;
  HANDLE pipe = nullptr;  // our end
  bool reaped = false;
  int exitCode = -1;

  void ClosePipe() {
    if (pipe) CloseHandle(pipe);
    pipe = nullptr;
  }
  int Wait() {
    if (reaped) return exitCode;
    // Set before waiting, so the handle closed below is never waited on again. If the wait fails,
    // exitCode keeps its -1.
    reaped = true;
    DWORD code = 0;
    if (WaitForSingleObject(process, INFINITE) == WAIT_OBJECT_0 && GetExitCodeProcess(process, &code))
      exitCode = static_cast<int>(code);
    CloseHandle(process);
    process = nullptr;
    return exitCode;
  }
};

ChildProcess::ChildProcess(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

std::unique_ptr<ChildProcess> ChildProcess::Start(const std::vector<std::string>& argv, Pipe pipe,
                                                  std::string* whyNot, bool mergeStandardError) {
  auto fail = [&](const std::string& why) {
    if (whyNot) *whyNot = why;
    return std::unique_ptr<ChildProcess>();
  };
  if (argv.empty()) return fail("empty command");

  // Makes both pipe ends inheritable at first; ours loses that again below.
  SECURITY_ATTRIBUTES inherit{};
  inherit.nLength = sizeof inherit;
  inherit.bInheritHandle = TRUE;
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return fail(LastErrorText("CreatePipe"));
  const bool toChild = pipe == Pipe::kWriteToChild;
  HANDLE ours = toChild ? writeEnd : readEnd;
  HANDLE theirs = toChild ? readEnd : writeEnd;
  // Our end must not leak into this or later children.
  SetHandleInformation(ours, HANDLE_FLAG_INHERIT, 0);

  // A child we read from gets the null device as its standard input, so it finds end of file there
  // rather than our input.
  HANDLE nul = nullptr;
  if (!toChild) {
    nul = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                      OPEN_EXISTING, 0, nullptr);
  }
  STARTUPINFOW si{};
  si.cb = sizeof si;
  // With this flag the child takes all three handles from si, so those not piped are filled with
  // our own or the null device.
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = toChild ? theirs : nul;
  si.hStdOutput = toChild ? GetStdHandle(STD_OUTPUT_HANDLE) : theirs;
  si.hStdError = (!toChild && mergeStandardError) ? theirs : GetStdHandle(STD_ERROR_HANDLE);

  std::wstring commandLine;
  for (const auto& a : argv) {
    if (!commandLine.empty()) commandLine.push_back(L' ');
    commandLine += QuoteArgument(Wide(a));
  }
  PROCESS_INFORMATION pi{};
  // With no application name given, Windows takes the program from the first argument and searches
  // for it. The call may write to the command line, so it gets our own mutable buffer. TRUE lets
  // the child inherit the pipe handle.
  const BOOL started = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0,
                                      nullptr, nullptr, &si, &pi);
  // The error text is taken before the CloseHandle calls can change the error code.
  const std::string startError = started ? std::string() : LastErrorText("CreateProcess");
  // While we held the child's write end open, our reads would never see the end of its output.
  CloseHandle(theirs);
  if (nul && nul != INVALID_HANDLE_VALUE) CloseHandle(nul);
  if (!started) {
    CloseHandle(ours);
    return fail("cannot run " + argv[0] + ": " + startError);
  }
  // Only the process handle is needed from here on; Wait closes that one.
  CloseHandle(pi.hThread);
  auto impl = std::make_unique<Impl>();
  impl->process = pi.hProcess;
  impl->pipe = ours;
  return std::unique_ptr<ChildProcess>(new ChildProcess(std::move(impl)));
}

ChildProcess::~ChildProcess() {
  if (!impl_->reaped) Kill();
}

bool ChildProcess::Write(const void* data, std::size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    if (!impl_->pipe) return false;
    DWORD written = 0;
    // WriteFile takes a 32-bit length, so large data goes out in pieces of at most 1 GiB: 3 GiB
    // takes at least three writes.
    const DWORD chunk = static_cast<DWORD>(size > (1u << 30) ? (1u << 30) : size);
    if (!WriteFile(impl_->pipe, p, chunk, &written, nullptr)) return false;
    p += written;
    size -= written;
  }
  return true;
}

bool ChildProcess::ReadExactly(void* data, std::size_t size) {
  char* p = static_cast<char*>(data);
  while (size > 0) {
    if (!impl_->pipe) return false;
    DWORD got = 0;
    const DWORD chunk = static_cast<DWORD>(size > (1u << 30) ? (1u << 30) : size);
    // A child that has exited makes ReadFile fail with a broken pipe, which counts as end of
    // stream like a read of 0 bytes.
    if (!ReadFile(impl_->pipe, p, chunk, &got, nullptr) || got == 0) return false;
    p += got;
    size -= got;
  }
  return true;
}

std::string ChildProcess::ReadAll() {
  std::string out;
  char buf[4096];
  while (impl_->pipe) {
    DWORD got = 0;
    // The failure at the child's exit is the normal way out of this loop, so what was collected is
    // still returned.
    if (!ReadFile(impl_->pipe, buf, sizeof buf, &got, nullptr) || got == 0) break;
    out.append(buf, got);
  }
  return out;
}

int ChildProcess::Finish() {
  // Closing first ends the input of a child that reads from us; otherwise it could wait for more
  // while we wait for it.
  impl_->ClosePipe();
  return impl_->Wait();
}

void ChildProcess::Kill() {
  // Ended before its pipe closes, so that it never reports a broken pipe.
  if (!impl_->reaped) TerminateProcess(impl_->process, 1);
  impl_->ClosePipe();
  // TerminateProcess only starts the ending, so this waits until the process is really gone. The
  // exit code is then normally the 1 given above.
  if (!impl_->reaped) impl_->Wait();
}

}  // namespace harness
