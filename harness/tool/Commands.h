#pragma once
// The tool's commands. Each takes the arguments after its name and returns
// the process exit code: 0 done, 1 failed while working, 2 bad command line.

#include <string>
#include <vector>

namespace qstool {

using Args = std::vector<std::string>;

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

int RunRender(const Args& args);
void PrintRenderHelp();

}  // namespace qstool
