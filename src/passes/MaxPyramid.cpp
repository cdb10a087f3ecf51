/*
 * Reduces a texture to a mip chain of block maxima, drawing the finest level from the source and
 * each coarser one from the level below. Ensure comes first each frame: it picks the block grid
 * that Draw reads and rebuilds the texture, with a framebuffer per level, when the sides change.
 * If it fails, the grid stays zero and Draw does nothing.
 */
#include "passes/MaxPyramid.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "glbase/PassDraw.h"
#include "glbase/ScopedBindings.h"
#include "passes/PassBindings.h"

namespace passes {

namespace {

// Gives 1 for n of 1 or less; the cap at 2^24 keeps the shift from overflowing.
int PowerOfTwoAtLeast(int n) {
  int p = 1;
  while (p < n && p < (1 << 24)) p <<= 1;
  return p;
}

// The levels of the texture bound on the active unit that reads can see.
// While a level is drawn only the one below is in range: the level drawn
// is then no feedback loop.
void LevelRange(int base, int max) {
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, base);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, max);
}

}  // namespace

MaxPyramid::~MaxPyramid() {
  assert(!texture_ && "a max pyramid is released before it is destroyed");
}

bool MaxPyramid::Make(int width, int height) {
  Release();
  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  if (width <= 0 || height <= 0 || width > maxSize || height > maxSize) return false;
  // One level per halving of the longer side down to 1: 256 x 64 gives 9 levels, the shorter side
  // staying at 1 from level 6 on.
  int levels = 1;
  while ((std::max(width, height) >> (levels - 1)) > 1) ++levels;
  if (levels > kMaxLevels) return false;

  glGenTextures(1, &texture_);
  if (!texture_) return false;
  {
    ffglex::ScopedTextureBinding bind(GL_TEXTURE_2D, texture_);
    for (int n = 0; n < levels; ++n)
      glTexImage2D(GL_TEXTURE_2D, n, GL_R32F, std::max(1, width >> n), std::max(1, height >> n), 0,
                   GL_RED, GL_FLOAT, nullptr);
    // Nearest in texel and level, since a blend of neighbouring maxima could fall below the true
    // bound.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }
  // Set before the framebuffers are made, so that Release on a failure below deletes them all.
  levels_ = levels;
  width_ = width;
  height_ = height;
  glGenFramebuffers(levels, framebuffers_.data());
  for (int n = 0; n < levels; ++n) {
    ScopedTargetBinding bind(framebuffers_[n]);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, n);
    if (!framebuffers_[n] || glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      Release();
      return false;
    }
  }
  return true;
}

bool MaxPyramid::Ensure(int width, int height, float maxU, float maxV, int blockTexels) {
  blocksX_ = blocksY_ = blockTexels_ = 0;
  if (blockTexels <= 0) return false;
  // The blocks that hold a filtered read of the used part: up to its far edge.
  const double pictureX = std::ceil(double(width) * double(std::clamp(maxU, 0.0f, 1.0f)));
  const double pictureY = std::ceil(double(height) * double(std::clamp(maxV, 0.0f, 1.0f)));
  // The extra block covers the texel past the far edge that a filtered read can touch: 1920 texels
  // in blocks of 8 give 241 blocks, so a side of 256.
  const int blocksX = int(pictureX) / blockTexels + 1;
  const int blocksY = int(pictureY) / blockTexels + 1;
  const int sideX = PowerOfTwoAtLeast(blocksX);
  const int sideY = PowerOfTwoAtLeast(blocksY);
  if ((sideX != width_ || sideY != height_ || !texture_) && !Make(sideX, sideY)) return false;
  // Stored only now, because Make goes through Release, which zeroes them.
  blocksX_ = blocksX;
  blocksY_ = blocksY;
  blockTexels_ = blockTexels;
  return true;
}

void MaxPyramid::Draw(GLuint source, ShaderProgram& base, ShaderProgram& reduce,
                      ScreenQuad& quad) {
  if (blockTexels_ <= 0 || !texture_) return;
  const int blocksX = blocksX_, blocksY = blocksY_, blockTexels = blockTexels_;
  {
    ScopedTargetBinding bind(framebuffers_[0]);
    glViewport(0, 0, width_, height_);
    ScopedProgramUse use(base.ProgramName());
    BoundInputs inputs({{unit::kInput, source}});
    base.SetInt(uniform::kBlockTexels, blockTexels);
    base.SetVec2(uniform::kBlocks, float(blocksX), float(blocksY));
    quad.DrawQuad();
  }
  ScopedProgramUse use(reduce.ProgramName());
  BoundInputs inputs({{unit::kInput, texture_}});
  // LevelRange acts on the active unit, so that has to be the one holding the pyramid.
  glActiveTexture(GL_TEXTURE0 + unit::kInput);
  for (int n = 1; n < levels_; ++n) {
    LevelRange(n - 1, n - 1);
    ScopedTargetBinding bind(framebuffers_[n]);
    glViewport(0, 0, std::max(1, width_ >> n), std::max(1, height_ >> n));
    quad.DrawQuad();
  }
  // Opens the whole chain again; otherwise later reads would stay limited to the last level used
  // as a source.
  LevelRange(0, levels_ - 1);
}

void MaxPyramid::Release() {
  if (levels_ > 0) glDeleteFramebuffers(levels_, framebuffers_.data());
  framebuffers_.fill(0);
  if (texture_) glDeleteTextures(1, &texture_);
  texture_ = 0;
  levels_ = 0;
  width_ = 0;
  height_ = 0;
  blocksX_ = blocksY_ = blockTexels_ = 0;
}

}  // namespace passes
