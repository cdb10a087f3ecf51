#include "passes/FramePipeline.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "framework/FXBase.h"
#include "framework/FrameworkParams.h"
#include "glbase/ScopedBindings.h"
#include "passes/FrameContext.h"
#include "passes/FrameParams.h"
#include "passes/MainPass.h"
#include "passes/MaskField.h"
#include "passes/MotionPass.h"
#include "passes/PassBindings.h"
#include "passes/PhysicsPasses.h"

std::unique_ptr<FXPipeline> CreateFramePipeline() {
  return std::make_unique<passes::FramePipeline>();
}

namespace passes {

namespace {

// Timer points of the frame, each the start of the stage it names.
enum TimerPoint : int { kStab, kFields, kHist, kPre, kState, kMain, kBlit, kDebris };

}  // namespace

bool FramePipeline::Build(FXBase& fx) { return programs_.Build(fx); }

float FramePipeline::ComputeRenderScale(const FXBase& fx, int width, int height) {
  return RenderScaleFor(ReadParam(fx, fxparam::kRenderScale, 0.0f), width, height);
}

bool FramePipeline::EnsureFieldTargets(const FXBase& fx, int width, int height) {
  const FXSettings& s = fx.Settings();
  return fields_.Ensure(width, height, s.motionEnabled, s.genericInertia, clock_);
}

FFResult FramePipeline::Run(FXBase& fx, const ProcessOpenGLStruct& frame) {
  report_ = FrameReport{};
  // 1. A frame without an input draws nothing.
  if (frame.numInputTextures < 1 || !frame.inputTextures || !frame.inputTextures[0])
    return kFFFail;
  const FFGLTextureStruct& input = *frame.inputTextures[0];
  const FXSettings& s = fx.Settings();

  // 2. Field targets.
  const Size field{kFieldWidth, FieldHeight(fx.Viewport().width, fx.Viewport().height)};
  if (!EnsureFieldTargets(fx, field.width, field.height)) return kFFFail;

  // 3. Mask mode: Full Frame scope overrides the mask source.
  const bool personScope = ReadParam(fx, fxparam::kScope, 1.0f) >= 0.5f;
  float maskMode = ReadParam(fx, fxparam::kMaskSource, 0.0f);
  if (!personScope) maskMode = 2.0f;
  const float lumaKey = std::clamp(ReadParam(fx, fxparam::kLumaKey, 0.12f), -10.0f, 10.0f);

  // 4, 5. Viewport, render scale and size.
  FrameContext f(fx, s, programs_, fx.Quad());
  f.viewport = Viewport::Current();
  perf_.PerfFrameBegin();
  f.hostInput = input.Handle;
  f.input = input.Handle;
  f.hardwareWidth = input.HardwareWidth;
  f.hardwareHeight = input.HardwareHeight;
  ffglqs::MaxUV(input, f.maxU, f.maxV);
  f.field = field;
  f.fieldTexelY = 1.0f / float(field.height);
  f.scale = ComputeRenderScale(fx, f.viewport.width, f.viewport.height);
  f.render = RenderSize(f.viewport.width, f.viewport.height, f.scale);
  f.inertiaPre = InertiaPrecompute(s.genericInertia, f.render);
  f.previousDt = clock_.StoredDt();
  f.hostTime = fx.HostTime();
  f.barPhase = std::isfinite(fx.BarPhase()) ? fx.BarPhase() : 0.0f;

  // 6 to 10. Stabilisation stage.
  diagnostics::PassTimerBegin(kStab);
  const float edgeSmooth = ReadParam(fx, fxparam::kEdgeSmooth, 0.8f);
  const float amin = FieldBlendAmin(edgeSmooth, f.previousDt);
  bool revealWanted = false;
  if (s.frameworkMotion) {
    revealWanted =
        ReadParam(fx, fxparam::kMotionMode, 0.0f) > 0.5f && ReadParam(fx, fxparam::kMotion, 1.0f) > 0.001f;
  }
  StabilisationControls stab;
  stab.wanted = (personScope && edgeSmooth > 0.001f) || revealWanted;
  stab.revealWanted = revealWanted;
  stab.amin = SmoothingAmin(edgeSmooth, f.previousDt);
  stab.revealThreshold = 0.14f - ReadParam(fx, fxparam::kMotionSens, 0.6f) * 0.11f;
  stab.revealDecay = TrailDecay(ReadParam(fx, fxparam::kMotionDecay, 0.92f), f.previousDt);
  report_.stabilised = stabilisation_.Run(f, stab);
  report_.revealed = stabilisation_.RevealDrew();

  // 11 to 16. Field passes.
  diagnostics::PassTimerBegin(kFields);
  RunMaskField(f, fields_, {maskMode, lumaKey, amin});
  if (s.motionEnabled) RunMotionPass(f, fields_);
  f.dt = clock_.Advance(f.hostTime);
  // Within its range the spring stays finite in half floats.
  const float inertia = std::clamp(ReadParam(fx, fxparam::kInertia, 1.0f), 0.0f, 2.0f);
  RunPhysics(f, fields_, inertia);
  const bool inertiaPass = f.inertiaPre && inertia > 0.0f && fields_.inertia.IsReady();
  if (inertiaPass) RunInertiaPass(f, fields_);
  f.viewport.Apply();
  fx.OnFieldsReady();

  // 17 to 19. Past frames, pre and state passes; they see the beat count of
  // the previous frame's main pass.
  const float beatBefore = beat_.ClockAt(f.barPhase);
  diagnostics::PassTimerBegin(kHist);
  if (s.historyCount > 0) history_.Capture(f);
  diagnostics::PassTimerBegin(kPre);
  if (s.preEnabled && programs_.pre.IsReady()) pre_.Run(f, fields_, beatBefore);
  diagnostics::PassTimerBegin(kState);
  if (s.stateEnabled && programs_.state.IsReady()) state_.Run(f, fields_, pre_, beatBefore);

  // 20. The main pass's destination.
  diagnostics::PassTimerBegin(kMain);
  const RenderTarget* offscreen = nullptr;
  FrameOutput output = FrameOutput::kHost;
  if (debris_.BeginFrame(DebrisParams::Read(fx), s.autoMaterial, f.render.width,
                         f.render.height) &&
      debris_.SourceTarget()) {
    offscreen = debris_.SourceTarget();
    output = FrameOutput::kDebris;
  } else if (f.scale < 0.999f && programs_.EnsureUpscale() &&
             AcquirePooledTarget(scaledOutput_, f.render.width, f.render.height)) {
    offscreen = PooledTarget(scaledOutput_);
    output = FrameOutput::kScaled;
  }

  // 21. Main pass.
  {
    std::optional<ScopedTargetBinding> bind;
    if (offscreen) {
      bind.emplace(offscreen->FramebufferName());
      glViewport(0, 0, GLsizei(offscreen->Width()), GLsizei(offscreen->Height()));
      glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
      glClear(GL_COLOR_BUFFER_BIT);
    }
    report_.beatClock = beat_.Advance(f.barPhase);
    RunMainPass(f, {fields_, stabilisation_, history_, pre_, state_, report_.beatClock, offscreen});
  }

  // 22, 23. Output.
  diagnostics::PassTimerBegin(kBlit);
  if (output == FrameOutput::kScaled) RunUpscaleBlit(f, *offscreen);
  diagnostics::PassTimerBegin(kDebris);
  if (output == FrameOutput::kDebris) {
    DebrisInputs in;
    in.fieldTexture = fields_.field.Current().TextureName();
    in.physicsTexture = fields_.physics.CurrentPhys().TextureName();
    in.motionTexture = s.motionEnabled ? fields_.motion.Current().TextureName() : 0;
    in.dt = f.dt;
    in.viewportX = f.viewport.x;
    in.viewportY = f.viewport.y;
    in.viewportWidth = f.viewport.width;
    in.viewportHeight = f.viewport.height;
    debris_.Run(in, fx.Quad());
  }

  // 24.
  glActiveTexture(GL_TEXTURE0 + unit::kLeftActive);
  diagnostics::PassTimesFrameEnd();
  perf_.PerfFrameEnd(f.viewport.width, f.viewport.height, f.scale);

  report_.succeeded = true;
  report_.field = field;
  report_.scale = f.scale;
  report_.render = f.render;
  report_.inertiaPrecompute = f.inertiaPre;
  report_.maskMode = maskMode;
  report_.amin = amin;
  report_.dt = f.dt;
  report_.motion = s.motionEnabled;
  report_.inertiaPass = inertiaPass;
  report_.historyCaptures = history_.CapturesLastFrame();
  report_.pre = s.preEnabled && pre_.StoredSize().width > 0;
  report_.stateDraws = (s.stateEnabled && state_.StoredSize().width > 0)
                           ? std::max(1, s.stateIterations)
                           : 0;
  report_.output = output;
  return kFFSuccess;
}

void FramePipeline::Release(FXBase&) {
  programs_.Release();
  fields_.Release();
  stabilisation_.Release();
  history_.Release();
  pre_.Release();
  state_.Release();
  ReleasePooledTarget(scaledOutput_);
  debris_.Release();
  perf_.Release();
  clock_.Restart();
}

}  // namespace passes
