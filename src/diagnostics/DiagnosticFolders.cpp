#include "diagnostics/Diagnostics.h"
#include "diagnostics/DiagnosticsInternal.h"
#include "platform/Platform.h"

namespace diagnostics {
namespace {
// Process-wide, touched only on the host's GL thread.
std::vector<std::string> g_folders;
bool g_built = false;
}  // namespace

const std::vector<std::string>& DiagnosticFolders() {
  // An empty result may be a transient environment; ask again next time.
  if (!g_built || g_folders.empty()) {
    g_folders = platform::DiagnosticsCandidateFolders();
    g_built = true;
  }
  return g_folders;
}

namespace detail {
void ResetDiagnosticFolders() {
  g_folders.clear();
  g_built = false;
}
}  // namespace detail
}  // namespace diagnostics
