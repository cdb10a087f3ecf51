#pragma once
// The largest alpha of the frame's input over blocks of its texels, as a
// texture with a level per doubling of the block (level n merges 2^n x 2^n
// blocks), so that the alpha anywhere in a rectangle is bounded from a few
// texels at the right level (inputAlphaMax in the common library). The
// finest level is a power of two a side, so every level halves exactly.

#include <GL/glew.h>

#include <array>

#include "glbase/ScreenQuad.h"
#include "glbase/ShaderProgram.h"

namespace passes {

// Input texels per block side at the finest level (even: a block is
// gathered two texels at a time).
constexpr int kCoverageBlockTexels = 16;

class AlphaCoverage {
 public:
  static constexpr int kMaxLevels = 16;

  AlphaCoverage() = default;
  ~AlphaCoverage();
  AlphaCoverage(const AlphaCoverage&) = delete;
  AlphaCoverage& operator=(const AlphaCoverage&) = delete;

  // Draws every level from `input` (hardware size `width` x `height`, the
  // picture the `maxU` x `maxV` part of it), after making the texture when
  // the blocks it needs changed. False when it cannot be made; the frame's
  // framebuffer binding is kept, the viewport is not.
  bool Draw(GLuint input, int width, int height, float maxU, float maxV, ShaderProgram& base,
            ShaderProgram& reduce, ScreenQuad& quad);
  void Release();

  GLuint TextureName() const { return texture_; }
  int Levels() const { return levels_; }

 private:
  bool Make(int side0x, int side0y);

  GLuint texture_ = 0;
  std::array<GLuint, kMaxLevels> framebuffers_{};
  int levels_ = 0;
  int width_ = 0;   // of the finest level
  int height_ = 0;
};

}  // namespace passes
