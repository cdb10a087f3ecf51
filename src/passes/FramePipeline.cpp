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
  plan_ = FramePlan{};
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
  plan_.succeeded = true;
  return kFFSuccess;
}


bool FramePipeline::PlanFrame(FrameContext& f, const FFGLTextureStruct& input) {
  FXBase& fx = f.fx;
  const FXSettings& s = f.settings;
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
  plan_.field = f.field;
  plan_.motion = s.motionEnabled;
  plan_.inertiaPass = InertiaPassOn(f, c, fields_);
  PassTimerBegin(kTimeStabilisation);
  f.dt = plan_.dt = clock_.Advance(f.hostTime);
  plan_.beatBefore = beat_.ClockAt(f.barPhase);
  plan_.beatClock = beat_.Advance(f.barPhase);

  plan_.stabilised = stabilisation_.Prepare(f, c.stabilisation);
  plan_.revealed = stabilisation_.RevealDraws();
  if (s.historyCount > 0) {
    history_.Prepare(f, c.historyInterval);
    plan_.historyCaptures = history_.PlannedCaptures();
  }
  plan_.pre = s.preEnabled && programs_.pre.IsReady() && pre_.Prepare(f);
  const bool state = s.stateEnabled && programs_.state.IsReady() && state_.Prepare(f);
  plan_.stateDraws = state ? std::max(1, s.stateIterations) : 0;

  plan_.output = FrameOutput::kHost;
  if (debris_.BeginFrame(c.debris, s.autoMaterial, f.render.width, f.render.height,
                         f.viewport.width, f.viewport.height) &&
      debris_.SourceTarget()) {
    plan_.output = FrameOutput::kDebris;
    plan_.destination = debris_.SourceTarget();
  } else if (f.scale < 0.999f && programs_.EnsureUpscale() &&
             AcquirePooledTarget(scaledOutput_, f.render.width, f.render.height)) {
    plan_.output = FrameOutput::kScaled;
    plan_.destination = PooledTarget(scaledOutput_);
  }
  PlanTiles(f);
  PrepareMainProgram(f, MainInputs(Picture()), plan_.tileMarks);
  return true;
}

MainPassInputs FramePipeline::MainInputs(const RenderTarget* offscreen) const {
  return {fields_, stabilisation_, history_, pre_, state_, foldBits_, plan_.beatClock, offscreen};
}

void FramePipeline::PlanTiles(FrameContext& f) {
  if (!kFrameShortcuts || !f.settings.quietTiles) return;
  const RenderTarget* destination = plan_.destination;
  // Copied to the host, the split must shade the very pixel positions and
  // resolution the host's framebuffer would: its viewport at the window's
  // origin, the size the instance was told.
  const FFGLViewportStruct& told = f.fx.Viewport();
  if (!destination && (f.viewport.x != 0 || f.viewport.y != 0 ||
                    GLint(told.width) != f.viewport.width || GLint(told.height) != f.viewport.height))
    return;
  // The wrapper moves where the effect samples by up to 0.02 of the
  // picture times Inertia, low-passing in the shader unless it reads the
  // once-per-frame field. Inertia is a held parameter: what the shader gets
  // is the finite value the frame's controls read.
  const float inertia = f.settings.genericInertia ? plan_.controls.inertia : 0.0f;
  const bool stillTest = inertia > 0.0f && !f.inertiaPre;
  // The wrapper's reveal mixes the input in: only the stabilised picture is
  // sure to be transparent black wherever its alpha is 0.
  const bool clearTest = !plan_.controls.stabilisation.revealWanted || plan_.stabilised;
  const MainPassInputs in = MainInputs(&quiet_.Target());
  const unsigned marks = TileMarks(
      f, in, kBusyMark | (stillTest ? kMovingMark : 0u) | (clearTest ? kClearMark : 0u));
  if (!marks) return;
  const int width = destination ? int(destination->Width()) : f.viewport.width;
  const int height = destination ? int(destination->Height()) : f.viewport.height;
  const GLenum format =
      destination ? destination->InternalFormat() : ExactCopyFormatForDrawBuffer();
  const bool made = quiet_.EnsureTargets(f, width, height, format, TileSources(marks), marks);
  f.viewport.Apply();
  if (!made) return;
  plan_.tileMarks = marks;
  plan_.tileReach = inertia > 0.0f ? 0.021f * inertia : 0.0f;
}

TileFields FramePipeline::TileSources(unsigned marks) const {
  // With the studio light on, a tile is clear only where the mask field's
  // height keeps its rim and shadow away.
  const bool studio = (marks & kClearMark) && plan_.controls.studioLight;
  return {fields_.physics.CurrentPhys(), studio ? &fields_.field.Current() : nullptr};
}

void FramePipeline::Stabilise(FrameContext& f) {
  stabilisation_.Draw(f, plan_.controls.stabilisation);
}

void FramePipeline::FieldPasses(FrameContext& f) {
  const FrameControls& c = plan_.controls;
  RunFieldPasses(f, fields_, c);
  f.viewport.Apply();
  f.fx.OnFieldsReady();
}

void FramePipeline::PastFrames(FrameContext& f) {
  if (plan_.historyCaptures > 0) history_.Capture(f);
}

void FramePipeline::PrePasses(FrameContext& f) {
  if (plan_.pre) pre_.Run(f, fields_, plan_.beatBefore);
}

void FramePipeline::StatePasses(FrameContext& f) {
  if (plan_.stateDraws > 0) state_.Run(f, fields_, pre_, plan_.beatBefore);
}

const RenderTarget* FramePipeline::Picture() const {
  return plan_.QuietTiles() ? &quiet_.Target() : plan_.destination;
}

void FramePipeline::MainPass(FrameContext& f) {
  const RenderTarget* destination = plan_.destination;
  if (plan_.QuietTiles()) {
    quiet_.TileTest(f, plan_.tileReach, TileSources(plan_.tileMarks), plan_.tileMarks);
    RunMainPassInTiles(f, MainInputs(&quiet_.Target()), quiet_, plan_.tileMarks);
    if (!destination) quiet_.CopyToViewport(f);
    return;
  }
  // An offscreen destination starts transparent; the output stages set the
  // viewport they draw with themselves.
  std::optional<ScopedPassTarget> bind;
  if (destination) bind.emplace(*destination, ScopedPassTarget::kClear);
  RunMainPass(f, MainInputs(destination));
}

void FramePipeline::Upscale(FrameContext& f) {
  if (plan_.output == FrameOutput::kScaled) RunUpscaleBlit(f, *Picture());
}

void FramePipeline::DebrisOutput(FrameContext& f) {
  if (plan_.output != FrameOutput::kDebris) return;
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
  PassTimesFrameEnd();
  perf_.PerfFrameEnd(f.viewport.width, f.viewport.height, f.scale);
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
  // Forgetting the last time makes the first step after a rebuild 1/60 and not the length of the
  // pause. The bar count is left as it is.
  clock_.Restart();
}

}  // namespace passes
