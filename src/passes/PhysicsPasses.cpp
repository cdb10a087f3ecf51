#include "passes/PhysicsPasses.h"


#include "glbase/TileQuads.h"
#include "passes/FieldTargets.h"
#include "passes/FrameContext.h"
#include "passes/PassBindings.h"
#include "passes/PassPrograms.h"
#include "passes/SplitDraw.h"

namespace passes {

void RunPhysics(FrameContext& f, FieldTargets& t, float inertia) {
  PhysicsPairs& pp = t.physics;
  const GLuint signal = t.PhysicsSignal();
  const GLuint phys = pp.CurrentPhys().TextureName();
  const GLuint spring = pp.CurrentSpring().TextureName();
  const MultiTargetFramebuffer& out = pp.both[1 - pp.index];

  // Where the field is flat the flow's weight is 0: the tiles the flow
  // tile test leaves unflagged take the form without the flow.
  if (kFrameShortcuts) {
    DrawPassReading(f.programs.flowTiles, t.tileFlags, f.quad, {{unit::kInput, signal}},
             [&](ShaderProgram& p) {
               p.SetVec2(uniform::kFieldTexel, kFieldTexelX, f.fieldTexelY);
               p.SetInt(tile_quads::kTilePixels, kFieldTilePixels);
             });
  }
  // Both stages share every formula and input: one draw writes the spring
  // state and the physics field together.
  ScopedTargetBinding bind(out.FramebufferName());
  DrawTwoForms(f, t.tileFlags, int(out.Width()), int(out.Height()),
               {f.programs.physicsQuiet, f.programs.physics},
               {{unit::kInput, signal}, {unit::kMask, phys}, {unit::kThird, spring}},
               [&](ShaderProgram& p) {
                 p.SetVec2(uniform::kFieldTexel, kFieldTexelX, f.fieldTexelY);
                 p.SetFloat(uniform::kDt, f.dt);
                 p.SetFloat(uniform::kWarm, pp.warmup.Uniform());
                 p.SetFloat(uniform::kInertia, inertia);
               });
  pp.Advance();
}

}  // namespace passes
