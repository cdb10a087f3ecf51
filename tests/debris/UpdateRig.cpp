/*
 * Runs the debris update program alone, so a test can set up pieces, advance a frame and inspect
 * the result. Piece i is texel i in each of four state textures, which exist in two copies. Step
 * samples the copy chosen by current_, draws into the other and then flips, so Read, Write and
 * KillAll act on the newest state. Input pictures and the values in "in" persist between steps
 * until a test changes them.
 */
#include "debris/UpdateRig.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "GlslTexts.h"
#include "debris/DebrisResources.h"

namespace debris_test {

void Fill(const RenderTarget& target, const Picture& picture) {
  const float w = static_cast<float>(target.Width()), h = static_cast<float>(target.Height());
  // Adding half a texel samples at the centre: on a 64-wide target, x = 0 gives u = 0.5 / 64 =
  // 0.0078.
  testkit::Fill(target, [&](int x, int y) { return picture((x + 0.5f) / w, (y + 0.5f) / h); });
}

// Each target must hold at least kPieces texels, since the loop indexes that many without
// checking.
State ReadPieces(const StateTargets& targets) {
  std::vector<Texel> t[4];
  for (int k = 0; k < 4; ++k) t[k] = testkit::Read(*targets[k]);
  State s;
  for (int i = 0; i < kPieces; ++i) s[i] = Piece{t[0][i], t[1][i], t[2][i], t[3][i]};
  return s;
}

void WritePieces(const StateTargets& targets, const State& s) {
  std::vector<Texel> t[4];
  for (int k = 0; k < 4; ++k) t[k].resize(kPieces);
  for (int i = 0; i < kPieces; ++i) {
    t[0][i] = s[i].s0;
    t[1][i] = s[i].s1;
    t[2][i] = s[i].s2;
    t[3][i] = s[i].s3;
  }
  for (int k = 0; k < 4; ++k) testkit::Upload(*targets[k], t[k]);
}

Piece LivePiece(float x, float y, const DebrisMaterial& m) {
  Piece p;
  p.s0 = {x, y, 0.0f, 0.0f};
  p.s1 = {1.0f, 0.0f, 0.0f, 0.0f};
  // Size is the midpoint of the material's range, the birth flag is clear and the lifetime scale
  // is 1.
  p.s2 = {(m.mSizeMin + m.mSizeMax) * 0.5f, 10.0f, 0.0f, 1.0f};
  p.s3 = {0.0f, 0.0f, 0.0f, 0.0f};
  return p;
}

Picture DiscField(float cx, float cy, float r) {
  return [=](float u, float v) {
    float d = std::hypot(u - cx, v - cy);
    float mask = d < r ? 1.0f : 0.0f;
    // With r = 0.25, soft falls from 1 at d = 0.125 to 0 at d = 0.375; wide has half the slope,
    // reaching 1 only at the centre and 0 at d = 0.5.
    float soft = std::clamp(0.5f + (r - d) * 4.0f, 0.0f, 1.0f);
    float wide = std::clamp(0.5f + (r - d) * 2.0f, 0.0f, 1.0f);
    return Texel{mask, soft, wide, 1.0f};
  };
}

Picture Constant(Texel v) {
  return [=](float, float) { return v; };
}

std::unique_ptr<UpdateRig> UpdateRig::Create(std::string* why) {
  std::unique_ptr<UpdateRig> rig(new UpdateRig());
  rig->gl_ = testkit::GlRig::Create(why);
  if (!rig->gl_) return nullptr;
  rig->program_ = rig->gl_->Program(glsl::passes_pass_vertex,
                                    DebrisProgramTexts::Embedded().update, why);
  if (!rig->program_) return nullptr;
  for (testkit::TargetView* t : {&rig->fx_, &rig->field_, &rig->phys_, &rig->motion_})
    *t = rig->gl_->Target(64, 64);
  // The default field has a zero mask, so a test must call SetField to place a body.
  rig->SetPicture(Constant({1, 1, 1, 1}));
  rig->SetField(Constant({0, 0, 0, 1}));
  rig->SetPhysics(Constant({0, 0, 0, 1}));
  rig->SetMotion(Constant({1, 0, 0, 1}));
  for (int copy = 0; copy < 2; ++copy) {
    testkit::TargetView* s = rig->state_[copy];
    for (int k = 0; k < 4; ++k) {
      s[k] = rig->gl_->Target(kPieces, 1);
      testkit::Clear(s[k], {0, 0, 0, 0});
    }
    if (!rig->out_[copy].Create({s[0].get(), s[1].get(), s[2].get(), s[3].get()})) {
      *why = "the four state targets make no framebuffer";
      return nullptr;
    }
  }
  return rig;
}

void UpdateRig::Step() {
  const float seed = AdvanceDebrisClock(clock_, in.dt);
  auto setF = [&](const char* name, float v) { testkit::SetFloat(program_, name, v); };
  const testkit::TargetView* const s = state_[current_];
  // The first number is the texture unit and must match the name's index in samplers, which is why
  // s3 sits at unit 7.
  const std::vector<testkit::Input> inputs = {
      {0, fx_.get()},   {1, s[0].get()},    {2, s[1].get()},
      {3, s[2].get()},  {4, phys_.get()},   {5, field_.get()},
      {6, in.useMotion ? motion_.get() : field_.get()}, {7, s[3].get()}};
  const char* const samplers[8] = {"fxTex",   "s0Tex",    "s1Tex",     "s2Tex",
                                   "physTex", "fieldTex", "motionTex", "s3Tex"};
  for (int u = 0; u < 8; ++u) testkit::SetInt(program_, samplers[u], u);
  setF("useMotion", in.useMotion ? 1.0f : 0.0f);
  setF("dt", in.dt);
  setF("amount", in.amount);
  setF("inertia", in.inertia);
  setF("seed", seed);
  setF("aspect", in.aspect);
  ForEachUpdateMaterialUniform(in.material, in.collide, in.ground, setF);
  // Drawing into the other copy avoids sampling a texture while rendering to it, which OpenGL
  // leaves undefined.
  gl_->Draw(out_[1 - current_], inputs);
  glUseProgram(0);
  current_ = 1 - current_;
}

StateTargets UpdateRig::Current() const {
  const testkit::TargetView* const s = state_[current_];
  return {s[0].get(), s[1].get(), s[2].get(), s[3].get()};
}

State UpdateRig::Read() const { return ReadPieces(Current()); }

void UpdateRig::Write(const State& s) { WritePieces(Current(), s); }

// Clearing the current copy suffices, because the next Step reads its pieces only from there.
void UpdateRig::KillAll() {
  for (const testkit::TargetView& t : state_[current_]) testkit::Clear(t, {0, 0, 0, 0});
}

}  // namespace debris_test
