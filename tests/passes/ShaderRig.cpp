#include "ShaderRig.h"

#include <cstdio>

#include "GlslTexts.h"

namespace rig {

namespace {
// u, v, x, y, z: the screen quad's layout.
const float kQuad[] = {0, 1, -1, 1, 0, 1, 1, 1, 1, 0, 0, 0, -1, -1, 0,
                       0, 0, -1, -1, 0, 1, 1, 1, 1, 0, 1, 0, 1, -1, 0};

GLuint Compile(GLenum stage, const char* text) {
  GLuint s = glCreateShader(stage);
  glShaderSource(s, 1, &text, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(s, sizeof log - 1, nullptr, log);
    ADD_FAILURE() << "compile: " << log;
  }
  return s;
}
}  // namespace

void ShaderRig::SetUp() {
  std::string why;
  ctx_ = harness::GlContext::Create(&why);
  ASSERT_TRUE(ctx_) << why;
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, sizeof kQuad, kQuad, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 20, reinterpret_cast<void*>(8));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 20, nullptr);
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void ShaderRig::TearDown() {
  if (!ctx_) return;
  EXPECT_TRUE(ctx_->TakeErrors().empty());
  for (GLuint p : programs_) glDeleteProgram(p);
  for (auto& t : textures_) {
    glDeleteFramebuffers(1, &t.fbo);
    glDeleteTextures(1, &t.tex);
  }
  glDeleteBuffers(1, &vbo_);
  glDeleteVertexArrays(1, &vao_);
  ctx_.reset();
}

GLuint ShaderRig::Program(const char* fragment) {
  GLuint vs = Compile(GL_VERTEX_SHADER, glsl::passes_pass_vertex);
  GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment);
  GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  glLinkProgram(p);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  EXPECT_TRUE(ok);
  glDeleteShader(vs);
  glDeleteShader(fs);
  programs_.push_back(p);
  return p;
}

Texture ShaderRig::Make(int width, int height, GLenum format,
                        const std::function<Texel(int, int)>& fill) {
  std::vector<float> data(size_t(width) * height * 4);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const Texel t = fill(x, y);
      for (int c = 0; c < 4; ++c) data[(size_t(y) * width + x) * 4 + c] = t[c];
    }
  Texture t{0, 0, width, height};
  glGenTextures(1, &t.tex);
  glBindTexture(GL_TEXTURE_2D, t.tex);
  glTexImage2D(GL_TEXTURE_2D, 0, GLint(format), width, height, 0, GL_RGBA, GL_FLOAT, data.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_2D, 0);
  glGenFramebuffers(1, &t.fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.tex, 0);
  EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  textures_.push_back(t);
  return t;
}

void ShaderRig::Draw(const Texture& target,
                     std::initializer_list<std::pair<int, const Texture*>> inputs) {
  for (const auto& [unit, tex] : inputs) {
    glActiveTexture(GL_TEXTURE0 + GLenum(unit));
    glBindTexture(GL_TEXTURE_2D, tex->tex);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
  glViewport(0, 0, target.width, target.height);
  glBindVertexArray(vao_);
  glDrawArrays(GL_TRIANGLES, 0, 6);
  glBindVertexArray(0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  for (const auto& [unit, tex] : inputs) {
    glActiveTexture(GL_TEXTURE0 + GLenum(unit));
    glBindTexture(GL_TEXTURE_2D, 0);
  }
  glActiveTexture(GL_TEXTURE0);
}

std::vector<Texel> ShaderRig::Read(const Texture& t) {
  std::vector<Texel> out(size_t(t.width) * t.height);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, t.fbo);
  glReadPixels(0, 0, t.width, t.height, GL_RGBA, GL_FLOAT, out.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  return out;
}

void ShaderRig::Uniform(GLuint program, const char* name, float v) {
  glUseProgram(program);
  const GLint loc = glGetUniformLocation(program, name);
  EXPECT_GE(loc, 0) << name;
  glUniform1f(loc, v);
}

void ShaderRig::Uniform(GLuint program, const char* name, float x, float y) {
  glUseProgram(program);
  const GLint loc = glGetUniformLocation(program, name);
  EXPECT_GE(loc, 0) << name;
  glUniform2f(loc, x, y);
}

void ShaderRig::Sampler(GLuint program, const char* name, int unit) {
  glUseProgram(program);
  const GLint loc = glGetUniformLocation(program, name);
  EXPECT_GE(loc, 0) << name;
  glUniform1i(loc, unit);
}

}  // namespace rig
