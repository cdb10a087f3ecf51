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
  const int next = 1 - pp.index;
  const RenderTarget* outputs[2] = {&pp.spring[next], &pp.phys[next]};
  for (int stage = 0; stage < 2; ++stage) {
    DrawPass(f.programs.physics, *outputs[stage], f.quad,
             {{unit::kInput, field, uniform::kFieldTex},
              {unit::kMask, phys, uniform::kPhysTex},
              {unit::kThird, spring, uniform::kPhysVTex}},
             [&](ShaderProgram& p) {
               p.SetVec2(uniform::kFieldTexel, kFieldTexelX, f.fieldTexelY);
               p.SetFloat(uniform::kDt, f.dt);
               p.SetFloat(uniform::kWarm, pp.warmup.Uniform());
               p.SetFloat(uniform::kInertia, inertia);
               p.SetFloat(uniform::kStage, float(stage));
             });
  }
  pp.Advance();
}

void RunInertiaPass(FrameContext& f, FieldTargets& t) {
  const float aspYX = float(f.viewport.height) / float(std::max(1, f.viewport.width));
  DrawPass(f.programs.inertia, t.inertia, f.quad,
           {{unit::kInput, t.physics.CurrentPhys().TextureName(), uniform::kPhysTex}},
           [&](ShaderProgram& p) { p.SetFloat(uniform::kAspYX, aspYX); });
}

}  // namespace passes
