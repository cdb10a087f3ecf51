#pragma once
// What every pass is made of: a program, its inputs on fixed units, a target
// and its viewport, a few uniforms and one quad draw, with the GL state put
// back afterwards (framebuffer bindings, textures, program, unit 0 active).

#include <GL/glew.h>

#include <initializer_list>

#include "glbase/RenderTarget.h"
#include "glbase/ScopedBindings.h"
#include "glbase/ScreenQuad.h"
#include "glbase/ShaderProgram.h"

// One texture a pass reads and the unit it goes on; the program's sampler
// table (given when it was built) says which sampler reads that unit.
struct PassRead {
  GLuint unit;
  GLuint texture;
};

// Binds a pass's inputs; unbinds them (in reverse order) and leaves unit 0
// active when it goes out of scope.
class BoundInputs {
 public:
  static constexpr int kMaxInputs = 16;
  BoundInputs() = default;
  BoundInputs(std::initializer_list<PassRead> reads);
  ~BoundInputs();
  BoundInputs(const BoundInputs&) = delete;
  BoundInputs& operator=(const BoundInputs&) = delete;

  void Bind(const PassRead& read);

 private:
  GLuint units_[kMaxInputs] = {};
  int count_ = 0;
};

// The GL viewport, as read at the start of a frame.
struct Viewport {
  GLint x = 0, y = 0, width = 0, height = 0;
  static Viewport Current();
  void Apply() const { glViewport(x, y, width, height); }
};

// One offscreen draw's target for the length of a scope: its framebuffer
// bound (the draw and read bindings saved) with the viewport over its whole
// size, cleared to (0, 0, 0, 0) when asked. At the end of the scope the
// bindings come back, and the viewport too when one is given (the frame's,
// which it already knows: no query).
class ScopedPassTarget {
 public:
  enum Clear : bool { kKeep = false, kClear = true };
  explicit ScopedPassTarget(const RenderTarget& target, Clear clear = kKeep,
                            const Viewport* restore = nullptr);
  // Only `area` of the target is drawn: the rest keeps what it held.
  ScopedPassTarget(const RenderTarget& target, const Viewport& area);
  ~ScopedPassTarget();
  ScopedPassTarget(const ScopedPassTarget&) = delete;
  ScopedPassTarget& operator=(const ScopedPassTarget&) = delete;

 private:
  ScopedTargetBinding binding_;
  const Viewport* restore_;
};

// What a set of targets is: one size, one format, and whether they start
// transparent black (for passes that read a target before writing it).
struct TargetDesc {
  int width = 0;
  int height = 0;
  GLenum format = GL_RGBA8;
  bool cleared = false;
  RenderTarget::Stencil stencil = RenderTarget::Stencil::kNone;
};

// Frees the targets and makes them all anew from the description, all or
// nothing: when one cannot be made, every target of the set is freed and
// the result is false. Clears leave `viewport` set.
bool MakeTargets(std::initializer_list<RenderTarget*> targets, const TargetDesc& desc,
                 const Viewport& viewport);
bool MakeTargets(RenderTarget* const* targets, int count, const TargetDesc& desc,
                 const Viewport& viewport);
// The same for `count` targets side by side in an array.
bool MakeTargets(RenderTarget* first, int count, const TargetDesc& desc, const Viewport& viewport);

inline Viewport WholeOf(const RenderTarget& target) {
  return {0, 0, GLint(target.Width()), GLint(target.Height())};
}

// One offscreen draw of `program` over `area` of `target` (its viewport);
// bindAndSet(program, inputs) runs with the program in use, binds the inputs
// that depend on the frame and sets the uniforms.
template <class BindAndSet>
void DrawPassOverArea(ShaderProgram& program, const RenderTarget& target, const Viewport& area,
                  ScreenQuad& quad, BindAndSet&& bindAndSet) {
  ScopedPassTarget bind(target, area);
  ScopedProgramUse use(program.ProgramName());
  BoundInputs inputs;
  bindAndSet(program, inputs);
  quad.DrawQuad();
}

// The same over the whole target.
template <class BindAndSet>
void DrawPassBindingInputs(ShaderProgram& program, const RenderTarget& target, ScreenQuad& quad,
                  BindAndSet&& bindAndSet) {
  DrawPassOverArea(program, target, WholeOf(target), quad, bindAndSet);
}

// The same draw for a fixed list of inputs; setUniforms(program) runs with
// the inputs bound.
template <class SetUniforms>
void DrawPassReading(ShaderProgram& program, const RenderTarget& target, ScreenQuad& quad,
              std::initializer_list<PassRead> reads, SetUniforms&& setUniforms) {
  DrawPassBindingInputs(program, target, quad, [&](ShaderProgram& p, BoundInputs& inputs) {
    for (const PassRead& r : reads) inputs.Bind(r);
    setUniforms(p);
  });
}
