#include "passes/FramePipeline.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "framework/FXBase.h"
#include "glbase/DrawBufferFormat.h"
#include "glbase/FrameShortcuts.h"
#include "glbase/ScopedBindings.h"
#include "passes/FrameContext.h"
#include "passes/MainPass.h"
#include "passes/MaskField.h"
#include "passes/MotionPass.h"
#include "passes/PassBindings.h"
#include "passes/PhysicsPasses.h"

namespace passes {

std::unique_ptr<FXPipeline> CreateFramePipeline() { return std::make_unique<FramePipeline>(); }

namespace {

using namespace diagnostics;

// The host's input texture; null when the frame record has none.
const FFGLTextureStruct* HostInput(const ProcessOpenGLStruct& frame) {
  if (frame.numInputTextures < 1 || !frame.inputTextures) return nullptr;
  return frame.inputTextures[0];
}

}  // namespace

bool FramePipeline::Build(FXBase& fx) {
  // The base built the main program; its samplers (and those of every
  // variant it builds later) get the effect units here.
  fx.SetMainSamplerUnits(samplers::kMain);
  foldBits_ = RegisterMainProgramFolds(fx);
  return programs_.Build(fx);
}

FFResult FramePipeline::Run(FXBase& fx, const ProcessOpenGLStruct& frame) {
  report_ = FrameReport{};
  const FFGLTextureStruct* input = HostInput(frame);
  if (!input) return kFFFail;
  FrameContext f(fx, fx.Settings(), programs_, fx.Quad());
  f.viewport = Viewport::Current();
  const Size field{kFieldWidth, FieldHeight(fx.Viewport().width, fx.Viewport().height)};
  if (!EnsureFieldTargets(fx, field, f.viewport)) return kFFFail;
  perf_.PerfFrameBegin();
  const FrameControls c =
      ReadFrameControls(fx, f.viewport.width, f.viewport.height, clock_.StoredDt());
  f.Begin(*input, field, c, clock_.StoredDt(), fx.HostTime(), fx.BarPhase());

  PassTimerBegin(kTimeStabilisation);
  Stabilise(f, c);
  PassTimerBegin(kTimeFields);
  FieldPasses(f, c);
  // Past frames, pre and state passes see the beat count of the previous
  // frame's main pass.
  const float beatBefore = beat_.ClockAt(f.barPhase);
  PassTimerBegin(kTimePastFrames);
  PastFrames(f, c);
  PassTimerBegin(kTimePre);
  PrePasses(f, beatBefore);
  PassTimerBegin(kTimeState);
  StatePasses(f, beatBefore);
  PassTimerBegin(kTimeMain);
  const Destination destination = ChooseDestination(f, c);
  const RenderTarget* picture = MainPass(f, c, destination);
  PassTimerBegin(kTimeUpscale);
  if (destination.output == FrameOutput::kScaled) RunUpscaleBlit(f, *picture);
  PassTimerBegin(kTimeDebris);
  if (destination.output == FrameOutput::kDebris) DebrisOutput(f, *picture);
  EndFrame(f, c, destination.output);
  return kFFSuccess;
}

bool FramePipeline::EnsureFieldTargets(const FXBase& fx, Size field, const Viewport& viewport) {
  const FXSettings& s = fx.Settings();
  return fields_.Ensure(field, s.motionEnabled, s.genericInertia, clock_, viewport);
}

void FramePipeline::Stabilise(FrameContext& f, const FrameControls& c) {
  report_.stabilised = stabilisation_.Run(f, c.stabilisation);
  report_.revealed = stabilisation_.RevealDrew();
}

void FramePipeline::FieldPasses(FrameContext& f, const FrameControls& c) {
  RunMaskField(f, fields_, c.mask);
  if (f.settings.motionEnabled) RunMotionPass(f, fields_, c.motion);
  f.dt = clock_.Advance(f.hostTime);
  RunPhysics(f, fields_, c.inertia);
  report_.inertiaPass = c.inertiaPass && fields_.inertia.IsReady();
  if (report_.inertiaPass) RunInertiaPass(f, fields_);
  f.viewport.Apply();
  f.fx.OnFieldsReady();
}

void FramePipeline::PastFrames(FrameContext& f, const FrameControls& c) {
  if (f.settings.historyCount > 0) history_.Capture(f, c.historyInterval);
}

void FramePipeline::PrePasses(FrameContext& f, float beatBefore) {
  if (f.settings.preEnabled && programs_.pre.IsReady()) pre_.Run(f, fields_, beatBefore);
}

void FramePipeline::StatePasses(FrameContext& f, float beatBefore) {
  if (f.settings.stateEnabled && programs_.state.IsReady())
    state_.Run(f, fields_, pre_, beatBefore);
}

FramePipeline::Destination FramePipeline::ChooseDestination(const FrameContext& f,
                                                            const FrameControls& c) {
  if (debris_.BeginFrame(c.debris, f.settings.autoMaterial, f.render.width, f.render.height,
                         f.viewport.width, f.viewport.height) &&
      debris_.SourceTarget())
    return {FrameOutput::kDebris, debris_.SourceTarget()};
  if (f.scale < 0.999f && programs_.EnsureUpscale() &&
      AcquirePooledTarget(scaledOutput_, f.render.width, f.render.height))
    return {FrameOutput::kScaled, PooledTarget(scaledOutput_)};
  return {};
}

const RenderTarget* FramePipeline::MainPass(FrameContext& f, const FrameControls& c,
                                            const Destination& d) {
  report_.beatClock = beat_.Advance(f.barPhase);
  report_.tileMarks = 0;
  report_.quietTiles = MainPassInTiles(f, c, d);
  if (report_.quietTiles) return &quiet_.Target();
  // An offscreen destination starts transparent; the output stages set the
  // viewport they draw with themselves.
  std::optional<ScopedPassTarget> bind;
  if (d.target) bind.emplace(*d.target, ScopedPassTarget::kClear);
  RunMainPass(f, {fields_, stabilisation_, history_, pre_, state_, foldBits_, report_.beatClock,
                  d.target});
  return d.target;
}

bool FramePipeline::MainPassInTiles(FrameContext& f, const FrameControls& c,
                                    const Destination& d) {
  if (!kFrameShortcuts || !f.settings.quietTiles) return false;
  // Copied to the host, the split must shade the very pixel positions and
  // resolution the host's framebuffer would: its viewport at the window's
  // origin, the size the instance was told.
  const FFGLViewportStruct& told = f.fx.Viewport();
  if (!d.target && (f.viewport.x != 0 || f.viewport.y != 0 ||
                    GLint(told.width) != f.viewport.width || GLint(told.height) != f.viewport.height))
    return false;
  // The wrapper moves where the effect samples by up to 0.02 of the
  // picture times Inertia, low-passing in the shader unless it reads the
  // once-per-frame field. Inertia is a held parameter: what the shader gets
  // is the finite value the frame's controls read.
  const float inertia = f.settings.genericInertia ? c.inertia : 0.0f;
  const float reach = inertia > 0.0f ? 0.021f * inertia : 0.0f;
  const bool stillTest = inertia > 0.0f && !f.inertiaPre;
  MainPassInputs in{fields_, stabilisation_, history_, pre_, state_, foldBits_, report_.beatClock,
                    &quiet_.Target()};
  const unsigned marks = ReadyTileMarks(f, in, kBusyMark | (stillTest ? kMovingMark : 0u));
  if (!marks) return false;
  const int width = d.target ? int(d.target->Width()) : f.viewport.width;
  const int height = d.target ? int(d.target->Height()) : f.viewport.height;
  const GLenum format = d.target ? d.target->InternalFormat() : ExactCopyFormatForDrawBuffer();
  if (!quiet_.Prepare(f, width, height, format, reach, fields_.physics.CurrentPhys(),
                      (marks & kMovingMark) != 0))
    return false;
  RunMainPassInTiles(f, in, quiet_, marks);
  if (!d.target) quiet_.CopyToViewport(f);
  report_.tileMarks = marks;
  return true;
}

void FramePipeline::DebrisOutput(FrameContext& f, const RenderTarget& picture) {
  DebrisInputs in;
  in.picture = &picture;
  in.fieldTexture = fields_.field.Current().TextureName();
  in.physicsTexture = fields_.physics.CurrentPhys().TextureName();
  in.motionTexture = f.settings.motionEnabled ? fields_.motion.Current().TextureName() : 0;
  in.dt = f.dt;
  in.viewportX = f.viewport.x;
  in.viewportY = f.viewport.y;
  in.viewportWidth = f.viewport.width;
  in.viewportHeight = f.viewport.height;
  // The binning is timed on its own; the rest counts as the debris stage.
  if (!debris_.Simulate(in, f.quad)) return;
  PassTimerBegin(kTimeDebrisBins);
  debris_.Reach(in, f.quad);
  debris_.Bin(in, f.quad);
  PassTimerBegin(kTimeDebris);
  debris_.Draw(in, f.quad);
}

void FramePipeline::EndFrame(const FrameContext& f, const FrameControls& c, FrameOutput output) {
  glActiveTexture(GL_TEXTURE0 + unit::kLeftActive);
  PassTimesFrameEnd();
  perf_.PerfFrameEnd(f.viewport.width, f.viewport.height, f.scale);

  const FXSettings& s = f.settings;
  report_.succeeded = true;
  report_.field = f.field;
  report_.scale = f.scale;
  report_.render = f.render;
  report_.inertiaPrecompute = f.inertiaPre;
  report_.maskMode = c.mask.maskMode;
  report_.amin = c.mask.amin;
  report_.dt = f.dt;
  report_.motion = s.motionEnabled;
  report_.historyCaptures = history_.CapturesLastFrame();
  report_.pre = s.preEnabled && pre_.StoredSize().width > 0;
  report_.stateDraws = (s.stateEnabled && state_.StoredSize().width > 0)
                           ? std::max(1, s.stateIterations)
                           : 0;
  report_.output = output;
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
  quiet_.Release();
  perf_.Release();
  clock_.Restart();
}

}  // namespace passes
