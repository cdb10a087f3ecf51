#pragma once
// The field passes of a frame at field resolution (480 texels wide), in
// their order, as rows of one table: mask, its blurs, the temporal blend
// into the field pair, the physics' signal, motion, physics and the inertia
// low-pass.
//
// Adding a field pass: write its GLSL (src/passes/<name>.glsl), give it a
// program row in PassPrograms and its sampler units in PassBindings.h, and
// add one row here: what it reads on which unit, what it writes, its
// uniforms and when it is wanted. A write to a pair draws into its next
// target and advances it; a read of a pair reads its current one. Only a
// pass that needs more than one draw (a split by tiles, several outputs)
// has a run function instead of a program.

#include <GL/glew.h>

#include "glbase/SamplerTable.h"
#include "passes/FrameControls.h"

class ShaderProgram;

namespace passes {

struct FrameContext;
struct FieldTargets;
struct PassPrograms;

// The textures field passes read and write, by name.
enum class FieldTexture {
  kNone,
  kInput,
  kMask,
  kBlur,
  kField,
  kMotion,
  kPhysics,
  kInertia,
  kSignal
};

struct FieldRead {
  GLuint unit = 0;
  FieldTexture from = FieldTexture::kNone;
};

struct FieldPass {
  const char* name;
  // When the pass runs this frame; null: always.
  bool (*wanted)(const FrameContext& frame, const FrameControls& controls,
                 const FieldTargets& targets);
  // One draw: the program, what it writes and reads, and its uniforms.
  ShaderProgram PassPrograms::*program;
  FieldTexture writes;
  FieldRead reads[2];
  // Null: the pass has none.
  void (*uniforms)(ShaderProgram& program, const FrameContext& frame,
                   const FrameControls& controls, const FieldTargets& targets);
  // More than one draw: the pass runs itself (program and uniforms unused).
  void (*run)(FrameContext& frame, FieldTargets& targets, const FrameControls& controls);
};

TableView<FieldPass> FieldPassRows();

// Whether the inertia low-pass runs this frame (the inertia row's wanted,
// which the frame's plan also reports).
bool InertiaPassOn(const FrameContext& frame, const FrameControls& controls,
                   const FieldTargets& targets);

// Every wanted row, in order.
void RunFieldPasses(FrameContext& frame, FieldTargets& targets, const FrameControls& controls);

}  // namespace passes
