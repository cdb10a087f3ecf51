// The Windows build of the checker, run under Wine on the Windows plug-in as
// an author on Windows runs it: every check passes, and a stand-in fault is
// still caught, so the Windows child processes and their verdicts work.

#include <gtest/gtest.h>

#include "harness/HarnessTestSupport.h"

using harness_test::FakeFault;
using harness_test::RunTool;
using harness_test::ToolRun;

TEST(CheckDllTest, TheDllPassesEveryCheck) {
  const ToolRun run = RunTool({"check", QS_PLUGIN_PATH, "--quick"});
  EXPECT_EQ(run.code, 0) << run.output;
  EXPECT_NE(run.output.find(" 0 failed"), std::string::npos) << run.output;
}

TEST(CheckDllTest, ACrashingDllFailsOnlyTheCheckItCrashedIn) {
  FakeFault fault("null-handle-crash");
  const ToolRun run = RunTool({"check", QS_FAKE_PLUGIN_PATH, "--quick"});
  EXPECT_EQ(run.code, 1) << run.output;
  EXPECT_NE(run.output.find("  fail  null-arguments      the plug-in crashed"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find(" 1 failed"), std::string::npos) << run.output;
}
