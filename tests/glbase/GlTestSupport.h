#pragma once
// Small GL fixtures for the shader-base tests: effects with given code and a
// frame rendered into a target; textures and read-back come from the test kit.

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gl/GlContext.h"
#include "glbase/Effect.h"
#include "glbase/RenderTarget.h"
#include "support/GlRig.h"

// A one-input effect running the given fragment code.
class CodeEffect : public ffglqs::Effect {
 public:
  explicit CodeEffect(const std::string& code) { SetFragmentCode(code); }
  using ffglqs::Plugin::SetVertexCode;
};

inline const char kPassThrough[] =
    "void main() { fragColor = texture( inputTexture, i_uv ); }\n";

using testkit::ExpectNoGlErrors;
using testkit::SolidTexture;

// Float RGBA of every pixel of a target, bottom row first, channel by channel.
inline std::vector<float> ReadTarget(const RenderTarget& target) {
  std::vector<float> px;
  for (const testkit::Texel& t : testkit::Read(target))
    for (float channel : t) px.push_back(channel);
  return px;
}

// Runs one frame of `effect` into `target` with `input` as the only input.
inline FFResult RenderInto(ffglqs::Plugin& effect, const RenderTarget& target,
                           FFGLTextureStruct input) {
  glBindFramebuffer(GL_FRAMEBUFFER, target.FramebufferName());
  glViewport(0, 0, static_cast<GLsizei>(target.Width()), static_cast<GLsizei>(target.Height()));
  FFGLTextureStruct* inputs[] = {&input};
  const ProcessOpenGLStruct frame{1, inputs, target.FramebufferName()};
  const FFResult r = effect.ProcessFrame(frame);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return r;
}

#define QS_GL_CONTEXT(ctx)                      \
  std::string ctx##Why;                         \
  auto ctx = harness::GlContext::Create(&ctx##Why); \
  ASSERT_TRUE(ctx) << ctx##Why
