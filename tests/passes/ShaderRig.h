#pragma once
// A small raw-GL bench for one pass shader at a time: textures filled from
// the CPU, one program per fragment text over the shared pass vertex
// shader, a full-target draw and a float read-back.

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "GlContext.h"

namespace rig {

using Texel = std::array<float, 4>;

struct Texture {
  GLuint tex = 0;
  GLuint fbo = 0;
  int width = 0;
  int height = 0;
};

class ShaderRig : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Compiles and links the fragment text over the pass vertex shader.
  GLuint Program(const char* fragment);

  // A texture (with its framebuffer) of the given format, linear filtering
  // and clamp-to-edge, every texel set by fill(x, y).
  Texture Make(int width, int height, GLenum format,
               const std::function<Texel(int, int)>& fill);
  Texture Make(int width, int height, GLenum format, Texel value) {
    return Make(width, height, format, [value](int, int) { return value; });
  }

  // Draws the program into target with the given (unit, texture) inputs.
  // Uniforms are set by the caller with the program in use (Use()).
  void Use(GLuint program) { glUseProgram(program); }
  void Draw(const Texture& target, std::initializer_list<std::pair<int, const Texture*>> inputs);

  std::vector<Texel> Read(const Texture& t);
  Texel At(const Texture& t, int x, int y) { return Read(t)[size_t(y * t.width + x)]; }

  void Uniform(GLuint program, const char* name, float v);
  void Uniform(GLuint program, const char* name, float x, float y);
  void Sampler(GLuint program, const char* name, int unit);

  std::unique_ptr<harness::GlContext> ctx_;

 private:
  GLuint vao_ = 0, vbo_ = 0;
  std::vector<GLuint> programs_;
  std::vector<Texture> textures_;
};

}  // namespace rig
