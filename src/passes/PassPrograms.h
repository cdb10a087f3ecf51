#pragma once
// The framework's own pass programs, one row each in a program table. All
// but the effect's own (pre, state, tiles) are built from a pass vertex
// shader and one fragment text; identical programs of instances in one
// context are one GL program (program cache).

#include <string>

#include "glbase/ProgramTable.h"
#include "glbase/ShaderProgram.h"

class FXBase;

namespace passes {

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
  // The physics' signal: the field's two channels physics reads.
  ShaderProgram signalCopy;
  ShaderProgram inertia;
  // Quiet tiles: the effect's tile test, the finest levels of the alpha
  // coverage, of the displacement pyramid and (with the studio light) of
  // the mask field's height pyramid and the reduce above them, and the copy
  // of the split main pass to the host.
  ShaderProgram tiles;
  ShaderProgram coverage;
  ShaderProgram displacement;
  ShaderProgram height;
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

// The table's rows read the effect for its own programs (the pre, state and
// tiles programs, prepared like the main program) and for its settings; the
// pass programs need no effect, and with none an effect program's source is
// empty.
using PassProgramRow = ProgramRow<PassPrograms, FXBase>;

// Every row, in the order GL initialisation builds them.
const ProgramTable<PassPrograms, FXBase>& PassProgramTable();

}  // namespace passes
