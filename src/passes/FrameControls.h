#pragma once
// Every parameter rule of one frame: each read by registered name, its
// fallback for an effect without that parameter, its clamp and its option
// selection, turned into the plain values the stages take. No GL, so each
// rule is checked without a context.
//
// A read gives the parameter's render value: an option's selected element
// (the one the host shows, also for a fractional write) and a held range
// parameter within its range, exactly as the effect's shaders see them. A
// value that is not a number reads as the fallback.

#include "debris/DebrisParams.h"
#include "passes/SizeRules.h"

class FXBase;

namespace passes {

struct StabilisationControls {
  bool wanted = false;        // person scope with Edge_Smooth on, or reveal wanted
  bool revealWanted = false;  // frameworkMotion, "Motion" mode and Motion above 0.001
  float amin = 1.0f;          // without the field blend's off switch
  float revealThreshold = 0.074f;
  float revealDecay = 0.0f;
};

struct MaskFieldControls {
  float maskMode = 0.0f;  // 0 alpha, 1 luma key, 2 full frame
  float lumaKey = 0.12f;
  float amin = 1.0f;
};

struct MotionControls {
  float sensitivity = 0.5f;
  float decay = 0.0f;  // trail factor for this frame's step
};

struct FrameControls {
  float scale = 1.0f;  // render scale for the current viewport
  Size render;
  bool inertiaPre = false;  // the inertia low-pass leaves the main program
  StabilisationControls stabilisation;
  MaskFieldControls mask;
  MotionControls motion;
  float inertia = 1.0f;       // how strongly the body drives the spring
  bool inertiaPass = false;   // the low-pass runs this frame (when its target exists)
  bool studioLight = false;   // the wrapper relights the picture in studio 3D
  double historyInterval = 0.1;  // seconds between past-frame captures
  DebrisParams debris;
};

// The controls of a frame drawn over a viewport of this size; previousDt is
// the step the previous frame stored (1/60 before the first frame), which
// every smoothing and decay before this frame's own step uses.
FrameControls ReadFrameControls(const FXBase& fx, int viewportWidth, int viewportHeight,
                                float previousDt);

}  // namespace passes
