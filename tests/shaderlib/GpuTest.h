#pragma once
// Fixture for tests that run library GLSL on the GPU: one headless context
// per process, and a clean GL error record demanded after every test.

#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <memory>
#include <sstream>
#include <string>

#include "GlContext.h"
#include "GpuProgram.h"

namespace shadertest {

class GpuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static std::string why;
    static std::unique_ptr<harness::GlContext> context = harness::GlContext::Create(&why);
    ASSERT_TRUE(context) << why;
    context_ = context.get();
    context_->MakeCurrent();
    context_->TakeErrors();
  }
  void TearDown() override {
    if (!context_) return;
    for (const std::string& error : context_->TakeErrors()) ADD_FAILURE() << "GL: " << error;
  }

  static std::unique_ptr<GpuProgram> Probe(const std::string& code) {
    std::string log;
    std::unique_ptr<GpuProgram> probe = GpuProgram::Probe(code, &log);
    EXPECT_TRUE(probe) << log;
    return probe;
  }

  harness::GlContext* context_ = nullptr;
};

inline bool Finite(const Vec4& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
}

// A valid premultiplied pixel: finite, alpha in 0..1, every channel in 0..alpha.
inline bool ValidPremultiplied(const Vec4& v, float slack = 1e-6f) {
  return Finite(v) && v.w >= 0.0f && v.w <= 1.0f + slack && v.x >= 0.0f && v.y >= 0.0f &&
         v.z >= 0.0f && v.x <= v.w + slack && v.y <= v.w + slack && v.z <= v.w + slack;
}

inline std::string Str(const Vec4& v) {
  std::ostringstream out;
  out << std::setprecision(9) << "(" << v.x << ", " << v.y << ", " << v.z << ", " << v.w << ")";
  return out.str();
}

}  // namespace shadertest
