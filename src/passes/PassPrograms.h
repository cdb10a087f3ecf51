#pragma once
// The framework's own pass programs. All but the pre and state programs are
// built from the shared pass vertex shader and one fragment text; identical
// programs of instances in one context are one GL program (program cache).

#include <string>

#include "glbase/SamplerTable.h"
#include "glbase/ShaderProgram.h"

class FXBase;
struct FXSettings;

namespace passes {

// The once-per-frame inertia low-pass fragment shader.
extern const char* const kInertiaFS;

struct PassPrograms {
  ShaderProgram mask;
  ShaderProgram blur;
  // The blur where the zero tile test found its source 0 all around, and
  // that test.
  ShaderProgram blurQuiet;
  ShaderProgram zeroTiles;
  ShaderProgram motion;
  ShaderProgram state;
  ShaderProgram pre;
  ShaderProgram history;
  ShaderProgram physics;
  // The physics draw where the flow tile test found the flow unused, and
  // that test.
  ShaderProgram physicsQuiet;
  ShaderProgram flowTiles;
  ShaderProgram stabilise;
  // The same where the pair has the input's size: every read is of one
  // texel.
  ShaderProgram stabiliseTexels;
  ShaderProgram fieldBlend;
  ShaderProgram inertia;
  // Quiet tiles: the effect's tile test, the finest levels of the alpha
  // coverage and of the displacement pyramid and the reduce above them,
  // and the copy of the split main pass to the host.
  ShaderProgram tiles;
  ShaderProgram coverage;
  ShaderProgram displacement;
  ShaderProgram maxReduce;
  ShaderProgram texelCopy;
  // Tiles marked in a stencil, for every split draw.
  ShaderProgram tileMarks;
  // Compiled by the first frame that needs them; a failure is final until
  // the next GL release.
  ShaderProgram reveal;
  ShaderProgram upscale;
  bool revealFailed = false;
  bool upscaleFailed = false;

  // Builds the programs of GL initialisation in their fixed order, stopping
  // at the first failure.
  bool Build(FXBase& fx);
  // Ready, or compiled now; false once it has failed.
  bool EnsureReveal();
  bool EnsureUpscale();
  // Frees every program and clears the failed-once flags.
  void Release();
};

// One program of the set: where it lives, what it is built from, when, and
// its samplers' units. Build, the lazy builds and Release walk the rows.
struct PassProgramRow {
  const char* name;
  ShaderProgram PassPrograms::*program;
  // The pass's fragment text, or for an effect program (prepared like the
  // main program) the text the effect assembled.
  const char* fragment;
  const std::string& (FXBase::*effectText)() const;
  // Built at GL initialisation when this holds; null: built by the first
  // frame that needs it, with a failed-once flag.
  bool (*wanted)(const FXSettings&);
  bool PassPrograms::*failed;
  SamplerTable samplers;
  // The vertex text of a pass program; null: the shared pass vertex shader.
  const char* vertex = nullptr;
  // A name the fragment text's form is defined by (its quiet form, say);
  // null: none.
  const char* define = nullptr;
};

// What a pass program is built from, and its fragment text as it is
// compiled, with its define.
ProgramSource PassSource(const PassProgramRow& row);
std::string PassFragmentText(const PassProgramRow& row);

// Every row, in the order GL initialisation builds them.
TableView<PassProgramRow> PassProgramRows();

}  // namespace passes
