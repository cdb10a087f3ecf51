#include "debris/StageRig.h"

#include <cmath>
#include <cstdio>

namespace debris_test {

std::unique_ptr<StageRig> StageRig::Create(std::string* why, int hostW, int hostH,
                                           const DebrisProgramTexts& texts) {
  std::unique_ptr<StageRig> rig(new StageRig());
  rig->ctx_ = harness::GlContext::Create(why);
  if (!rig->ctx_) return nullptr;
  if (!rig->quad_.InitQuad(false)) {
    if (why) *why = "no quad";
    return nullptr;
  }
  rig->stage_ = std::make_unique<DebrisStage>(texts);
  rig->field_.Create(64, 36, GL_RGBA32F);
  rig->phys_.Create(64, 36, GL_RGBA32F);
  rig->host_.Create(hostW, hostH, GL_RGBA32F);
  rig->SetField(Constant({0, 0, 0, 1}));
  rig->SetPhysics(Constant({0, 0, 0, 1}));
  rig->SetSource(Constant({0, 0, 0, 0}));
  rig->params.material = 10.0f;  // "Sand Dust"
  rig->params.amount = 0.35f;
  return rig;
}

StageRig::~StageRig() {
  if (!ctx_) return;
  if (stage_) stage_->Release();
  quad_.FreeQuad();
  field_.Free();
  phys_.Free();
  host_.Free();
}

DebrisInputs StageRig::Inputs() const {
  DebrisInputs in;
  in.fieldTexture = field_.tex;
  in.physicsTexture = phys_.tex;
  in.motionTexture = 0;
  in.dt = dt;
  in.viewportX = 0;
  in.viewportY = 0;
  in.viewportWidth = host_.w;
  in.viewportHeight = host_.h;
  return in;
}

void StageRig::FillSource() {
  const RenderTarget* src = stage_->SourceTarget();
  const int w = static_cast<int>(src->Width()), h = static_cast<int>(src->Height());
  std::vector<V4> texels(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      texels[static_cast<size_t>(y) * w + x] = source_((x + 0.5f) / w, (y + 0.5f) / h);
  glBindTexture(GL_TEXTURE_2D, src->TextureName());
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGBA, GL_FLOAT, texels.data());
  glBindTexture(GL_TEXTURE_2D, 0);
}

bool StageRig::Frame() {
  if (!stage_->BeginFrame(params, autoMaterial, renderW, renderH)) return false;
  FillSource();
  glBindFramebuffer(GL_FRAMEBUFFER, host_.fbo);
  stage_->Run(Inputs(), quad_);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return true;
}

V4 StageRig::OutputAt(float u, float v) const {
  std::vector<V4> px = host_.Read();
  int x = std::min(host_.w - 1, std::max(0, static_cast<int>(u * host_.w)));
  int y = std::min(host_.h - 1, std::max(0, static_cast<int>(v * host_.h)));
  return px[static_cast<size_t>(y) * host_.w + x];
}

State StageRig::ReadState() const {
  State s{};
  std::vector<V4> t[4];
  const int cur = stage_->CurrentCopy();
  for (int k = 0; k < 4; ++k) {
    t[k].resize(kPieces);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, stage_->Resources().State(cur, k).FramebufferName());
    glReadPixels(0, 0, kPieces, 1, GL_RGBA, GL_FLOAT, t[k].data());
  }
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  for (int i = 0; i < kPieces; ++i) s[i] = Piece{t[0][i], t[1][i], t[2][i], t[3][i]};
  return s;
}

void StageRig::WriteState(const State& s) {
  const int cur = stage_->CurrentCopy();
  for (int k = 0; k < 4; ++k) {
    std::vector<V4> t(kPieces);
    for (int i = 0; i < kPieces; ++i) t[i] = k == 0 ? s[i].s0 : k == 1 ? s[i].s1 : k == 2 ? s[i].s2 : s[i].s3;
    glBindTexture(GL_TEXTURE_2D, stage_->Resources().State(cur, k).TextureName());
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kPieces, 1, GL_RGBA, GL_FLOAT, t.data());
  }
  glBindTexture(GL_TEXTURE_2D, 0);
}

std::vector<V4> StageRig::ReadAtlas(int copy) const {
  std::vector<V4> px(static_cast<size_t>(debris::kAtlasWidth) * debris::kAtlasHeight);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, stage_->Resources().Atlas(copy).FramebufferName());
  glReadPixels(0, 0, debris::kAtlasWidth, debris::kAtlasHeight, GL_RGBA, GL_FLOAT, px.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  return px;
}

std::string FirstInvalidPixel(const std::vector<V4>& px, int w) {
  const float tol = 1e-5f;
  for (size_t i = 0; i < px.size(); ++i) {
    const V4& p = px[i];
    bool finite = std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) && std::isfinite(p.w);
    bool ok = finite && p.w >= -tol && p.w <= 1 + tol && p.x >= -tol && p.y >= -tol &&
              p.z >= -tol && p.x <= p.w + tol && p.y <= p.w + tol && p.z <= p.w + tol;
    if (!ok) {
      char buf[160];
      std::snprintf(buf, sizeof buf, "pixel (%d, %d) = (%g, %g, %g, %g)", int(i % w), int(i / w),
                    p.x, p.y, p.z, p.w);
      return buf;
    }
  }
  return "";
}

}  // namespace debris_test
