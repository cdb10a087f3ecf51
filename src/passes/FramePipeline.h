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

// What a frame decided: PlanFrame fills it before the frame's first draw,
// and the stages only read it. The last frame's stays readable, for tests
// and the benchmark; nothing in it is read back from the GPU.
struct FramePlan {
  // The one thing known only once the frame has drawn: set by the stage
  // runner after the last stage (no stage can fail once the plan holds), and
  // false for a frame refused before or by its plan.
  bool succeeded = false;

  // The parameters as this frame reads them, its render scale and size
  // among them.
  FrameControls controls;
  Size field;
  float dt = 0.0f;
  // The beat count of the previous frame's main pass, which the past
  // frames, pre and state passes see, and this frame's.
  float beatBefore = 0.0f;
  float beatClock = 0.0f;

  bool stabilised = false;
  bool revealed = false;
  bool motion = false;
  bool inertiaPass = false;
  int historyCaptures = 0;
  bool pre = false;
  int stateDraws = 0;

  // Where the main pass draws: an offscreen target, or the host's
  // framebuffer when the target is null.
  FrameOutput output = FrameOutput::kNone;
  const RenderTarget* destination = nullptr;
  // The main pass in forms by tile (marks: kBusyMark, kMovingMark,
  // kClearMark; none: drawn whole), with what its tile test takes.
  unsigned tileMarks = 0;
  float tileReach = 0.0f;
  bool QuietTiles() const { return tileMarks != 0; }
};

class FramePipeline : public FXPipeline {
 public:
  FramePipeline() = default;
  ~FramePipeline() override = default;

  bool Build(FXBase& fx) override;
  FFResult Run(FXBase& fx, const ProcessOpenGLStruct& frame) override;
  void Release(FXBase& fx) override;

  // Read-only state for tests and the benchmark.
  const FramePlan& LastFrame() const { return plan_; }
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
  // Every target ensure, lazy program build, destination choice and time
  // step of the frame, before its first draw. False fails the frame.
  bool PlanFrame(FrameContext& frame, const FFGLTextureStruct& input);
  void PlanTiles(FrameContext& frame);

  // The stages of a frame, each as the plan says, in the order kStages
  // lists them.
  struct Stage {
    diagnostics::TimerPoint timer;
    void (FramePipeline::*run)(FrameContext& frame);
  };
  static const Stage kStages[];
  void Stabilise(FrameContext& frame);
  void FieldPasses(FrameContext& frame);
  void PastFrames(FrameContext& frame);
  void PrePasses(FrameContext& frame);
  void StatePasses(FrameContext& frame);
  void MainPass(FrameContext& frame);
  void Upscale(FrameContext& frame);
  void DebrisOutput(FrameContext& frame);
  void EndFrame(const FrameContext& frame);
  // Where the main pass's picture is for the output stages.
  const RenderTarget* Picture() const;
  MainPassInputs MainInputs(const RenderTarget* offscreen) const;
  // What the tile test for `marks` reads of the fields: the mask field too
  // when it bounds the studio light for kClearMark.
  TileFields TileSources(unsigned marks) const;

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
  FramePlan plan_;
};

}  // namespace passes
