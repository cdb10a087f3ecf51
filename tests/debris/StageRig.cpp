/*
 * Runs a debris stage without the rest of the effect, on textures filled from functions, and lets
 * tests read what it drew. Create makes the GL rig, the stage and the input and host targets, and
 * gives them plain starting values that a test then overrides. Frame takes the inputs through one
 * whole stage frame into the host target, and the state and atlas readers look at the stage's
 * resources afterwards.
 */
#include "debris/StageRig.h"

#include <algorithm>
#include <cstdio>

#include "hosting/HostFrame.h"

namespace debris_test {

std::unique_ptr<StageRig> StageRig::Create(std::string* why, int hostW, int hostH,
                                           const DebrisProgramTexts& texts, GLenum hostFormat) {
  std::unique_ptr<StageRig> rig(new StageRig());
  rig->gl_ = testkit::GlRig::Create(why);
  if (!rig->gl_) return nullptr;
  rig->stage_ = std::make_unique<DebrisStage>(texts);
  rig->field_ = rig->gl_->Target(64, 36);
  rig->phys_ = rig->gl_->Target(64, 36);
  rig->host_ = rig->gl_->Target(hostW, hostH, hostFormat);
  rig->SetField(Constant({0, 0, 0, 1}));
  rig->SetPhysics(Constant({0, 0, 0, 1}));
  rig->SetSource(Constant({0, 0, 0, 0}));
  rig->params.material = 10.0f;  // "Sand Dust"
  rig->params.amount = 0.35f;
  return rig;
}

// The stage is released in the destructor body, before any member is destroyed. It is null when
// Create gave up because the GL rig failed.
StageRig::~StageRig() {
  if (stage_) stage_->Release();
}

DebrisInputs StageRig::Inputs() const {
  DebrisInputs in;
  in.fieldTexture = field_.TextureName();
  in.physicsTexture = phys_.TextureName();
  in.motionTexture = 0;
  in.dt = dt;
  in.viewportX = viewX;
  in.viewportY = viewY;
  // The width alone decides for both sides: at zero or below, the viewport covers the whole host
  // target and viewH is ignored.
  in.viewportWidth = viewW > 0 ? viewW : HostW();
  in.viewportHeight = viewW > 0 ? viewH : HostH();
  return in;
}

void StageRig::FillSource() { Fill(*stage_->SourceTarget(), source_); }

bool StageRig::Frame() {
  const DebrisInputs in = Inputs();
  // As in a host's frame, the output is bound throughout.
  glBindFramebuffer(GL_FRAMEBUFFER, host_.FramebufferName());
  if (!stage_->BeginFrame(params, autoMaterial, renderW, renderH, in.viewportWidth,
                          in.viewportHeight)) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return false;
  }
  // The source picture goes into a target the stage owns, so it is filled only once BeginFrame has
  // accepted the frame and before Run uses it.
  FillSource();
  // A pixel the stage leaves unwritten keeps an invalid colour and fails
  // the validity checks.
  const auto& c = harness::kUnwrittenSentinel;
  testkit::Clear(host_, {c[0], c[1], c[2], c[3]});
  // Bound again so that Run starts with the host target, whatever the fill and clear helpers left
  // bound.
  glBindFramebuffer(GL_FRAMEBUFFER, host_.FramebufferName());
  stage_->Run(in, Quad());
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return true;
}

Texel StageRig::OutputAt(float u, float v) const {
  std::vector<Texel> px = Output();
  // On a host 64 wide, u = 0.5 gives column 32, and u = 1 gives 64, which is clamped to 63.
  int x = std::min(HostW() - 1, std::max(0, static_cast<int>(u * HostW())));
  int y = std::min(HostH() - 1, std::max(0, static_cast<int>(v * HostH())));
  return px[static_cast<size_t>(y) * HostW() + x];
}

// Looked up at each call, so reads and writes follow the stage when its current copy changes.
StateTargets StageRig::Current() const {
  const DebrisResources& res = stage_->Resources();
  const int cur = stage_->CurrentCopy();
  return {&res.State(cur, 0), &res.State(cur, 1), &res.State(cur, 2), &res.State(cur, 3)};
}

State StageRig::ReadState() const { return ReadPieces(Current()); }

void StageRig::WriteState(const State& s) { WritePieces(Current(), s); }

std::vector<Texel> StageRig::ReadAtlas(int copy) const {
  return testkit::Read(stage_->Resources().Atlas(copy));
}

// Scans row by row and names the first bad pixel: with w = 64, index 130 is (2, 2). An empty
// result means none was found.
std::string FirstInvalidPixel(const std::vector<Texel>& px, int w) {
  const float tol = 1e-5f;
  for (size_t i = 0; i < px.size(); ++i) {
    const Texel& p = px[i];
    if (!testkit::ValidPremultiplied(p, tol, tol)) {
      char buf[160];
      std::snprintf(buf, sizeof buf, "pixel (%d, %d) = (%g, %g, %g, %g)", int(i % w), int(i / w),
                    p.x, p.y, p.z, p.w);
      return buf;
    }
  }
  return "";
}

}  // namespace debris_test
