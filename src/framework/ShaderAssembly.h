#pragma once
// Turns an effect's GLSL source into the texts of its main, pre-pass and
// state-pass programs: fixed framework pieces (defines, prelude, safe-math
// block, common library, a main) around the effect's source, with the
// effect's main renamed and the guarded built-ins substituted. Pure text
// work, done once while an effect is constructed; no GL involved.
//
// The texts returned still lack the standard fragment header and the
// parameter uniform declarations, which the shader base prepends when it
// compiles them.

#include <string>

namespace assembly {

struct AssemblyInput {
  std::string source;          // the effect's GLSL
  bool studio3D = false;       // compile the studio 3D step of the wrapper main
  bool frameworkMotion = false;  // compile the motion reveal of the wrapper main
  bool preEnabled = false;     // build the pre-pass program
  bool stateEnabled = false;   // build the state-pass program
  bool quietTiles = false;     // build the tile test; the source defines fxTileBusy
};

struct AssembledPrograms {
  bool genericInertia = false;  // the wrapper main displaces by the body's inertia
  std::string mainText;
  std::string preText;    // empty unless preEnabled
  std::string stateText;  // empty unless stateEnabled
  std::string tilesText;  // empty unless quietTiles
};

AssembledPrograms AssembleEffectPrograms(const AssemblyInput& input);

// True when the source names neither "bodyVel" nor "inertia" anywhere
// (comments and longer identifiers count): such an effect leaves the body's
// movement to the framework.
bool DetectGenericInertia(const std::string& source);

// The three #define lines that open the main program; no line break after the
// last value.
std::string DefinesText(bool genericInertia, bool studio3D, bool frameworkMotion);

// Replaces calls of smoothstep, normalize, sqrt, pow, atan, log2 and log (in
// that order) by their guarded fx versions. A call is the name not preceded
// by a letter, digit, '.' or '_' and followed, after spaces or tabs only, by
// '('. Comments are not skipped.
std::string RewriteSafeMath(std::string text);

// The first occurrence only; the text unchanged when there is none.
std::string ReplaceFirst(std::string text, const std::string& from, const std::string& to);
// Every occurrence, left to right, resuming after each inserted text.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to);

// The family's helpers (the SETUP opening, finish() and small picture
// helpers) followed by the effect's own source: what an effect of the family
// passes as its source. finish() reads the Volume_3D and Mix parameters, so an
// effect that uses the helpers declares both.
std::string WithFamilyHelpers(const char* effectSource);

// The shared library every program contains (common functions, studio 3D,
// physics helpers), before the safe-math rewrite.
std::string CommonLibraryText();

}  // namespace assembly
