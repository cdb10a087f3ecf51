#include "passes/PhysicsPasses.h"

#include <algorithm>

#include "passes/FieldTargets.h"
#include "passes/FrameContext.h"
#include "passes/PassBindings.h"
#include "passes/PassPrograms.h"

namespace passes {

void RunPhysics(FrameContext& f, FieldTargets& t, float inertia) {
  PhysicsPairs& pp = t.physics;
  const GLuint field = t.field.Current().TextureName();
  const GLuint phys = pp.CurrentPhys().TextureName();
  const GLuint spring = pp.CurrentSpring().TextureName();
  const TwoTargetFramebuffer& out = pp.both[1 - pp.index];
  ShaderProgram& p = f.programs.physics;

  // Both stages share every formula and input: one draw writes the spring
  // state and the physics field together.
  ScopedTargetBinding bind(out.FramebufferName());
  glViewport(0, 0, GLsizei(out.Width()), GLsizei(out.Height()));
  ScopedProgramUse use(p.ProgramName());
  BoundInputs inputs({{unit::kInput, field}, {unit::kMask, phys}, {unit::kThird, spring}});
  p.SetVec2(uniform::kFieldTexel, kFieldTexelX, f.fieldTexelY);
  p.SetFloat(uniform::kDt, f.dt);
  p.SetFloat(uniform::kWarm, pp.warmup.Uniform());
  p.SetFloat(uniform::kInertia, inertia);
  f.quad.DrawQuad();
  pp.Advance();
}

void RunInertiaPass(FrameContext& f, FieldTargets& t) {
  const float aspYX = float(f.viewport.height) / float(std::max(1, f.viewport.width));
  DrawPass(f.programs.inertia, t.inertia, f.quad,
           {{unit::kInput, t.physics.CurrentPhys().TextureName()}},
           [&](ShaderProgram& p) { p.SetFloat(uniform::kAspYX, aspYX); });
}

}  // namespace passes
