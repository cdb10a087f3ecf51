#pragma once
// What a program is built from, for every table of programs: its vertex
// text, its fragment text and the define lines that specialise the fragment
// (placed after its version line, glbase/GlslDefines.h). It holds its
// texts, since some are assembled for the build (an effect's programs).

#include <string>

#include "glbase/GlslDefines.h"

struct ProgramSource {
  std::string vertex;
  std::string fragment;
  std::string defines;

  // The fragment text as it is compiled.
  std::string FragmentText() const {
    return defines.empty() ? fragment : glsl_text::AfterVersionLine(fragment, defines);
  }
};
