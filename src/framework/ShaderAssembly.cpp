/*
 * Builds shader program texts by plain string work, without parsing GLSL. AssembleEffectPrograms
 * renames the effect's main, then RewrittenBody joins the common library, the effect and a
 * framework main and swaps guarded built-ins into the result. Preludes and the safe-math block are
 * added outside that rewrite, so built-in calls written there stay as they are.
 */
#include "framework/ShaderAssembly.h"

#include <cstddef>
#include <utility>

#include "GlslTexts.h"
#include "glbase/GlslDefines.h"

namespace assembly {
namespace {

struct SafeMathRule {
  const char* name;
  const char* replacement;
};

// Order matters: log2 goes before log, and log's call test then refuses
// "log2(" on its own because the character after "log" is a digit.
constexpr SafeMathRule kSafeMathRules[] = {
    {"smoothstep", "fxSmoothstep"}, {"normalize", "fxNormalize"}, {"sqrt", "fxSqrt"},
    {"pow", "fxPow"},               {"atan", "fxAtan"},           {"log2", "fxLog2"},
    {"log", "fxLog"},
};

// Counting '.' keeps a member access such as "s.log(" from being taken for a built-in call.
bool IsIdentifierNeighbour(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         c == '.' || c == '_';
}

// Rewrites calls in place: "pow (x" becomes "fxPow (x", while "power(" and "mypow(" stay. A line
// break between name and parenthesis also prevents the match.
void ApplyRule(std::string& text, const std::string& name, const std::string& replacement) {
  std::size_t pos = 0;
  for (;;) {
    const std::size_t at = text.find(name, pos);
    if (at == std::string::npos) return;
    std::size_t current = at;
    const bool candidate = at == 0 || !IsIdentifierNeighbour(text[at - 1]);
    if (candidate) {
      std::size_t k = at + name.size();
      while (k < text.size() && (text[k] == ' ' || text[k] == '\t')) ++k;
      if (k < text.size() && text[k] == '(') {
        text.replace(at, name.size(), replacement);
        // Points at the replacement's last character, so the search resumes at the parenthesis and
        // still finds the inner call in "sqrt(sqrt(x))".
        current = at + replacement.size() - 1;
      }
    }
    pos = current + 1;
  }
}

// Common library + effect source + main, rewritten.
std::string RewrittenBody(const std::string& effect, const char* mainText) {
  return RewriteSafeMath(CommonLibraryText() + effect + mainText);
}

}  // namespace

// The search covers the whole source handed in, including family helpers put in front of it.
bool DetectGenericInertia(const std::string& source) {
  if (source.find("bodyVel") != std::string::npos) return false;
  return source.find("inertia") == std::string::npos;
}

std::string DefinesText(bool genericInertia, bool studio3D, bool frameworkMotion) {
  using glsl_text::DefineLine;
  // Text appended to this must begin with a line break, or it would run into the last value.
  return DefineLine("FX_GENERIC_INERTIA", genericInertia ? "1" : "0") +
         DefineLine("FX_MAKE_3D", studio3D ? "1" : "0") +
         DefineLine("FX_MOTION_REVEAL", frameworkMotion ? "1" : "0");
}

std::string RewriteSafeMath(std::string text) {
  // The replacements are capitalised after "fx", so no later rule matches inside them and a second
  // pass changes nothing.
  for (const SafeMathRule& rule : kSafeMathRules) ApplyRule(text, rule.name, rule.replacement);
  return text;
}

std::string ReplaceFirst(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  // An empty pattern matches at every position, so the loop below would never end.
  if (from.empty()) return text;
  std::size_t pos = 0;
  while ((pos = text.find(from, pos)) != std::string::npos) {
    text.replace(pos, from.size(), to);
    pos += to.size();
  }
  return text;
}

std::string CommonLibraryText() {
  return std::string(glsl::shaders_common) + glsl::shaders_studio3d + glsl::shaders_physics;
}

std::string WithFamilyHelpers(const char* effectSource) {
  return std::string(glsl::shaders_family) + effectSource;
}

// The effect must spell its entry point exactly "void main()"; with other spacing the rename finds
// nothing and main keeps its name.
AssembledPrograms AssembleEffectPrograms(const AssemblyInput& input) {
  AssembledPrograms out;
  out.genericInertia = DetectGenericInertia(input.source);

  // Main: the effect's main runs inside the wrapper and samples at the
  // inertia-displaced fxUV wherever it wrote i_uv.
  std::string effect = ReplaceFirst(input.source, "void main()", "void fxMainQor()");
  // Done before the library and wrapper are joined on, so their own i_uv is untouched. It matches
  // plain text, so longer identifiers containing i_uv change too.
  effect = ReplaceAll(std::move(effect), "i_uv", "fxUV");
  out.mainText = DefinesText(out.genericInertia, input.studio3D, input.frameworkMotion) +
                 glsl::shaders_prelude_main + glsl::shaders_safemath +
                 RewrittenBody(effect, glsl::shaders_main_wrapper);

  // Pre, state and tile test: the effect's main stays in the text, uncalled, and its
  // i_uv keeps the undisplaced position.
  const std::string unusedMain = ReplaceFirst(input.source, "void main()", "void fxUnusedMainQor()");
  if (input.preEnabled) {
    out.preText = std::string(glsl::shaders_prelude_pre) + glsl::shaders_safemath +
                  RewrittenBody(unusedMain, glsl::shaders_main_pre);
  }
  if (input.stateEnabled) {
    out.stateText = std::string(glsl::shaders_prelude_state) + glsl::shaders_safemath +
                    RewrittenBody(unusedMain, glsl::shaders_main_state);
  }
  if (input.quietTiles) {
    // Carries the same three defines as the main program, which the pre and state texts do
    // without.
    out.tilesText = DefinesText(out.genericInertia, input.studio3D, input.frameworkMotion) +
                    glsl::shaders_prelude_tiles + glsl::shaders_safemath +
                    RewrittenBody(unusedMain, glsl::shaders_main_tiles);
  }
  return out;
}

}  // namespace assembly
