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

  // Before the frame's first draw: the texture for a source of `width` x
  // `height` texels whose used part is `maxU` x `maxV`, in blocks of
  // `blockTexels` (even: the base programs gather two texels at a time),
  // made anew when the blocks it needs changed. False when it cannot be made.
  bool Ensure(int width, int height, float maxU, float maxV, int blockTexels);
  // Draws every level from `source` (read on the input unit) as Ensure
  // sized it: the base program gets blockTexels and the blocks that cover
  // the used part (the rest of the level is 0). Nothing without a texture;
  // the frame's framebuffer binding is kept, the viewport is not.
  void Draw(GLuint source, ShaderProgram& base, ShaderProgram& reduce, ScreenQuad& quad);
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
  int blocksX_ = 0, blocksY_ = 0, blockTexels_ = 0;  // what Ensure sized it for
};

}  // namespace passes
