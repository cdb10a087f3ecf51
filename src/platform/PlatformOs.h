#pragma once
// What each OS implementation provides underneath the test seams.
#include <string>
#include <vector>

namespace platform::os {
double MonotonicSeconds();
std::vector<std::string> DiagnosticsCandidateFolders();
}  // namespace platform::os
