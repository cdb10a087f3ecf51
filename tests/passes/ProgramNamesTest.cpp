// Every uniform and sampler name a frame sets names something in its program.
//
// GL ignores a uniform whose location is -1 without an error, so a misspelt
// name would silently draw the wrong picture. A name is also at -1 when the
// GLSL compiler removed a uniform that the program declares but does not use
// in this build (a pass that ignores a parameter, an effect that reads no
// past frames): that is no fault. The two are told apart by the program's own
// text: a name that does not resolve must at least be declared there as a
// uniform. And every sampler the compiled program does use must read the
// unit its table gives, or it would read unit 0 (the input picture).

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/InProcess.h"
#include "GlslTexts.h"
#include "PipelineRig.h"
#include "debris/DebrisBindings.h"
#include "effects/sand/DORO_Sand.h"
#include "passes/PassBindings.h"
#include "passes/PassPrograms.h"

namespace {

using prig::PipelineRig;

// Uniform names a GLSL text declares (comments removed first, so a name only
// mentioned in a comment does not count).
std::set<std::string> DeclaredUniforms(const std::string& text) {
  const std::string code =
      std::regex_replace(text, std::regex(R"(//[^\n]*|/\*[\s\S]*?\*/)"), " ");
  std::set<std::string> names;
  const std::regex declaration(R"(\buniform\s+\w+\s+([^;{]+);)");
  const std::regex name(R"(^\s*(\w+))");
  for (std::sregex_iterator it(code.begin(), code.end(), declaration), end; it != end; ++it) {
    std::stringstream list((*it)[1].str());
    for (std::string item; std::getline(list, item, ',');) {
      std::smatch m;
      if (std::regex_search(item, m, name)) names.insert(m[1].str());
    }
  }
  return names;
}

TEST(DeclaredUniforms, ReadsDeclarationsAndSkipsComments) {
  const auto names = DeclaredUniforms(
      "uniform float a;\nuniform vec2 b, c[2];\n// uniform float d;\n/* uniform int e; */\n"
      "uniform sampler2D f; // uniform float g;\nfloat h = a;\n");
  EXPECT_EQ(names, (std::set<std::string>{"a", "b", "c", "f"}));
}

// One program of a frame: its text (every stage), and its sampler table.
struct Checked {
  std::string label;
  const ShaderProgram* program;
  std::string text;
  SamplerTable samplers;
};

// The active samplers of a linked program and the unit each one reads.
std::map<std::string, GLint> ActiveSamplerUnits(GLuint program) {
  std::map<std::string, GLint> units;
  GLint count = 0;
  glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
  for (GLint i = 0; i < count; ++i) {
    char name[256] = {};
    GLsizei length = 0;
    GLint size = 0;
    GLenum type = 0;
    glGetActiveUniform(program, GLuint(i), sizeof name, &length, &size, &type, name);
    if (type != GL_SAMPLER_2D) continue;
    GLint unit = -1;
    glGetUniformiv(program, glGetUniformLocation(program, name), &unit);
    units[name] = unit;
  }
  return units;
}

void CheckNames(const Checked& c) {
  SCOPED_TRACE(c.label);
  ASSERT_TRUE(c.program->IsReady());
  const std::set<std::string> declared = DeclaredUniforms(c.text);
  for (const std::string& name : c.program->UnresolvedNames())
    EXPECT_TRUE(declared.count(name)) << "sets \"" << name << "\", which its text never declares";

  std::map<std::string, GLint> table;
  for (const SamplerUnit& row : c.samplers) table[row.sampler] = GLint(row.unit);
  for (const auto& [name, unit] : ActiveSamplerUnits(c.program->ProgramName())) {
    const auto row = table.find(name);
    if (row == table.end()) {
      ADD_FAILURE() << "reads sampler \"" << name << "\", which its table does not list";
    } else {
      EXPECT_EQ(unit, row->second) << name;
    }
  }
}

// Every program a frame of this effect can use, with its text.
std::vector<Checked> ProgramsOf(FXBase& fx, const passes::FramePipeline& pipe) {
  std::vector<Checked> out;
  out.push_back({"main", &fx.GeneralMainProgram(),
                 fx.VertexCode() + fx.AssembleFragmentCode(fx.FragmentCode()),
                 passes::samplers::kMain});
  // Its variants: the same text with their folds, built later than the
  // general program and given the same units.
  fx.Variants().ForEachReady([&](unsigned key, const ShaderProgram& program) {
    out.push_back({"main variant " + std::to_string(key), &program,
                   fx.VertexCode() + fx.AssembleFragmentCode(fx.FragmentCode(), fx.Variants().FoldLines(key)),
                   passes::samplers::kMain});
  });
  // The tables' programs, each with the text it was built from; a pass
  // program the frames did not want is not built, every debris program is.
  auto table = [&](const std::string& prefix, const auto& programs, const auto& owner,
                   const auto* context, bool allBuilt) {
    programs.ForEach(owner, [&](const auto& row, int variant, const ShaderProgram& program) {
      if (!allBuilt && !program.IsReady()) return;
      const ProgramSource source = row.source(context, variant);
      std::string label = prefix + row.name;
      if (row.variants > 1) label += " " + std::to_string(variant);
      out.push_back({label, &program, source.vertex + source.FragmentText(), row.samplers});
    });
  };
  table("", passes::PassProgramTable(), pipe.Programs(), &fx, false);
  const DebrisResources& debris = pipe.Debris().Resources();
  table("debris ", DebrisResources::Programs(), debris, &debris.Texts(), true);
  return out;
}

bool HasVariant(const std::vector<Checked>& programs) {
  for (const Checked& c : programs)
    if (c.label.rfind("main variant ", 0) == 0) return true;
  return false;
}

// Material option values: "Fragment" to "Digital".
constexpr int kFirstMaterial = 2;
constexpr int kLastMaterial = 11;

class ProgramNames : public PipelineRig {
 protected:
  // Frames that run every pass this effect has: motion reveal and inertia,
  // a reduced render scale (the upscale), a render above four million pixels
  // (the inertia low-pass; the draw outside the small host framebuffer is
  // clipped away), then debris in every material. Each checks that its
  // passes ran, so no program is checked that drew nothing.
  void RunEveryPass(FXBase& fx, const passes::FramePipeline& pipe) {
    Set(fx, fxparam::kMotionMode, 1.0f);  // "Motion"
    Set(fx, fxparam::kInertia, 1.5f);
    Set(fx, fxparam::kRenderScale, 3.0f);  // "50%"
    double t = 1.0;
    for (int i = 0; i < 3; ++i) ASSERT_EQ(Frame(fx, t += 0.04), kFFSuccess);
    EXPECT_TRUE(pipe.LastFrame().revealed);
    EXPECT_EQ(pipe.LastFrame().output, passes::FrameOutput::kScaled);

    Set(fx, fxparam::kRenderScale, 1.0f);  // "Full"
    const std::array<GLint, 4> big{0, 0, 2001, 2000};
    ASSERT_EQ(Frame(fx, t += 0.04, 0.0f, &big), kFFSuccess);
    EXPECT_TRUE(pipe.LastFrame().inertiaPass);

    Set(fx, fxparam::kDebris, 1.0f);
    for (int m = kFirstMaterial; m <= kLastMaterial; ++m) {
      Set(fx, fxparam::kMaterial, float(m));
      ASSERT_EQ(Frame(fx, t += 0.04), kFFSuccess);
      EXPECT_EQ(pipe.LastFrame().output, passes::FrameOutput::kDebris) << "material " << m;
    }
  }

