#pragma once
// Fixture for tests that run library GLSL on the GPU: the test kit's
// context per test with a clean GL error record demanded after it, and
// probes built with their compiler log on failure.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "GpuProgram.h"
#include "support/GlRig.h"

namespace shadertest {

class GpuTest : public testkit::GlTest {
 protected:
  static std::unique_ptr<GpuProgram> Probe(const std::string& code) {
    std::string log;
    std::unique_ptr<GpuProgram> probe = GpuProgram::Probe(code, &log);
    EXPECT_TRUE(probe) << log;
    return probe;
  }
};

}  // namespace shadertest
