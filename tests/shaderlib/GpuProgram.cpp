/*
 * Compiles a fragment text with the effect's vertex stage, holds the textures bound to its
 * samplers, and draws a quad into a float target whose pixels are read back. Probe wraps a snippet
 * in the library and hands it to Build, which does the compiling. Run then stores its arguments
 * through SetTexture, one texel per row, and calls Draw. Uniforms and textures stay with the
 * program between draws until they are set again.
 */
#include "GpuProgram.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "GlslTexts.h"
#include "ShaderTestSupport.h"
#include "framework/ShaderAssembly.h"
#include "support/Programs.h"
#include "support/Targets.h"

namespace shadertest {
namespace {

const char kProbeHead[] = R"glsl(
uniform sampler2D probeArgA;
uniform sampler2D probeArgB;
uniform sampler2D probeArgC;
uniform float probeNaN;
uniform float probeInf;
)glsl";

// texelFetch addresses the tables by whole pixel, so neither filtering nor maxUV can alter an
// argument.
const char kProbeMain[] = R"glsl(
void main()
{
	ivec2 px = ivec2( gl_FragCoord.xy );
	fragColor = probe( texelFetch( probeArgA, px, 0 ), texelFetch( probeArgB, px, 0 ),
	                   texelFetch( probeArgC, px, 0 ) );
}
)glsl";

constexpr int kRowWidth = 256;

}  // namespace

std::unique_ptr<GpuProgram> GpuProgram::Build(const std::string& fragment, std::string* log) {
  const GLuint program = testkit::BuildProgram(EffectVertexCode(), fragment, log);
  if (!program) return nullptr;
  std::unique_ptr<GpuProgram> built(new GpuProgram);
  // Stored before the quad is set up, so the early return below deletes the program through the
  // destructor.
  built->program_ = program;
  if (!built->quad_.InitQuad(false)) {
    if (log) *log = "no screen quad";
    return nullptr;
  }
  built->SetVec2("maxUV", 1.0f, 1.0f);
  built->SetVec2("resolution", 64.0f, 64.0f);
  built->SetFloat("probeNaN", std::numeric_limits<float>::quiet_NaN());
  built->SetFloat("probeInf", std::numeric_limits<float>::infinity());
  return built;
}

std::unique_ptr<GpuProgram> GpuProgram::Probe(const std::string& probeCode, std::string* log) {
  // The safe-math block is added outside the rewrite; inside it, fxPow would end up calling
  // itself.
  const std::string text =
      std::string(glsl::shaders_safemath) +
      assembly::RewriteSafeMath(assembly::CommonLibraryText() + kProbeHead + probeCode + kProbeMain);
  return Build(CompilerText(FrameworkParamNames(), text), log);
}

GpuProgram::~GpuProgram() {
  for (auto& entry : textures_) entry.second.first.FreeTarget();
  quad_.FreeQuad();
  glDeleteProgram(program_);
}

void GpuProgram::SetFloat(const char* name, float v) { testkit::SetFloat(program_, name, v); }

void GpuProgram::SetVec2(const char* name, float x, float y) {
  testkit::SetVec2(program_, name, x, y);
}

void GpuProgram::SetTexture(const char* name, int width, int height, const std::vector<Texel>& texels,
                            bool linear) {
  // A new sampler takes the next free unit. Entries are never removed, so the map's size is a unit
  // not yet in use, and a known sampler keeps its own.
  int unit = static_cast<int>(textures_.size());
  auto found = textures_.find(name);
  if (found != textures_.end()) {
    found->second.first.FreeTarget();
    unit = found->second.second;
  }
  RenderTarget texture = testkit::MakeTarget(width, height);
  testkit::Upload(texture, texels);
  if (!linear) testkit::SampleNearest(texture);
  auto& entry = textures_[name];  // freed above when it was there
  entry.first = std::move(texture);
  entry.second = unit;
  testkit::SetInt(program_, name, unit);
}

std::vector<Texel> GpuProgram::Draw(int width, int height) {
  RenderTarget target = testkit::MakeTarget(width, height);
  std::vector<testkit::Input> inputs;
  for (const auto& entry : textures_) inputs.push_back({entry.second.second, &entry.second.first});
  glUseProgram(program_);
  testkit::Draw(quad_, target, inputs);
  glUseProgram(0);
  std::vector<Texel> out = testkit::Read(target);
  target.FreeTarget();
  return out;
}

std::vector<Texel> GpuProgram::Run(const std::vector<Texel>& a, const std::vector<Texel>& b,
                                   const std::vector<Texel>& c) {
  const int count = static_cast<int>(a.size());
  const int width = std::min(count, kRowWidth);
  // Rounds up: 300 rows give a 256 x 2 target.
  const int height = (count + kRowWidth - 1) / kRowWidth;
  SetTexture("probeArgA", width, height, a, false);
  SetTexture("probeArgB", width, height, b, false);
  SetTexture("probeArgC", width, height, c, false);
  std::vector<Texel> out = Draw(width, height);
  // Drops the pixels that only fill up the last row, 212 of them for 300 rows.
  out.resize(a.size());
  return out;
}

}  // namespace shadertest
