#pragma once
// The fixture of the tests that render whole frames as a host does: a
// headless context and the built plug-in, loaded afresh for each test, with
// the plug-in's clock following host time so that frames are reproducible.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gl/GlContext.h"
#include "hosting/HostFrame.h"
#include "hosting/PluginLoader.h"
#include "os/HostOs.h"

namespace golden {

using Settings = std::vector<std::pair<std::string, std::string>>;

template <class Param>
class LoadedPluginTest : public ::testing::TestWithParam<Param> {
 protected:
  static void SetUpTestSuite() { harness::SetEnvironmentVariable("FX_DEMO_CLOCK", "1"); }

  void SetUp() override {
    std::string why;
    context_ = harness::GlContext::Create(&why);
    ASSERT_TRUE(context_) << why;
    plugin_ = harness::PluginLoader::Load(QS_PLUGIN_PATH, &why);
    ASSERT_TRUE(plugin_) << why;
  }

  void TearDown() override {
    plugin_.reset();
    if (context_) {
      EXPECT_TRUE(context_->TakeErrors().empty());
    }
  }

  // A host of one instance with the settings applied in order (names a
  // host sees); null, with a failure recorded, when it cannot be made.
  std::unique_ptr<harness::FrameHost> HostWith(const harness::FrameHostOptions& options,
                                               const Settings& settings) {
    std::string why;
    auto host = harness::FrameHost::Create(*plugin_, options, &why);
    EXPECT_TRUE(host) << why;
    if (!host) return nullptr;
    for (const auto& [name, value] : settings)
      EXPECT_TRUE(host->Instance().Set(name, value, &why)) << name << "=" << value << ": " << why;
    return host;
  }

  std::unique_ptr<harness::GlContext> context_;  // destroyed last
  std::unique_ptr<harness::PluginLoader> plugin_;
};

}  // namespace golden
