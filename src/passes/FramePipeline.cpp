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
#include "passes/FieldPasses.h"
#include "passes/PassBindings.h"

namespace passes {

std::unique_ptr<FXPipeline> CreateFramePipeline() { return std::make_unique<FramePipeline>(); }

namespace {

using namespace diagnostics;

// The host's input texture; null when the frame record has none.
const FFGLTextureStruct* HostInput(const ProcessOpenGLStruct& frame) {
  if (frame.numInputTextures < 1 || !frame.inputTextures) return nullptr;
  return frame.inputTextures[0];
}

// The passes choose units as they bind; the host gets back the unit it had
// active, on every way out of the frame, since a host that binds its own
// texture next without choosing a unit would otherwise bind it elsewhere.
class HostActiveUnit {
 public:
  HostActiveUnit() { glGetIntegerv(GL_ACTIVE_TEXTURE, &unit_); }
  ~HostActiveUnit() { glActiveTexture(GLenum(unit_)); }
  HostActiveUnit(const HostActiveUnit&) = delete;
  HostActiveUnit& operator=(const HostActiveUnit&) = delete;

 private:
  GLint unit_ = GL_TEXTURE0;
};

}  // namespace

bool FramePipeline::Build(FXBase& fx) {
  // The base built the main program; its samplers (and those of every
  // variant it builds later) get the effect units here.
  fx.SetMainSamplerUnits(samplers::kMain);
  foldBits_ = RegisterMainProgramFolds(fx);
  return programs_.Build(fx);
}

const FramePipeline::Stage FramePipeline::kStages[] = {
    {kTimeStabilisation, &FramePipeline::Stabilise},
    {kTimeFields, &FramePipeline::FieldPasses},
    {kTimePastFrames, &FramePipeline::PastFrames},
    {kTimePre, &FramePipeline::PrePasses},
    {kTimeState, &FramePipeline::StatePasses},
    {kTimeMain, &FramePipeline::MainPass},
    {kTimeUpscale, &FramePipeline::Upscale},
    {kTimeDebris, &FramePipeline::DebrisOutput},
};

FFResult FramePipeline::Run(FXBase& fx, const ProcessOpenGLStruct& frame) {
  const HostActiveUnit hostUnit;
  report_ = FrameReport{};
  const FFGLTextureStruct* input = HostInput(frame);
  if (!input) return kFFFail;
  FrameContext f(fx, fx.Settings(), programs_, fx.Quad());
  if (!PlanFrame(f, *input)) return kFFFail;
  // The plan's own GPU work (new targets' clears) counts with the first
  // stage, whose timer it started.
  int timer = kTimeStabilisation;
  for (const Stage& stage : kStages) {
    if (stage.timer != timer) PassTimerBegin(timer = stage.timer);
    (this->*stage.run)(f);
  }
  EndFrame(f);
  return kFFSuccess;
}


bool FramePipeline::PlanFrame(FrameContext& f, const FFGLTextureStruct& input) {
  FXBase& fx = f.fx;
  const FXSettings& s = f.settings;
  plan_ = FramePlan{};
  f.viewport = Viewport::Current();
  const Size field{kFieldWidth, FieldHeight(fx.Viewport().width, fx.Viewport().height)};
  if (!fields_.Ensure(field, s.motionEnabled, s.genericInertia, clock_, f.viewport)) return false;
  perf_.PerfFrameBegin();
  // Every smoothing and decay before this frame's own step uses the step
  // the previous frame stored.
  const float storedDt = clock_.StoredDt();
  plan_.controls = ReadFrameControls(fx, f.viewport.width, f.viewport.height, storedDt);
  const FrameControls& c = plan_.controls;
  f.Begin(input, field, c, storedDt, fx.HostTime(), fx.BarPhase());
  PassTimerBegin(kTimeStabilisation);
  f.dt = clock_.Advance(f.hostTime);
  // Past frames, pre and state passes see the beat count of the previous
  // frame's main pass.
  plan_.beatBefore = beat_.ClockAt(f.barPhase);

  plan_.stabilises = stabilisation_.Prepare(f, c.stabilisation);
  if (s.historyCount > 0) {
    history_.Prepare(f, c.historyInterval);
    plan_.history = true;
  }
  plan_.pre = s.preEnabled && programs_.pre.IsReady() && pre_.Prepare(f);
  plan_.state = s.stateEnabled && programs_.state.IsReady() && state_.Prepare(f);

  if (debris_.BeginFrame(c.debris, s.autoMaterial, f.render.width, f.render.height,
                         f.viewport.width, f.viewport.height) &&
      debris_.SourceTarget()) {
    plan_.destination = {FrameOutput::kDebris, debris_.SourceTarget()};
  } else if (f.scale < 0.999f && programs_.EnsureUpscale() &&
             AcquirePooledTarget(scaledOutput_, f.render.width, f.render.height)) {
    plan_.destination = {FrameOutput::kScaled, PooledTarget(scaledOutput_)};
  }
  PlanTiles(f);
  return true;
}

MainPassInputs FramePipeline::MainInputs(const RenderTarget* offscreen) const {
  return {fields_, stabilisation_, history_, pre_, state_, foldBits_, report_.beatClock, offscreen};
}

void FramePipeline::PlanTiles(FrameContext& f) {
  if (!kFrameShortcuts || !f.settings.quietTiles) return;
  const Destination& d = plan_.destination;
  // Copied to the host, the split must shade the very pixel positions and
  // resolution the host's framebuffer would: its viewport at the window's
  // origin, the size the instance was told.
  const FFGLViewportStruct& told = f.fx.Viewport();
  if (!d.target && (f.viewport.x != 0 || f.viewport.y != 0 ||
                    GLint(told.width) != f.viewport.width || GLint(told.height) != f.viewport.height))
    return;
  // The wrapper moves where the effect samples by up to 0.02 of the
  // picture times Inertia, low-passing in the shader unless it reads the
  // once-per-frame field. Inertia is a held parameter: what the shader gets
  // is the finite value the frame's controls read.
  const float inertia = f.settings.genericInertia ? plan_.controls.inertia : 0.0f;
  const bool stillTest = inertia > 0.0f && !f.inertiaPre;
  const MainPassInputs in = MainInputs(&quiet_.Target());
  const unsigned marks = TileMarks(f, in, kBusyMark | (stillTest ? kMovingMark : 0u));
  if (!marks) return;
  const int width = d.target ? int(d.target->Width()) : f.viewport.width;
  const int height = d.target ? int(d.target->Height()) : f.viewport.height;
  const GLenum format = d.target ? d.target->InternalFormat() : ExactCopyFormatForDrawBuffer();
  const bool made = quiet_.EnsureTargets(f, width, height, format, fields_.physics.CurrentPhys(),
                                         (marks & kMovingMark) != 0);
  f.viewport.Apply();
  if (!made) return;
  plan_.tileMarks = marks;
  plan_.tileReach = inertia > 0.0f ? 0.021f * inertia : 0.0f;
}

void FramePipeline::Stabilise(FrameContext& f) {
  stabilisation_.Draw(f, plan_.controls.stabilisation);
  report_.stabilised = plan_.stabilises;
  report_.revealed = stabilisation_.RevealDrew();
}

void FramePipeline::FieldPasses(FrameContext& f) {
  const FrameControls& c = plan_.controls;
  RunFieldPasses(f, fields_, c);
  report_.inertiaPass = c.inertiaPass && fields_.inertia.IsReady();
  f.viewport.Apply();
  f.fx.OnFieldsReady();
}

void FramePipeline::PastFrames(FrameContext& f) {
  if (plan_.history) history_.Capture(f);
}

void FramePipeline::PrePasses(FrameContext& f) {
  if (plan_.pre) pre_.Run(f, fields_, plan_.beatBefore);
}

void FramePipeline::StatePasses(FrameContext& f) {
  if (plan_.state) state_.Run(f, fields_, pre_, plan_.beatBefore);
}

const RenderTarget* FramePipeline::Picture() const {
  return report_.quietTiles ? &quiet_.Target() : plan_.destination.target;
}

void FramePipeline::MainPass(FrameContext& f) {
  const Destination& d = plan_.destination;
  report_.beatClock = beat_.Advance(f.barPhase);
  if (plan_.tileMarks &&
      quiet_.TileTest(f, plan_.tileReach, fields_.physics.CurrentPhys(),
                      (plan_.tileMarks & kMovingMark) != 0)) {
    RunMainPassInTiles(f, MainInputs(&quiet_.Target()), quiet_, plan_.tileMarks);
    if (!d.target) quiet_.CopyToViewport(f);
    report_.quietTiles = true;
    report_.tileMarks = plan_.tileMarks;
    return;
  }
  // An offscreen destination starts transparent; the output stages set the
  // viewport they draw with themselves.
  std::optional<ScopedPassTarget> bind;
  if (d.target) bind.emplace(*d.target, ScopedPassTarget::kClear);
  RunMainPass(f, MainInputs(d.target));
}

void FramePipeline::Upscale(FrameContext& f) {
  if (plan_.destination.output == FrameOutput::kScaled) RunUpscaleBlit(f, *Picture());
}

void FramePipeline::DebrisOutput(FrameContext& f) {
  if (plan_.destination.output != FrameOutput::kDebris) return;
  DebrisInputs in;
  in.picture = Picture();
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

void FramePipeline::EndFrame(const FrameContext& f) {
  const FrameControls& c = plan_.controls;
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
  report_.output = plan_.destination.output;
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
