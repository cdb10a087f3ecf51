#pragma once
// The framework's frame: subject fields, stabilisation, motion, physics, the
// past-frame ring, the pre and state passes, the main pass and the output,
// in their fixed order. Owns every pass program, render target, pair, pool
// handle and counter of one FXBase instance; no GL call outside Build, Run
// and Release.

#include <memory>

#include "debris/DebrisStage.h"
#include "diagnostics/Diagnostics.h"
#include "framework/FXPipeline.h"
#include "passes/FieldTargets.h"
#include "passes/FrameControls.h"
#include "passes/FrameTiming.h"
#include "passes/HistoryRing.h"
#include "passes/MainPass.h"
#include "passes/PassPrograms.h"
#include "passes/PrePass.h"
#include "passes/QuietTiles.h"
#include "glbase/RenderTargetPool.h"
#include "passes/Stabilisation.h"

namespace passes {

struct FrameContext;

// The framework's frame, for an effect's registration to give the framework.
std::unique_ptr<FXPipeline> CreateFramePipeline();

// Where a frame's main pass drew.
enum class FrameOutput { kNone, kHost, kScaled, kDebris };

// What the last frame did, for tests and the benchmark; written by Run, never
// read back from the GPU.
struct FrameReport {
  bool succeeded = false;
  Size field;
  float scale = 1.0f;
  Size render;
  bool inertiaPrecompute = false;
  float maskMode = 0.0f;
  float amin = 1.0f;
  float dt = 0.0f;
  bool stabilised = false;
  bool revealed = false;
  bool motion = false;
  bool inertiaPass = false;
  int historyCaptures = 0;
  bool pre = false;
  int stateDraws = 0;
  FrameOutput output = FrameOutput::kNone;
  bool quietTiles = false;  // the main pass was drawn in forms
  unsigned tileMarks = 0;   // the marks that chose them (kBusyMark, kMovingMark)
  float beatClock = 0.0f;
};

class FramePipeline : public FXPipeline {
 public:
  FramePipeline() = default;
  ~FramePipeline() override = default;

  bool Build(FXBase& fx) override;
  FFResult Run(FXBase& fx, const ProcessOpenGLStruct& frame) override;
  void Release(FXBase& fx) override;

  // Read-only state for tests and the benchmark.
  const FrameReport& LastFrame() const { return report_; }
  const PassPrograms& Programs() const { return programs_; }
  const FieldTargets& Fields() const { return fields_; }
  const Stabilisation& Stabilising() const { return stabilisation_; }
  const HistoryRing& History() const { return history_; }
  const PrePass& Pre() const { return pre_; }
  const StatePass& State() const { return state_; }
  const FrameClock& Clock() const { return clock_; }
  const BeatCounter& Beat() const { return beat_; }
  PoolHandle ScaledOutputHandle() const { return scaledOutput_; }
  const DebrisStage& Debris() const { return debris_; }
  const QuietTiles& Quiet() const { return quiet_; }
  const diagnostics::PerfLog& Perf() const { return perf_; }

 private:
  // Where the main pass draws: an offscreen target, or the host's
  // framebuffer when the target is null.
  struct Destination {
    FrameOutput output = FrameOutput::kHost;
    const RenderTarget* target = nullptr;
  };

  // The stages of a frame, in their order.
  bool EnsureFieldTargets(const FXBase& fx, Size field, const Viewport& viewport);
  void Stabilise(FrameContext& frame, const FrameControls& controls);
  void FieldPasses(FrameContext& frame, const FrameControls& controls);
  void PastFrames(FrameContext& frame, const FrameControls& controls);
  void PrePasses(FrameContext& frame, float beatBefore);
  void StatePasses(FrameContext& frame, float beatBefore);
  Destination ChooseDestination(const FrameContext& frame, const FrameControls& controls);
  // Returns where the picture is for the upscale blit or the debris stage
  // when one runs.
  const RenderTarget* MainPass(FrameContext& frame, const FrameControls& controls,
                               const Destination& destination);
  bool MainPassInTiles(FrameContext& frame, const FrameControls& controls,
                       const Destination& destination);
  void DebrisOutput(FrameContext& frame, const RenderTarget& picture);
  void EndFrame(const FrameContext& frame, const FrameControls& controls, FrameOutput output);

  PassPrograms programs_;
  FieldTargets fields_;
  Stabilisation stabilisation_;
  HistoryRing history_;
  PrePass pre_;
  StatePass state_;
  FrameClock clock_;  // frame time step; its last time is the physics last time
  BeatCounter beat_;
  PoolHandle scaledOutput_ = nullptr;
  DebrisStage debris_;
  MainFoldBits foldBits_;
  QuietTiles quiet_;
  diagnostics::PerfLog perf_;
  FrameReport report_;
};

}  // namespace passes
