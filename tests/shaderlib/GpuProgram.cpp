#include "GpuProgram.h"

#include <algorithm>
#include <limits>

#include "GlslTexts.h"
#include "ShaderTestSupport.h"
#include "framework/ShaderAssembly.h"

namespace shadertest {
namespace {

const char kVertex[] = R"glsl(#version 410 core
uniform vec2 maxUV;
out vec2 i_uv;
void main()
{
	vec2 p = vec2( float( gl_VertexID & 1 ), float( gl_VertexID >> 1 ) ) * 2.0;
	gl_Position = vec4( p * 2.0 - 1.0, 0.0, 1.0 );
	i_uv = p * maxUV;
}
)glsl";

const char kProbeHead[] = R"glsl(
uniform sampler2D probeArgA;
uniform sampler2D probeArgB;
uniform sampler2D probeArgC;
uniform float probeNaN;
uniform float probeInf;
)glsl";

const char kProbeMain[] = R"glsl(
void main()
{
	ivec2 px = ivec2( gl_FragCoord.xy );
	fragColor = probe( texelFetch( probeArgA, px, 0 ), texelFetch( probeArgB, px, 0 ),
	                   texelFetch( probeArgC, px, 0 ) );
}
)glsl";

constexpr int kRowWidth = 256;

GLuint MakeTexture(int width, int height, const std::vector<Vec4>& texels, bool linear) {
  std::vector<Vec4> data(static_cast<std::size_t>(width) * height);
  std::copy_n(texels.begin(), std::min(texels.size(), data.size()), data.begin());
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, width, height, 0, GL_RGBA, GL_FLOAT, data.data());
  const GLint filter = linear ? GL_LINEAR : GL_NEAREST;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_2D, 0);
  return texture;
}

}  // namespace

std::unique_ptr<GpuProgram> GpuProgram::Build(const std::string& fragment, std::string* log) {
  const GLuint program = BuildProgram(kVertex, fragment, log);
  if (!program) return nullptr;
  std::unique_ptr<GpuProgram> built(new GpuProgram);
  built->program_ = program;
  glGenVertexArrays(1, &built->vertexArray_);
  built->SetVec2("maxUV", 1.0f, 1.0f);
  built->SetVec2("resolution", 64.0f, 64.0f);
  built->SetFloat("probeNaN", std::numeric_limits<float>::quiet_NaN());
  built->SetFloat("probeInf", std::numeric_limits<float>::infinity());
  return built;
}

std::unique_ptr<GpuProgram> GpuProgram::Probe(const std::string& probeCode, std::string* log) {
  const std::string text =
      std::string(glsl::shaders_safemath) +
      assembly::RewriteSafeMath(assembly::CommonLibraryText() + kProbeHead + probeCode + kProbeMain);
  return Build(CompilerText(FrameworkParamNames(), text), log);
}

GpuProgram::~GpuProgram() {
  for (auto& entry : textures_) glDeleteTextures(1, &entry.second.first);
  glDeleteVertexArrays(1, &vertexArray_);
  glDeleteProgram(program_);
}

void GpuProgram::SetFloat(const char* name, float v) {
  glUseProgram(program_);
  glUniform1f(glGetUniformLocation(program_, name), v);
  glUseProgram(0);
}

void GpuProgram::SetVec2(const char* name, float x, float y) {
  glUseProgram(program_);
  glUniform2f(glGetUniformLocation(program_, name), x, y);
  glUseProgram(0);
}

void GpuProgram::SetTexture(const char* name, int width, int height, const std::vector<Vec4>& texels,
                            bool linear) {
  int unit = static_cast<int>(textures_.size());
  auto found = textures_.find(name);
  if (found != textures_.end()) {
    glDeleteTextures(1, &found->second.first);
    unit = found->second.second;
  }
  textures_[name] = {MakeTexture(width, height, texels, linear), unit};
  glUseProgram(program_);
  glUniform1i(glGetUniformLocation(program_, name), unit);
  glUseProgram(0);
}

std::vector<Vec4> GpuProgram::Draw(int width, int height) {
  const GLuint target = MakeTexture(width, height, {}, false);
  GLuint framebuffer = 0;
  glGenFramebuffers(1, &framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
  for (const auto& entry : textures_) {
    glActiveTexture(GL_TEXTURE0 + entry.second.second);
    glBindTexture(GL_TEXTURE_2D, entry.second.first);
  }
  glViewport(0, 0, width, height);
  glUseProgram(program_);
  glBindVertexArray(vertexArray_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
  glUseProgram(0);

  std::vector<Vec4> out(static_cast<std::size_t>(width) * height);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_FLOAT, out.data());

  for (const auto& entry : textures_) {
    glActiveTexture(GL_TEXTURE0 + entry.second.second);
    glBindTexture(GL_TEXTURE_2D, 0);
  }
  glActiveTexture(GL_TEXTURE0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &framebuffer);
  glDeleteTextures(1, &target);
  return out;
}

std::vector<Vec4> GpuProgram::Run(const std::vector<Vec4>& a, const std::vector<Vec4>& b,
                                  const std::vector<Vec4>& c) {
  const int count = static_cast<int>(a.size());
  const int width = std::min(count, kRowWidth);
  const int height = (count + kRowWidth - 1) / kRowWidth;
  SetTexture("probeArgA", width, height, a, false);
  SetTexture("probeArgB", width, height, b, false);
  SetTexture("probeArgC", width, height, c, false);
  std::vector<Vec4> out = Draw(width, height);
  out.resize(a.size());
  return out;
}

}  // namespace shadertest
