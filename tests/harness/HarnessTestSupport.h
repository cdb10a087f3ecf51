#pragma once
// Shared set-up for the harness's own tests: the stand-in plug-in and a
// current GL context.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "gl/GlContext.h"
#include "hosting/PluginLoader.h"
#include "os/HostOs.h"

namespace harness_test {

inline std::unique_ptr<harness::PluginLoader> LoadFake() {
  std::string why;
  auto p = harness::PluginLoader::Load(QS_FAKE_PLUGIN_PATH, &why);
  EXPECT_TRUE(p) << why;
  return p;
}

struct ToolRun {
  int code = -1;
  std::string output;  // standard output and error together
};

// Runs qsharness with the arguments, as a user runs it, after `prefix` (a
// command that runs it, if any).
inline ToolRun RunTool(std::vector<std::string> args, std::vector<std::string> prefix = {}) {
  args.insert(args.begin(), QS_HARNESS_TOOL);
  args.insert(args.begin(), prefix.begin(), prefix.end());
  ToolRun run;
  std::string why;
  EXPECT_TRUE(harness::RunAndCapture(args, &run.output, &run.code, &why, true)) << why;
  return run;
}

// The stand-in's fault for the plug-ins a test starts (QS_FAKE_FAULT), unset
// again when it goes out of scope.
class FakeFault {
 public:
  explicit FakeFault(const std::string& name) { harness::SetEnvironmentVariable("QS_FAKE_FAULT", name.c_str()); }
  ~FakeFault() { harness::SetEnvironmentVariable("QS_FAKE_FAULT", ""); }
  FakeFault(const FakeFault&) = delete;
  FakeFault& operator=(const FakeFault&) = delete;
};

// A fixture with a GL context and the stand-in plug-in loaded.
class FakeHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    context = harness::GlContext::Create(&why);
    ASSERT_TRUE(context) << why;
    plugin = LoadFake();
    ASSERT_TRUE(plugin);
  }
  void TearDown() override {
    if (context) {
      EXPECT_TRUE(context->TakeErrors().empty());
    }
  }
  std::unique_ptr<harness::GlContext> context;  // destroyed last
  std::unique_ptr<harness::PluginLoader> plugin;
};

}  // namespace harness_test
