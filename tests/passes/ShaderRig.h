#pragma once
// One pass shader at a time on the shared test kit: textures filled from the
// CPU, one program per fragment text over the shared pass vertex shader, a
// full-target draw and a float read-back.

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "support/GlRig.h"

namespace rig {

using testkit::Texel;
// A pass input or output: a texture with its framebuffer.
using Texture = testkit::TargetView;

class ShaderRig : public testkit::GlTest {
 protected:
  // Compiles and links the fragment text over the pass vertex shader.
  GLuint Program(const char* fragment);

  // A texture (with its framebuffer) of the given format, linear filtering
  // and clamp-to-edge, every texel set by fill(x, y).
  Texture Make(int width, int height, GLenum format, const std::function<Texel(int, int)>& fill);
  Texture Make(int width, int height, GLenum format, Texel value) {
    return Make(width, height, format, [value](int, int) { return value; });
  }

  // Draws the program (in use since its last uniform) into target with the
  // given {unit, &texture} inputs.
  template <class Target>
  void Draw(const Target& target, const std::vector<testkit::Input>& inputs) {
    rig->Draw(target, inputs);
  }

  std::vector<Texel> Read(const Texture& t) { return testkit::Read(t); }
  Texel At(const Texture& t, int x, int y) { return Read(t)[size_t(y) * t.Width() + x]; }

  // Each name must be an active uniform of the program.
  void Uniform(GLuint program, const char* name, float v);
  void Uniform(GLuint program, const char* name, float x, float y);
  void Sampler(GLuint program, const char* name, int unit);
};

}  // namespace rig
