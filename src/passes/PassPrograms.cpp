#include "passes/PassPrograms.h"

#include "GlslTexts.h"
#include "framework/FXBase.h"
#include "framework/ShaderAssembly.h"
#include "glbase/GlslDefines.h"
#include "passes/PassBindings.h"

namespace passes {

const char* const kInertiaFS = glsl::passes_inertia;

namespace {

using P = PassPrograms;

bool Always(const FXSettings&) { return true; }
bool Motion(const FXSettings& s) { return s.motionEnabled; }
bool State(const FXSettings& s) { return s.stateEnabled; }
bool Pre(const FXSettings& s) { return s.preEnabled; }
bool History(const FXSettings& s) { return s.historyCount > 0; }
bool GenericInertia(const FXSettings& s) { return s.genericInertia; }
bool QuietTiles(const FXSettings& s) { return s.quietTiles; }

const PassProgramRow kRows[] = {
    {"mask", &P::mask, glsl::passes_mask, nullptr, Always, nullptr, samplers::kMask},
    {"blur", &P::blur, glsl::passes_blur, nullptr, Always, nullptr, samplers::kBlur},
    {"blur quiet", &P::blurQuiet, glsl::passes_blur, nullptr, Always, nullptr, samplers::kBlur,
     nullptr, "BLUR_QUIET"},
    {"zero tiles", &P::zeroTiles, glsl::passes_zero_tiles, nullptr, Always, nullptr,
     samplers::kZeroTiles},
    {"motion", &P::motion, glsl::passes_motion, nullptr, Motion, nullptr, samplers::kMotion},
    {"state", &P::state, nullptr, &FXBase::StateText, State, nullptr, samplers::kPreAndState},
    {"pre", &P::pre, nullptr, &FXBase::PreText, Pre, nullptr, samplers::kPreAndState},
    {"history", &P::history, glsl::passes_input_copy, nullptr, History, nullptr,
     samplers::kHistory},
    {"physics", &P::physics, glsl::passes_physics, nullptr, Always, nullptr, samplers::kPhysics},
    {"physics quiet", &P::physicsQuiet, glsl::passes_physics, nullptr, Always, nullptr,
     samplers::kPhysics, nullptr, "FLOW_QUIET"},
    {"flow tiles", &P::flowTiles, glsl::passes_flow_tiles, nullptr, Always, nullptr,
     samplers::kFlowTiles},
    {"stabilise", &P::stabilise, glsl::passes_stabilise, nullptr, Always, nullptr,
     samplers::kStabilise},
    {"stabilise texels", &P::stabiliseTexels, glsl::passes_stabilise, nullptr, Always, nullptr,
     samplers::kStabilise, nullptr, "SAME_SIZE"},
    {"field blend", &P::fieldBlend, glsl::passes_field_blend, nullptr, Always, nullptr,
     samplers::kFieldBlend},
    {"inertia", &P::inertia, kInertiaFS, nullptr, GenericInertia, nullptr, samplers::kInertia},
    {"tiles", &P::tiles, nullptr, &FXBase::TilesText, QuietTiles, nullptr,
     samplers::kPreAndState},
    {"coverage", &P::coverage, glsl::passes_max_base, nullptr, QuietTiles, nullptr,
     samplers::kMaxBase},
    {"displacement", &P::displacement, glsl::passes_max_base, nullptr, QuietTiles, nullptr,
     samplers::kMaxBase, nullptr, "DISPLACEMENT_LENGTH"},
    {"max reduce", &P::maxReduce, glsl::passes_max_reduce, nullptr, QuietTiles, nullptr,
     samplers::kMaxReduce},
    {"tile marks", &P::tileMarks, glsl::glbase_tile_marks, nullptr, Always, nullptr,
     samplers::kTileMarks, glsl::glbase_tile_quads_vertex},
    {"texel copy", &P::texelCopy, glsl::glbase_texel_copy, nullptr, QuietTiles, nullptr,
     samplers::kTexelCopy},
    {"reveal", &P::reveal, glsl::passes_reveal, nullptr, nullptr, &P::revealFailed,
     samplers::kReveal},
    {"upscale", &P::upscale, glsl::passes_plain_copy, nullptr, nullptr, &P::upscaleFailed,
     samplers::kUpscale},
};

// Pre and state programs are prepared like the main program: the standard
// header and parameter uniforms in front, the effect vertex shader. Only
// pass programs are built without the effect.
bool BuildRow(PassPrograms& set, const PassProgramRow& row, FXBase* fx) {
  ShaderProgram& program = set.*row.program;
  const bool built =
      row.effectText
          ? program.Build(fx->VertexCode(), fx->AssembleFragmentCode((fx->*row.effectText)()))
          : program.Build(PassSource(row));
  if (built) program.AssignSamplerUnits(row.samplers);
  return built;
}

bool EnsureLazy(PassPrograms& set, ShaderProgram PassPrograms::*which) {
  for (const PassProgramRow& row : kRows) {
    if (row.program != which) continue;
    ShaderProgram& program = set.*which;
    bool& failed = set.*row.failed;
    if (program.IsReady()) return true;
    if (failed) return false;
    if (BuildRow(set, row, nullptr)) return true;
    program.FreeProgram();
    failed = true;
    return false;
  }
  return false;
}

}  // namespace

TableView<PassProgramRow> PassProgramRows() { return kRows; }

ProgramSource PassSource(const PassProgramRow& row) {
  return {row.vertex ? row.vertex : glsl::passes_pass_vertex, row.fragment,
          row.define ? glsl_text::DefineLine(row.define) : std::string()};
}

std::string PassFragmentText(const PassProgramRow& row) { return PassSource(row).FragmentText(); }

bool PassPrograms::Build(FXBase& fx) {
  for (const PassProgramRow& row : kRows)
    if (row.wanted && row.wanted(fx.Settings()) && !BuildRow(*this, row, &fx)) return false;
  return true;
}

bool PassPrograms::EnsureReveal() { return EnsureLazy(*this, &PassPrograms::reveal); }

bool PassPrograms::EnsureUpscale() { return EnsureLazy(*this, &PassPrograms::upscale); }

void PassPrograms::Release() {
  for (const PassProgramRow& row : kRows) {
    (this->*row.program).FreeProgram();
    if (row.failed) this->*row.failed = false;
  }
}

}  // namespace passes
