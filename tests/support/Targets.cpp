/*
 * Makes, fills, draws into and reads back the textures and framebuffers of the tests. Texels
 * travel as rows of floats, starting with row 0, which GL places at the bottom. The helpers bind
 * textures on whichever unit is active, and drawing ends with unit 0 active. Except for Read,
 * which restores the earlier read framebuffer, those that bind a framebuffer leave 0 bound.
 */
#include "support/Targets.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace testkit {

RenderTarget MakeTarget(int width, int height, GLenum format) {
  RenderTarget target;
  // A failure is recorded but does not stop the test, so the caller still receives the target.
  EXPECT_TRUE(target.CreateTarget(static_cast<GLuint>(width), static_cast<GLuint>(height), format))
      << "no " << width << " x " << height << " target of format 0x" << std::hex << format;
  return target;
}

void SampleNearest(const RenderTarget& target) {
  glBindTexture(GL_TEXTURE_2D, target.TextureName());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glBindTexture(GL_TEXTURE_2D, 0);
}

void Upload(const RenderTarget& target, const std::vector<Texel>& texels) {
  // Sized to the whole target, because glTexSubImage2D reads that many texels whatever was passed
  // in. A short list leaves the rest at their initial value; surplus texels are dropped.
  std::vector<Texel> all(static_cast<std::size_t>(target.Width()) * target.Height());
  std::copy_n(texels.begin(), std::min(texels.size(), all.size()), all.begin());
  glBindTexture(GL_TEXTURE_2D, target.TextureName());
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, static_cast<GLsizei>(target.Width()),
                  static_cast<GLsizei>(target.Height()), GL_RGBA, GL_FLOAT, all.data());
  glBindTexture(GL_TEXTURE_2D, 0);
}

void Fill(const RenderTarget& target, const std::function<Texel(int x, int y)>& fill) {
  const int width = static_cast<int>(target.Width()), height = static_cast<int>(target.Height());
  std::vector<Texel> texels(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) texels[static_cast<std::size_t>(y) * width + x] = fill(x, y);
  Upload(target, texels);
}

// The viewport and clear colour stay as set here.
void Clear(const RenderTarget& target, Texel colour) {
  glBindFramebuffer(GL_FRAMEBUFFER, target.FramebufferName());
  glViewport(0, 0, static_cast<GLsizei>(target.Width()), static_cast<GLsizei>(target.Height()));
  glClearColor(colour.x, colour.y, colour.z, colour.w);
  glClear(GL_COLOR_BUFFER_BIT);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

std::vector<Texel> Read(const RenderTarget& target) {
  std::vector<Texel> texels(static_cast<std::size_t>(target.Width()) * target.Height());
  GLint previous = 0;
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, target.FramebufferName());
  glReadPixels(0, 0, static_cast<GLsizei>(target.Width()), static_cast<GLsizei>(target.Height()),
               GL_RGBA, GL_FLOAT, texels.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous));
  return texels;
}

// The caller owns the returned name and has to delete it.
GLuint SolidTexture(int width, int height, std::array<unsigned char, 4> rgba) {
  std::vector<unsigned char> pixels(static_cast<std::size_t>(width * height) * 4);
  for (std::size_t i = 0; i < pixels.size(); i += 4) {
    for (int c = 0; c < 4; ++c) pixels[i + c] = rgba[c];
  }
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  // The default minifying filter needs mipmaps; with only level 0 present, the texture would be
  // incomplete and could not be sampled properly.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glBindTexture(GL_TEXTURE_2D, 0);
  return texture;
}

namespace {

template <class Target>
void DrawInto(ScreenQuad& quad, const Target& target, const std::vector<Input>& inputs) {
  for (const Input& input : inputs) {
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(input.unit));
    glBindTexture(GL_TEXTURE_2D, input.texture->TextureName());
  }
  glBindFramebuffer(GL_FRAMEBUFFER, target.FramebufferName());
  glViewport(0, 0, static_cast<GLsizei>(target.Width()), static_cast<GLsizei>(target.Height()));
  quad.DrawQuad();
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // Unbinding lets a later pass render into one of these textures without it still being bound as
  // an input.
  for (const Input& input : inputs) {
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(input.unit));
    glBindTexture(GL_TEXTURE_2D, 0);
  }
  glActiveTexture(GL_TEXTURE0);
}

}  // namespace

void Draw(ScreenQuad& quad, const RenderTarget& target, const std::vector<Input>& inputs) {
  DrawInto(quad, target, inputs);
}

void Draw(ScreenQuad& quad, const MultiTargetFramebuffer& target, const std::vector<Input>& inputs) {
  DrawInto(quad, target, inputs);
}

}  // namespace testkit
