#include <EGL/egl.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/Platform.h"
#include "platform/PlatformOs.h"

// GLX is reached through its loader only when no EGL context is current, so a
// host that uses GLX still gets a distinct identity per context.
extern "C" void* glXGetCurrentContext(void);

namespace platform {

ContextId CurrentGLContext() {
  if (EGLContext egl = eglGetCurrentContext(); egl != EGL_NO_CONTEXT)
    return reinterpret_cast<ContextId>(egl);
  return reinterpret_cast<ContextId>(glXGetCurrentContext());
}

void DebuggerOutput(const char*) {}

std::int64_t RealTimeNanos() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

bool EnvPresent(const char* name) { return std::getenv(name) != nullptr; }

std::string EnvValue(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

bool FileExists(const std::string& utf8Path) {
  struct stat st{};
  return stat(utf8Path.c_str(), &st) == 0;
}

bool AppendToFile(const std::string& utf8Path, const std::string& bytes) {
  std::FILE* f = std::fopen(utf8Path.c_str(), "ab");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

std::string LocalTimeStamp() {
  std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  char buf[32] = {};
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &local);
  return buf;
}

namespace os {

double MonotonicSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// The documents folder the desktop reports (XDG), else ~/Documents; each
// followed by the family's folder name.
std::vector<std::string> DiagnosticsCandidateFolders() {
  std::vector<std::string> out;
  if (const char* xdg = std::getenv("XDG_DOCUMENTS_DIR"); xdg && *xdg)
    out.push_back(std::string(xdg) + "/QorFX/");
  if (const char* home = std::getenv("HOME"); home && *home)
    out.push_back(std::string(home) + "/Documents/QorFX/");
  return out;
}

}  // namespace os
}  // namespace platform
