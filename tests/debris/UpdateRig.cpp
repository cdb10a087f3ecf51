#include "debris/UpdateRig.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "GlslTexts.h"

namespace debris_test {

Piece LivePiece(float x, float y, const DebrisMaterial& m) {
  Piece p;
  p.s0 = {x, y, 0.0f, 0.0f};
  p.s1 = {1.0f, 0.0f, 0.0f, 0.0f};
  p.s2 = {(m.mSizeMin + m.mSizeMax) * 0.5f, 10.0f, 0.0f, 1.0f};
  p.s3 = {0.0f, 0.0f, 0.0f, 0.0f};
  return p;
}

Picture DiscField(float cx, float cy, float r) {
  return [=](float u, float v) {
    float d = std::hypot(u - cx, v - cy);
    float mask = d < r ? 1.0f : 0.0f;
    float soft = std::clamp(0.5f + (r - d) * 4.0f, 0.0f, 1.0f);
    float wide = std::clamp(0.5f + (r - d) * 2.0f, 0.0f, 1.0f);
    return V4{mask, soft, wide, 1.0f};
  };
}

Picture Constant(V4 v) {
  return [=](float, float) { return v; };
}

std::unique_ptr<UpdateRig> UpdateRig::Create(std::string* why) {
  std::unique_ptr<UpdateRig> rig(new UpdateRig());
  rig->ctx_ = harness::GlContext::Create(why);
  if (!rig->ctx_) return nullptr;
  rig->program_ = BuildProgram(glsl::passes_pass_vertex, glsl::debris_update, why);
  if (!rig->program_) return nullptr;
  rig->quad_ = std::make_unique<Quad>();
  for (Target* t : {&rig->fx_, &rig->field_, &rig->phys_, &rig->motion_})
    t->Create(64, 64, GL_RGBA32F);
  rig->SetPicture(Constant({1, 1, 1, 1}));
  rig->SetField(Constant({0, 0, 0, 1}));
  rig->SetPhysics(Constant({0, 0, 0, 1}));
  rig->SetMotion(Constant({1, 0, 0, 1}));
  for (auto& copy : rig->state_)
    for (Target& t : copy) {
      t.Create(kPieces, 1, GL_RGBA32F);
      t.Clear({0, 0, 0, 0});
    }
  return rig;
}

UpdateRig::~UpdateRig() {
  if (!ctx_) return;
  for (auto& copy : state_)
    for (Target& t : copy) t.Free();
  for (Target* t : {&fx_, &field_, &phys_, &motion_}) t->Free();
  quad_.reset();
  if (program_) glDeleteProgram(program_);
}

void UpdateRig::Step() {
  const float seed = AdvanceDebrisClock(clock_, in.dt);
  glUseProgram(program_);
  auto loc = [&](const char* name) { return glGetUniformLocation(program_, name); };
  auto setF = [&](const char* name, float v) { glUniform1f(loc(name), v); };
  const struct {
    const char* name;
    GLuint tex;
  } units[8] = {{"fxTex", fx_.tex},           {"s0Tex", state_[current_][0].tex},
                {"s1Tex", state_[current_][1].tex}, {"s2Tex", state_[current_][2].tex},
                {"physTex", phys_.tex},       {"fieldTex", field_.tex},
                {"motionTex", in.useMotion ? motion_.tex : field_.tex},
                {"s3Tex", state_[current_][3].tex}};
  for (int u = 0; u < 8; ++u) {
    glActiveTexture(GL_TEXTURE0 + u);
    glBindTexture(GL_TEXTURE_2D, units[u].tex);
    glUniform1i(loc(units[u].name), u);
  }
  setF("useMotion", in.useMotion ? 1.0f : 0.0f);
  setF("dt", in.dt);
  setF("amount", in.amount);
  setF("inertia", in.inertia);
  setF("seed", seed);
  setF("aspect", in.aspect);
  ForEachUpdateMaterialUniform(in.material, in.collide, in.ground, setF);
  for (int stage = 0; stage < 4; ++stage) {
    glBindFramebuffer(GL_FRAMEBUFFER, state_[1 - current_][stage].fbo);
    glViewport(0, 0, kPieces, 1);
    setF("stage", static_cast<float>(stage));
    quad_->Draw();
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  for (int u = 7; u >= 0; --u) {
    glActiveTexture(GL_TEXTURE0 + u);
    glBindTexture(GL_TEXTURE_2D, 0);
  }
  glUseProgram(0);
  current_ = 1 - current_;
}

State UpdateRig::Read() const {
  State s;
  std::vector<V4> t[4];
  for (int k = 0; k < 4; ++k) t[k] = state_[current_][k].Read();
  for (int i = 0; i < kPieces; ++i) s[i] = Piece{t[0][i], t[1][i], t[2][i], t[3][i]};
  return s;
}

void UpdateRig::Write(const State& s) {
  std::vector<V4> t[4];
  for (int k = 0; k < 4; ++k) t[k].resize(kPieces);
  for (int i = 0; i < kPieces; ++i) {
    t[0][i] = s[i].s0;
    t[1][i] = s[i].s1;
    t[2][i] = s[i].s2;
    t[3][i] = s[i].s3;
  }
  for (int k = 0; k < 4; ++k) state_[current_][k].Upload(t[k]);
}

void UpdateRig::KillAll() {
  for (Target& t : state_[current_]) t.Clear({0, 0, 0, 0});
}

}  // namespace debris_test
