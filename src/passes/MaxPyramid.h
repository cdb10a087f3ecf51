#pragma once
// The largest of a value over blocks of a texture's texels, as a texture
// with a level per doubling of the block (level n merges 2^n x 2^n blocks),
// so that the value anywhere in a rectangle is bounded from a few texels at
// the right level (maxOverBlocks in the common library). The finest level
// is a power of two a side, so every level halves exactly; a base program
// draws it, the reduce program each level above.

#include <GL/glew.h>

#include <array>

#include "glbase/ScreenQuad.h"
#include "glbase/ShaderProgram.h"

namespace passes {

class MaxPyramid {
 public:
  static constexpr int kMaxLevels = 16;

  MaxPyramid() = default;
  ~MaxPyramid();
  MaxPyramid(const MaxPyramid&) = delete;
  MaxPyramid& operator=(const MaxPyramid&) = delete;

  // Draws every level from `source` (`width` x `height` texels, the used
  // part `maxU` x `maxV` of it, read on the input unit) in blocks of
  // `blockTexels` (even: the base programs gather two texels at a time),
  // after making the texture when the blocks it needs changed. The base
  // program gets blockTexels and the blocks that cover the used part (the
  // rest of the level is 0). False when it cannot be made; the frame's framebuffer binding
  // is kept, the viewport is not.
  bool Draw(GLuint source, int width, int height, float maxU, float maxV, int blockTexels,
            ShaderProgram& base, ShaderProgram& reduce, ScreenQuad& quad);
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
