#pragma once
// What a program is built from, for every table of programs: its vertex
// text, its fragment text and the define lines that specialise the fragment
// (placed after its version line, glbase/GlslDefines.h).

#include <string>

#include "glbase/GlslDefines.h"

struct ProgramSource {
  const char* vertex = nullptr;
  const char* fragment = nullptr;
  std::string defines;

  // The fragment text as it is compiled.
  std::string FragmentText() const {
    return defines.empty() ? std::string(fragment ? fragment : "")
                           : glsl_text::AfterVersionLine(fragment ? fragment : "", defines);
  }
};
