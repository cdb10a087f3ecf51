#include "passes/PhysicsPasses.h"

#include <algorithm>

#include "glbase/TileQuads.h"
#include "passes/FieldTargets.h"
#include "passes/FrameContext.h"
#include "passes/PassBindings.h"
#include "passes/PassPrograms.h"

namespace passes {

namespace {

// The stencil bit of the field texels where the flow may be weighed.
constexpr GLuint kFlowMark = 1u;

// The flow tile test of the current field into the pair's flow flags, and
// their tiles marked in the stencil of `out`, bound with the stencil test
// on and the viewport over it.
void MarkFlowTiles(FrameContext& f, PhysicsPairs& pp, GLuint field,
                   const TwoTargetFramebuffer& out) {
  DrawPass(f.programs.flowTiles, pp.flowFlags, f.quad, {{unit::kInput, field}},
           [&](ShaderProgram& p) {
             p.SetVec2(uniform::kFieldTexel, kFieldTexelX, f.fieldTexelY);
             p.SetInt(tile_quads::kTilePixels, kFlowTilePixels);
           });
  glViewport(0, 0, GLsizei(out.Width()), GLsizei(out.Height()));
  glClear(GL_STENCIL_BUFFER_BIT);
  ShaderProgram& marks = f.programs.tileMarks;
  ScopedProgramUse use(marks.ProgramName());
  BoundInputs flags({{unit::kInput, pp.flowFlags.TextureName()}});
  tile_quads::MarkFlaggedTiles(marks, f.quad, pp.flowFlags, kFlowTilePixels, int(out.Width()),
                               int(out.Height()), kFlowMark, tile_quads::Channels::kRed);
}

}  // namespace

void RunPhysics(FrameContext& f, FieldTargets& t, float inertia) {
  PhysicsPairs& pp = t.physics;
  const GLuint field = t.field.Current().TextureName();
  const GLuint phys = pp.CurrentPhys().TextureName();
  const GLuint spring = pp.CurrentSpring().TextureName();
  const TwoTargetFramebuffer& out = pp.both[1 - pp.index];

  // Both stages share every formula and input: one draw writes the spring
  // state and the physics field together. Where the field is flat the
  // flow's weight is 0: those tiles take the form without the flow, which
  // a software rasteriser otherwise runs for every texel. Every texel is
  // shaded as one draw over the whole field would shade it.
  ScopedTargetBinding bind(out.FramebufferName());
  ScopedStencilTest stencil;
  MarkFlowTiles(f, pp, field, out);
  BoundInputs inputs({{unit::kInput, field}, {unit::kMask, phys}, {unit::kThird, spring}});
  const struct {
    ShaderProgram* program;
    GLint marks;
  } forms[] = {{&f.programs.physicsQuiet, 0}, {&f.programs.physics, GLint(kFlowMark)}};
  for (const auto& form : forms) {
    ShaderProgram& p = *form.program;
    ScopedProgramUse use(p.ProgramName());
    p.SetVec2(uniform::kFieldTexel, kFieldTexelX, f.fieldTexelY);
    p.SetFloat(uniform::kDt, f.dt);
    p.SetFloat(uniform::kWarm, pp.warmup.Uniform());
    p.SetFloat(uniform::kInertia, inertia);
    glStencilFunc(GL_EQUAL, form.marks, kFlowMark);
    f.quad.DrawQuad();
  }
  pp.Advance();
}

void RunInertiaPass(FrameContext& f, FieldTargets& t) {
  const float aspYX = float(f.viewport.height) / float(std::max(1, f.viewport.width));
  DrawPass(f.programs.inertia, t.inertia, f.quad,
           {{unit::kInput, t.physics.CurrentPhys().TextureName()}},
           [&](ShaderProgram& p) { p.SetFloat(uniform::kAspYX, aspYX); });
}

}  // namespace passes
