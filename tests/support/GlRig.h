#pragma once
// A headless GL context with the plug-in's screen quad, and every program
// and target made through it, released together (context last). The base
// of the shader rigs; GlTest is the fixture form: one rig per test and no
// GL error allowed (RigTest does the same for a rig built on this one).

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "gl/GlContext.h"
#include "glbase/RenderTarget.h"
#include "glbase/ScreenQuad.h"
#include "support/Programs.h"
#include "support/Targets.h"
#include "support/Texel.h"

namespace testkit {

// A failure per GL error recorded since the last look.
void ExpectNoGlErrors(harness::GlContext& context);

class GlRig {
 public:
  // Null with the reason when there is no context or no quad.
  static std::unique_ptr<GlRig> Create(std::string* why);
  ~GlRig();
  GlRig(const GlRig&) = delete;
  GlRig& operator=(const GlRig&) = delete;

  harness::GlContext& Context() { return *context_; }
  ScreenQuad& Quad() { return quad_; }

  // Owned by the rig: 0 and the log on failure.
  GLuint Program(const std::string& vertex, const std::string& fragment, std::string* log);
  // Owned by the rig; see MakeTarget.
  TargetView Target(int width, int height, GLenum format = GL_RGBA32F);

  // Draws the quad into the target; see testkit::Draw.
  template <class Target>
  void Draw(const Target& target, const std::vector<Input>& inputs) {
    testkit::Draw(quad_, target, inputs);
  }

 private:
  GlRig() = default;
  std::unique_ptr<harness::GlContext> context_;
  ScreenQuad quad_;
  std::vector<GLuint> programs_;
  std::deque<RenderTarget> targets_;  // stays in place as it grows
};

// A fixture with one rig per test, made by Rig::Create(&why) and holding
// the context (Rig::Context()); no GL error is allowed after the test.
template <class Rig>
class RigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    rig = Rig::Create(&why);
    ASSERT_TRUE(rig) << why;
  }
  void TearDown() override {
    if (rig) ExpectNoGlErrors(rig->Context());
  }

  std::unique_ptr<Rig> rig;
};

using GlTest = RigTest<GlRig>;

}  // namespace testkit