  static void Set(FXBase& fx, std::string_view name, float value) { testkit::SetParam(fx, name, value); }
};

// A probe effect that reads every framework input, with pre, state, past
// frames, studio 3D and the generic inertia all on.
TEST_F(ProgramNames, EveryNameTheFramesSetResolvesWithEveryFeatureOn) {
  prig::EffectSetup setup;
  setup.source = prig::kProbe;
  setup.pre = true;
  setup.state = true;
  setup.history = 2;
  setup.studio3D = true;
  auto& fx = AddEffect(setup);
  ASSERT_TRUE(fx.Settings().genericInertia);
  RunEveryPass(fx, fx.Pipe());
  EXPECT_TRUE(fx.Pipe().LastFrame().pre);
  EXPECT_GT(fx.Pipe().LastFrame().stateDraws, 0);
  EXPECT_NE(fx.texturesAtMain[passes::unit::kEcho0], 0);  // the past frames were read
  for (const Checked& c : ProgramsOf(fx, fx.Pipe())) CheckNames(c);
  EXPECT_TRUE(HasVariant(ProgramsOf(fx, fx.Pipe())));
}

// The sand effect's own main and pre programs, with its studio 3D.
TEST_F(ProgramNames, EveryNameTheSandFramesSetResolves) {
  DORO_Sand sand;
  ASSERT_EQ(sand.GLSetup(FFGLViewportStruct{0, 0, 480, 16}), kFFSuccess);
  auto& pipe = *static_cast<passes::FramePipeline*>(sand.Pipeline());
  Set(sand, "Volume_3D", 1.0f);
  RunEveryPass(sand, pipe);
  EXPECT_TRUE(pipe.LastFrame().pre);
  for (const Checked& c : ProgramsOf(sand, pipe)) CheckNames(c);
  EXPECT_TRUE(HasVariant(ProgramsOf(sand, pipe)));
  sand.GLTeardown();
}

}  // namespace
