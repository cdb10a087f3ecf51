#pragma once
// Small GL fixtures for the shader-base tests: effects with given code, an
// input texture and readback of a render target.

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "GlContext.h"
#include "glbase/Effect.h"
#include "glbase/RenderTarget.h"

// A one-input effect running the given fragment code.
class CodeEffect : public ffglqs::Effect {
 public:
  explicit CodeEffect(const std::string& code) { SetFragmentCode(code); }
  using ffglqs::Plugin::SetVertexCode;
};

inline const char kPassThrough[] =
    "void main() { fragColor = texture( inputTexture, i_uv ); }\n";

// An RGBA8 texture filled with one colour.
inline GLuint SolidTexture(int w, int h, std::array<unsigned char, 4> rgba) {
  std::vector<unsigned char> pixels(static_cast<std::size_t>(w * h) * 4);
  for (std::size_t i = 0; i < pixels.size(); i += 4) {
    for (int c = 0; c < 4; ++c) pixels[i + c] = rgba[c];
  }
  GLuint tex = 0;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glBindTexture(GL_TEXTURE_2D, 0);
  return tex;
}

// Float RGBA of every pixel of a target, bottom row first.
inline std::vector<float> ReadTarget(const RenderTarget& target) {
  std::vector<float> px(static_cast<std::size_t>(target.Width() * target.Height()) * 4);
  GLint prev = 0;
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &prev);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, target.FramebufferName());
  glReadPixels(0, 0, static_cast<GLsizei>(target.Width()), static_cast<GLsizei>(target.Height()),
               GL_RGBA, GL_FLOAT, px.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(prev));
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

inline void ExpectNoGlErrors(harness::GlContext& ctx) {
  for (const std::string& e : ctx.TakeErrors()) ADD_FAILURE() << "GL: " << e;
}

#define QS_GL_CONTEXT(ctx)                      \
  std::string ctx##Why;                         \
  auto ctx = harness::GlContext::Create(&ctx##Why); \
  ASSERT_TRUE(ctx) << ctx##Why
