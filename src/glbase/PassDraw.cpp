/*
 * Handles the GL state around offscreen passes with scope objects: input textures are bound and
 * unbound, and a target's framebuffer and viewport are set for a draw. It also builds sets of
 * render targets, where the MakeTargets overloads differ only in how they reach the i-th target
 * and share one template.
 */
#include "glbase/PassDraw.h"

BoundInputs::BoundInputs(std::initializer_list<PassRead> reads) {
  for (const PassRead& r : reads) Bind(r);
}

void BoundInputs::Bind(const PassRead& read) {
  // A read past the sixteenth is dropped without binding anything, which keeps units_ within its
  // bounds.
  if (count_ >= kMaxInputs) return;
  glActiveTexture(GL_TEXTURE0 + read.unit);
  glBindTexture(GL_TEXTURE_2D, read.texture);
  units_[count_++] = read.unit;
}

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

// Only the pointer to the viewport is kept, so the caller's object must outlive this scope.
ScopedPassTarget::ScopedPassTarget(const RenderTarget& target, Clear clear,
                                   const Viewport* restore)
    : binding_(target.FramebufferName()), restore_(restore) {
  glViewport(0, 0, GLsizei(target.Width()), GLsizei(target.Height()));
  if (clear) {
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
  }
}

// With no viewport to restore, `area` stays set after the scope ends.
ScopedPassTarget::ScopedPassTarget(const RenderTarget& target, const Viewport& area)
    : binding_(target.FramebufferName()), restore_(nullptr) {
  area.Apply();
}

ScopedPassTarget::~ScopedPassTarget() {
  // This runs before binding_ is destroyed, so the viewport returns first and the framebuffer
  // bindings after it.
  if (restore_) restore_->Apply();
}

namespace {

template <class At>
bool MakeEach(int count, At at, const TargetDesc& d, const Viewport& viewport) {
  // CreateTarget refuses a target that still holds a framebuffer, so the whole set is emptied
  // first.
  for (int i = 0; i < count; ++i) at(i).FreeTarget();
  // Checked while still signed: a width of -1 would turn into 4294967295 in the cast to GLuint.
  bool made = d.width > 0 && d.height > 0;
  for (int i = 0; made && i < count; ++i)
    made = at(i).CreateTarget(GLuint(d.width), GLuint(d.height), d.format, d.stencil);
  if (!made) {
    for (int i = 0; i < count; ++i) at(i).FreeTarget();
    return false;
  }
  if (d.cleared) {
    // Each scope object lives for one iteration and leaves the viewport at its target's size,
    // hence the single Apply after the loop.
    for (int i = 0; i < count; ++i) ScopedPassTarget clear(at(i), ScopedPassTarget::kClear);
    viewport.Apply();
  }
  return true;
}

}  // namespace

bool MakeTargets(std::initializer_list<RenderTarget*> targets, const TargetDesc& desc,
                 const Viewport& viewport) {
  return MakeTargets(targets.begin(), int(targets.size()), desc, viewport);
}

bool MakeTargets(RenderTarget* const* targets, int count, const TargetDesc& desc,
                 const Viewport& viewport) {
  return MakeEach(
      count, [targets](int i) -> RenderTarget& { return *targets[i]; }, desc, viewport);
}

bool MakeTargets(RenderTarget* first, int count, const TargetDesc& desc, const Viewport& viewport) {
  return MakeEach(count, [first](int i) -> RenderTarget& { return first[i]; }, desc, viewport);
}
