/*
 * Keeps the pass programs in one static table and forwards Build, EnsureReveal, EnsureUpscale and
 * Release to it. A row ties a PassPrograms member to a function that makes its source and to its
 * samplers, and may add a condition on the effect's settings and a failure flag. Sources come from
 * Pass, which works from fixed texts, or from Effect, which asks the effect for its code. Build
 * hands over the effect, while the two Ensure calls pass null, so the rows they use must manage
 * without one.
 */
#include "passes/PassPrograms.h"

#include "GlslTexts.h"
#include "framework/FXBase.h"
#include "framework/ShaderAssembly.h"
#include "glbase/FrameShortcuts.h"
#include "glbase/GlslDefines.h"
#include "passes/FieldTargets.h"
#include "passes/PassBindings.h"

namespace passes {

namespace {

using P = PassPrograms;

// These conditions read the settings through fx with no null check, so they need a real effect.
// The reveal and upscale rows, which are ensured with null, carry nullptr in the condition's
// place.
bool Motion(const FXBase* fx) { return fx->Settings().motionEnabled; }
bool State(const FXBase* fx) { return fx->Settings().stateEnabled; }
bool Pre(const FXBase* fx) { return fx->Settings().preEnabled; }
bool History(const FXBase* fx) { return fx->Settings().historyCount > 0; }
bool GenericInertia(const FXBase* fx) { return fx->Settings().genericInertia; }
bool QuietTiles(const FXBase* fx) { return fx->Settings().quietTiles; }
// The effect has no say here: the constant kSignalCopy decides for every instance alike.
bool SignalCopy(const FXBase*) { return kSignalCopy; }
// Needs both settings, as the height pyramid serves the tile test only while the studio light is
// on.
bool StudioTiles(const FXBase* fx) { return fx->Settings().quietTiles && fx->Settings().studio3D; }

// A pass program: its fragment text, a name its form is defined by (its
// quiet form, say) and its vertex text, the shared pass vertex shader
// unless named.
template <const char* fragment, const char* define = nullptr,
          const char* vertex = glsl::passes_pass_vertex>
ProgramSource Pass(const FXBase*, int) {
  // Stays empty for a plain form: "blur" and "blur quiet" share one fragment text and differ only
  // in the BLUR_QUIET line.
  std::string defines;
  // The test is made at compile time, so no call with a null name is even compiled for the plain
  // forms.
  if constexpr (define != nullptr) defines = glsl_text::DefineLine(define);
  return {vertex, fragment, defines};
}

// An effect program is prepared like the main program: the standard header
// and parameter uniforms in front of the text the effect assembled, the
// effect vertex shader.
template <const std::string& (FXBase::*text)() const>
ProgramSource Effect(const FXBase* fx, int) {
  if (!fx) return {};
  // The text getter is a template argument, so each effect program gets a plain function of its
  // own that fits a table row. The defines stay empty because these programs have no second form.
  return {fx->VertexCode(), fx->AssembleFragmentCode((fx->*text)()), std::string()};
}

// Named arrays rather than literals in the rows: a string literal cannot be a template argument,
// but an array with static storage can.
constexpr char kBlurQuiet[] = "BLUR_QUIET";
constexpr char kFlowQuiet[] = "FLOW_QUIET";
constexpr char kSameSize[] = "SAME_SIZE";
constexpr char kDisplacementLength[] = "DISPLACEMENT_LENGTH";
constexpr char kFieldHeight[] = "FIELD_HEIGHT";
constexpr char kTexelFetches[] = "TEXEL_FETCHES";
// The frame written out reads the reveal's sources filtered.
constexpr const char* kRevealForm = kFrameShortcuts ? kTexelFetches : nullptr;

// The order of rows is the build order, and a failure stops the rows after it. Forms of one text
// are separate rows with separate members: passes_max_base serves coverage, displacement and
// height. The tile marks row has no condition, unlike its neighbours, because split draws other
// than the quiet tiles need it too.
const PassProgramRow kRows[] = {
    {"mask", ProgramIn<&P::mask>, Pass<glsl::passes_mask>, samplers::kMask},
    {"blur", ProgramIn<&P::blur>, Pass<glsl::passes_blur>, samplers::kBlur},
    {"blur quiet", ProgramIn<&P::blurQuiet>, Pass<glsl::passes_blur, kBlurQuiet>, samplers::kBlur},
    {"zero tiles", ProgramIn<&P::zeroTiles>, Pass<glsl::passes_zero_tiles>, samplers::kZeroTiles},
    {"motion", ProgramIn<&P::motion>, Pass<glsl::passes_motion>, samplers::kMotion, Motion},
    {"state", ProgramIn<&P::state>, Effect<&FXBase::StateText>, samplers::kPreAndState, State},
    {"pre", ProgramIn<&P::pre>, Effect<&FXBase::PreText>, samplers::kPreAndState, Pre},
    {"history", ProgramIn<&P::history>, Pass<glsl::passes_input_copy>, samplers::kHistory,
     History},
    {"physics", ProgramIn<&P::physics>, Pass<glsl::passes_physics>, samplers::kPhysics},
    {"physics quiet", ProgramIn<&P::physicsQuiet>, Pass<glsl::passes_physics, kFlowQuiet>,
     samplers::kPhysics},
    {"flow tiles", ProgramIn<&P::flowTiles>, Pass<glsl::passes_flow_tiles>, samplers::kFlowTiles},
    {"stabilise", ProgramIn<&P::stabilise>, Pass<glsl::passes_stabilise>, samplers::kStabilise},
    {"stabilise texels", ProgramIn<&P::stabiliseTexels>, Pass<glsl::passes_stabilise, kSameSize>,
     samplers::kStabilise},
    {"field blend", ProgramIn<&P::fieldBlend>, Pass<glsl::passes_field_blend>,
     samplers::kFieldBlend},
    {"signal copy", ProgramIn<&P::signalCopy>, Pass<glsl::passes_signal_copy>,
     samplers::kSignalCopy, SignalCopy},
    {"inertia", ProgramIn<&P::inertia>, Pass<glsl::passes_inertia>, samplers::kInertia,
     GenericInertia},
    {"tiles", ProgramIn<&P::tiles>, Effect<&FXBase::TilesText>, samplers::kPreAndState,
     QuietTiles},
    {"coverage", ProgramIn<&P::coverage>, Pass<glsl::passes_max_base>, samplers::kMaxBase,
     QuietTiles},
    {"displacement", ProgramIn<&P::displacement>, Pass<glsl::passes_max_base, kDisplacementLength>,
     samplers::kMaxBase, QuietTiles},
    {"height", ProgramIn<&P::height>, Pass<glsl::passes_max_base, kFieldHeight>, samplers::kMaxBase,
     StudioTiles},
    {"max reduce", ProgramIn<&P::maxReduce>, Pass<glsl::passes_max_reduce>, samplers::kMaxReduce,
     QuietTiles},
    {"tile marks", ProgramIn<&P::tileMarks>,
     Pass<glsl::glbase_tile_marks, nullptr, glsl::glbase_tile_quads_vertex>, samplers::kTileMarks},
    {"texel copy", ProgramIn<&P::texelCopy>, Pass<glsl::glbase_texel_copy>, samplers::kTexelCopy,
     QuietTiles},
    {"reveal", ProgramIn<&P::reveal>, Pass<glsl::passes_reveal, kRevealForm>, samplers::kReveal, nullptr,
     &P::revealFailed},
    {"upscale", ProgramIn<&P::upscale>, Pass<glsl::passes_plain_copy>, samplers::kUpscale, nullptr,
     &P::upscaleFailed},
};

constexpr ProgramTable<PassPrograms, FXBase> kTable(kRows);

}  // namespace

const ProgramTable<PassPrograms, FXBase>& PassProgramTable() { return kTable; }

// A reference is taken here, so the conditions and the effect rows always receive a non-null
// effect.
bool PassPrograms::Build(FXBase& fx) { return kTable.Build(*this, &fx); }

// The lazily built programs are pass programs: they need no effect.
bool PassPrograms::EnsureReveal() { return kTable.Ensure(*this, nullptr, reveal); }

bool PassPrograms::EnsureUpscale() { return kTable.Ensure(*this, nullptr, upscale); }

// With the failure flags cleared as well, the next EnsureReveal or EnsureUpscale compiles again
// instead of repeating an old failure.
void PassPrograms::Release() { kTable.Release(*this); }

}  // namespace passes
