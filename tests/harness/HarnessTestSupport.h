#pragma once
// Shared set-up for the harness's own tests: the stand-in plug-in and a
// current GL context.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "GlContext.h"
#include "PluginLoader.h"

namespace harness_test {

inline std::unique_ptr<harness::PluginLoader> LoadFake() {
  std::string why;
  auto p = harness::PluginLoader::Load(QS_FAKE_PLUGIN_PATH, &why);
  EXPECT_TRUE(p) << why;
  return p;
}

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
