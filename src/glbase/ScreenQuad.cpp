/*
 * Uploads one quad, upright or flipped, and draws it from its own vertex array. A second, empty
 * vertex array serves draws that use no vertex data. InitQuad has to succeed before either draw
 * does anything, and FreeQuad returns the object to its empty state.
 */
#include "glbase/ScreenQuad.h"

#include <cstdint>

namespace {
// u, v, x, y, z per vertex: two triangles over clip space.
const float kQuad[6][5] = {
    {0, 1, -1, 1, 0}, {1, 1, 1, 1, 0}, {0, 0, -1, -1, 0},
    {0, 0, -1, -1, 0}, {1, 1, 1, 1, 0}, {1, 0, 1, -1, 0},
};
// Same positions with v inverted: the top left corner (-1, 1) has v 0 here and 1 in kQuad.
const float kQuadFlipped[6][5] = {
    {0, 0, -1, 1, 0}, {1, 0, 1, 1, 0}, {0, 1, -1, -1, 0},
    {0, 1, -1, -1, 0}, {1, 0, 1, 1, 0}, {1, 1, 1, -1, 0},
};
static_assert(sizeof kQuad == 120, "six vertices of five floats");
constexpr GLsizei kStride = 5 * sizeof(float);
}  // namespace

bool ScreenQuad::InitQuad(bool flipped) {
  glGenVertexArrays(1, &vao_);
  glGenVertexArrays(1, &emptyVao_);
  glGenBuffers(1, &vbo_);
  if (!vao_ || !vbo_ || !emptyVao_) {
    FreeQuad();
    return false;
  }
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, sizeof kQuad, flipped ? kQuadFlipped : kQuad, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  // Attribute 0 is the position, starting 8 bytes into each 20-byte vertex; attribute 1 is u, v at
  // its start.
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, kStride,
                        reinterpret_cast<const void*>(std::uintptr_t{2 * sizeof(float)}));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, kStride, nullptr);
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  return true;
}

void ScreenQuad::DrawQuad() {
  if (!vao_ || !vbo_) return;
  glBindVertexArray(vao_);
  glDrawArrays(GL_TRIANGLES, 0, 6);
  glBindVertexArray(0);
}

void ScreenQuad::DrawVertices(GLsizei count) {
  if (!emptyVao_ || count <= 0) return;
  // A core profile refuses to draw with no vertex array bound, even when the shader reads no
  // attributes.
  glBindVertexArray(emptyVao_);
  glDrawArrays(GL_TRIANGLES, 0, count);
  glBindVertexArray(0);
}

void ScreenQuad::FreeQuad() {
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (emptyVao_) glDeleteVertexArrays(1, &emptyVao_);
  vbo_ = 0;
  vao_ = 0;
  emptyVao_ = 0;
}
