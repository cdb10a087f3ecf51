// The soak as a user runs it on the stand-in plug-in: a plug-in that keeps
// nothing passes, and one that keeps memory or GL objects from every instance
// turns the run red with the growth named.

#include <gtest/gtest.h>

#include "HarnessTestSupport.h"

using harness_test::FakeFault;
using harness_test::RunTool;
using harness_test::ToolRun;

TEST(SoakToolTest, ExitsNonZeroExactlyWhenInstancesLeaveSomethingBehind) {
  struct Case {
    const char* fault;
    int code;
    const char* says;
  } cases[] = {
      {"none", 0, "verdict: nothing grows"},
      {"leak-memory", 1, "one context: resident memory grew"},
      {"leak-gl-objects", 1, "GREW (buffers +"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    FakeFault fault(c.fault);
    const ToolRun run = RunTool({"soak", "--plugin", QS_FAKE_PLUGIN_PATH, "--cycles", "60", "--contexts", "15"});
    EXPECT_EQ(run.code, c.code) << run.output;
    EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
  }
}
