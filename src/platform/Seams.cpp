// Shared by every OS: the test seams wrap the OS implementations.
#include "platform/Platform.h"
#include "platform/PlatformOs.h"

namespace platform {
namespace {
double (*g_clock)() = nullptr;
std::vector<std::string> (*g_folders)() = nullptr;
}  // namespace

double MonotonicSeconds() { return g_clock ? g_clock() : os::MonotonicSeconds(); }

std::vector<std::string> DiagnosticsCandidateFolders() {
  return g_folders ? g_folders() : os::DiagnosticsCandidateFolders();
}

namespace testing {
void SetMonotonicClock(double (*clock)()) { g_clock = clock; }
void SetCandidateFolders(std::vector<std::string> (*folders)()) { g_folders = folders; }
}  // namespace testing
}  // namespace platform
