/*
 * Runs the field passes by walking one table from top to bottom. A row either draws its program
 * into the target it names or hands over to a function of its own, and a row whose condition fails
 * is passed over. Textures are looked up as each row runs, so a row reads what the rows above it
 * left in the shared targets, and the row order is part of the result.
 */
#include "passes/FieldPasses.h"

#include <algorithm>

#include "framework/FXBase.h"
#include "passes/FieldTargets.h"
#include "passes/FrameContext.h"
#include "passes/MaskField.h"
#include "passes/PassBindings.h"
#include "passes/PassPrograms.h"
#include "passes/PhysicsPasses.h"

namespace passes {

namespace {

using T = FieldTexture;
using P = PassPrograms;

// The pair a pass writes, or null for a single target.
TargetPair* PairOf(FieldTargets& t, T which) {
  if (which == T::kField) return &t.field;
  if (which == T::kMotion) return &t.motion;
  return nullptr;
}

const RenderTarget& Written(FieldTargets& t, T which) {
  // A pair is written through Next() because its pass may sample Current() in the same draw, as
  // field blend and motion do; GL leaves sampling the texture being drawn into undefined.
  if (TargetPair* pair = PairOf(t, which)) return pair->Next();
  switch (which) {
    case T::kMask: return t.mask;
    case T::kBlur: return t.blur;
    case T::kSignal: return t.signal;
    // Reached for kInertia. A row that writes kNone has to supply run, since drawing it would land
    // here too.
    default: return t.inertia;
  }
}

GLuint Read(const FrameContext& f, const FieldTargets& t, T which) {
  switch (which) {
    case T::kInput: return f.input.name;
    case T::kMask: return t.mask.TextureName();
    case T::kBlur: return t.blur.TextureName();
    case T::kField: return t.field.Current().TextureName();
    case T::kMotion: return t.motion.Current().TextureName();
    case T::kPhysics: return t.physics.CurrentPhys().TextureName();
    case T::kInertia: return t.inertia.TextureName();
    case T::kSignal: return t.signal.TextureName();
    case T::kNone: break;
  }
  return 0;
}

bool SignalOn(const FrameContext&, const FrameControls&, const FieldTargets&) {
  return kSignalCopy;
}

bool MotionOn(const FrameContext& f, const FrameControls&, const FieldTargets&) {
  return f.settings.motionEnabled;
}

}  // namespace

bool InertiaPassOn(const FrameContext&, const FrameControls& c, const FieldTargets& t) {
  // DrawRow does not test its target, so readiness has to be part of the row's condition.
  return c.inertiaPass && t.inertia.IsReady();
}

namespace {

void MaskUniforms(ShaderProgram& p, const FrameContext& f, const FrameControls& c,
                  const FieldTargets&) {
  p.SetVec2(uniform::kMaxUV, f.input.usedU, f.input.usedV);
  p.SetVec2(uniform::kFieldTexel, kFieldTexelX, f.fieldTexelY);
  p.SetFloat(uniform::kMaskMode, c.mask.maskMode);
  p.SetFloat(uniform::kLumaKey, c.mask.lumaKey);
}

void BlendUniforms(ShaderProgram& p, const FrameContext&, const FrameControls& c,
                   const FieldTargets& t) {
  p.SetFloat(uniform::kAmin, c.mask.amin);
  p.SetFloat(uniform::kWarm, t.field.warmup.Uniform());
}

void MotionUniforms(ShaderProgram& p, const FrameContext& f, const FrameControls& c,
                    const FieldTargets& t) {
  p.SetVec2(uniform::kMaxUV, f.input.usedU, f.input.usedV);
  p.SetVec2(uniform::kFieldTexel, kFieldTexelX, f.fieldTexelY);
  p.SetFloat(uniform::kSens, c.motion.sensitivity);
  p.SetFloat(uniform::kDecay, c.motion.decay);
  p.SetFloat(uniform::kWarm, t.motion.warmup.Uniform());
}

void InertiaUniforms(ShaderProgram& p, const FrameContext& f, const FrameControls&,
                     const FieldTargets&) {
  // Height over width: 1920 x 1080 gives 0.5625. A width of 0 counts as 1, which avoids dividing
  // by zero.
  p.SetFloat(uniform::kAspYX, float(f.viewport.height) / float(std::max(1, f.viewport.width)));
}

void Blurs(FrameContext& f, FieldTargets& t, const FrameControls&) { RunMaskBlurs(f, t); }

void Physics(FrameContext& f, FieldTargets& t, const FrameControls& c) {
  RunPhysics(f, t, c.inertia);
}

// A unit's name need not match what is bound to it: field blend gets the mask on kInput and the
// previous field on kMask.
const FieldPass kRows[] = {
    {"mask", nullptr, &P::mask, T::kMask, {{unit::kInput, T::kInput}}, MaskUniforms, nullptr},
    {"blurs", nullptr, nullptr, T::kNone, {}, nullptr, Blurs},
    {"field blend", nullptr, &P::fieldBlend, T::kField,
     {{unit::kInput, T::kMask}, {unit::kMask, T::kField}}, BlendUniforms, nullptr},
    {"signal", SignalOn, &P::signalCopy, T::kSignal, {{unit::kInput, T::kField}}, nullptr,
     nullptr},
    {"motion", MotionOn, &P::motion, T::kMotion,
     {{unit::kInput, T::kInput}, {unit::kMask, T::kMotion}}, MotionUniforms, nullptr},
    {"physics", nullptr, nullptr, T::kNone, {}, nullptr, Physics},
    {"inertia", InertiaPassOn, &P::inertia, T::kInertia, {{unit::kInput, T::kPhysics}},
     InertiaUniforms, nullptr},
};

void DrawRow(const FieldPass& row, FrameContext& f, FieldTargets& t, const FrameControls& c) {
  DrawPassBindingInputs(f.programs.*row.program, Written(t, row.writes), f.quad,
                        [&](ShaderProgram& p, BoundInputs& inputs) {
                          for (const FieldRead& r : row.reads)
                            if (r.from != T::kNone) inputs.Bind({r.unit, Read(f, t, r.from)});
                          if (row.uniforms) row.uniforms(p, f, c, t);
                        });
  // Must follow the draw. With texture A current and B next, field blend reads A and writes B;
  // after the advance, the signal row's read of the field gives B.
  if (TargetPair* pair = PairOf(t, row.writes)) pair->Advance();
}

}  // namespace

TableView<FieldPass> FieldPassRows() { return kRows; }

void RunFieldPasses(FrameContext& f, FieldTargets& t, const FrameControls& c) {
  for (const FieldPass& row : kRows) {
    // A null condition means the row always runs. A skipped row does not advance its pair, so the
    // current texture stays as it was.
    if (row.wanted && !row.wanted(f, c, t)) continue;
    if (row.run) {
      row.run(f, t, c);
    } else {
      DrawRow(row, f, t, c);
    }
  }
}

}  // namespace passes
