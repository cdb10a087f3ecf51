#pragma once
// The tool's commands. Each takes the arguments after its name (its own
// --help among them) and returns the process exit code: 0 done, 1 failed
// while working, 2 bad command line.

#include <string>
#include <vector>

#include "settings/CommandLine.h"

namespace qstool {

using Args = std::vector<std::string>;

using harness::kExitFailed;
using harness::kExitOk;
using harness::kExitUsage;

int RunRender(const Args& args);

}  // namespace qstool
