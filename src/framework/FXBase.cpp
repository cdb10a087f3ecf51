/*
 * Holds an effect's settings and program texts and hands its GL life to a pipeline. While an
 * effect is constructed, the Enable calls fill settings_, and SetupEffect then turns those
 * settings and the GLSL source into parameters and shader texts. Later, setup, each frame and
 * release are forwarded to the pipeline taken from the registered factory. With no pipeline, setup
 * succeeds and the frame falls back to the base class's draw.
 */
#include "framework/FXBase.h"

#include <algorithm>

#include "framework/FrameworkParams.h"
#include "framework/ShaderAssembly.h"

namespace {

// A function-local static is usable whenever a registration object at namespace scope sets it,
// whatever order the source files are initialised in.
FXPipelineFactory& PipelineFactory() {
  static FXPipelineFactory factory = nullptr;
  return factory;
}

}  // namespace

void SetFXPipelineFactory(FXPipelineFactory factory) { PipelineFactory() = factory; }

// The factory is asked once per instance, so setting another one later leaves existing instances
// as they are.
FXBase::FXBase()
    : ffglqs::Effect(false), pipeline_(PipelineFactory() ? PipelineFactory()() : nullptr) {
  SetMinInputs(1);
  SetMaxInputs(1);
}

// No GL call here: GLTeardown released everything before the entry layer
// destroys an instance, and the prototype never owned GL objects.
FXBase::~FXBase() = default;

void FXBase::EnablePre(float scale, double maxPixels, PreChannels channels) {
  settings_.preEnabled = true;
  settings_.preRedOnly = channels == PreChannels::kRed;
  settings_.preScale = scale;
  settings_.preMaxPixels = maxPixels;
}

void FXBase::EnableState(float scale, int iterations) {
  settings_.stateEnabled = true;
  settings_.stateScale = scale;
  settings_.stateIterations = std::max(1, iterations);
}

void FXBase::EnableHistory(int count, float scale, float interval) {
  // A count of 6 keeps 4 frames; a negative one becomes 0.
  settings_.historyCount = std::clamp(count, 0, 4);
  settings_.historyScale = scale;
  settings_.historyInterval = interval;
}

void FXBase::SetPreFixedSize(int width, int height) {
  settings_.preFixedWidth = std::max(0, width);
  settings_.preFixedHeight = std::max(0, height);
}

void FXBase::SetupEffect(const std::string& source, int studio3D, int autoMaterial,
                         int subjectMode) {
  settings_.autoMaterial = std::clamp(autoMaterial, 0, 9);
  // An effect with its own motion sensitivity runs its own motion handling.
  settings_.frameworkMotion = !HasOwnMotionSensitivity(*this);
  settings_.motionEnabled = settings_.frameworkMotion;
  settings_.studio3D = studio3D != 0;
  AppendFrameworkParams(*this, settings_.frameworkMotion, settings_.studio3D, subjectMode);
  SetDisplayNames(*this);
  // The framework's own switches, each of which, at zero, leaves a step of
  // the main program's wrapper with nothing to do.
  for (const char* name : {fxparam::kStudio3D, fxparam::kMotionMode, fxparam::kInertia}) FoldWhenZero(name);

  // The enable flags are copied here, so an Enable call made after this point would set its flag
  // without a program text behind it.
  assembly::AssemblyInput in;
  in.source = source;
  in.studio3D = settings_.studio3D;
  in.frameworkMotion = settings_.frameworkMotion;
  in.preEnabled = settings_.preEnabled;
  in.stateEnabled = settings_.stateEnabled;
  in.quietTiles = settings_.quietTiles;
  assembly::AssembledPrograms out = assembly::AssembleEffectPrograms(in);
  // Known only now, because assembly decides it by searching the source.
  settings_.genericInertia = out.genericInertia;
  SetFragmentCode(std::move(out.mainText));
  preText_ = std::move(out.preText);
  stateText_ = std::move(out.stateText);
  tilesText_ = std::move(out.tilesText);
}

FFResult FXBase::OnGLReady() {
  if (pipeline_ && !pipeline_->Build(*this)) return kFFFail;
  return kFFSuccess;
}

void FXBase::BeforeDraw() {}

FFResult FXBase::DrawFrame(const ProcessOpenGLStruct& frame) {
  if (pipeline_) return pipeline_->Run(*this, frame);
  return ffglqs::Effect::DrawFrame(frame);
}

void FXBase::OnGLRelease() {
  if (pipeline_) pipeline_->Release(*this);
}

void FXBase::OnBeforeMainDraw() {}
void FXBase::OnAfterMainDraw() {}
void FXBase::OnFieldsReady() {}

// Linear search by exact, case-sensitive name; the first match wins.
float FXBase::ParamValue(std::string_view name, float fallback) const {
  for (const auto& p : Params()) {
    if (p->Name() == name) return p->RenderValue();
  }
  return fallback;
}
