/*
 * Binds a pass's source textures for the lifetime of a BoundInputs, and also reads the viewport
 * and clears targets.
 */
#include "passes/PassDraw.h"

namespace passes {

BoundInputs::BoundInputs(ShaderProgram& program, std::initializer_list<PassRead> reads) {
  for (const PassRead& r : reads) Bind(program, r);
}

void BoundInputs::Bind(ShaderProgram& program, const PassRead& read) {
  // Further reads are dropped, which keeps units_ within its bounds.
  if (count_ >= kMaxInputs) return;
  glActiveTexture(GL_TEXTURE0 + read.unit);
  glBindTexture(GL_TEXTURE_2D, read.texture);
  if (read.sampler) program.SetInt(read.sampler, GLint(read.unit));
  units_[count_++] = read.unit;
}

// Leaves texture 0 on the units used, not what was bound earlier, and makes unit 0 active.
BoundInputs::~BoundInputs() {
  for (int i = count_ - 1; i >= 0; --i) {
    glActiveTexture(GL_TEXTURE0 + units_[i]);
    glBindTexture(GL_TEXTURE_2D, 0);
  }
  glActiveTexture(GL_TEXTURE0);
}

Viewport Viewport::Current() {
  GLint v[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_VIEWPORT, v);
  return {v[0], v[1], v[2], v[3]};
}

// Only the framebuffer binding is scoped; viewport and clear colour stay changed.
void ClearTarget(const RenderTarget& target) {
  if (!target.IsReady()) return;
  ScopedTargetBinding bind(target.FramebufferName());
  glViewport(0, 0, GLsizei(target.Width()), GLsizei(target.Height()));
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  glClear(GL_COLOR_BUFFER_BIT);
}

}  // namespace passes
