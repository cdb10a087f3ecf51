#pragma once
// The frame pipeline an FXBase owns: every pass program, render target, pool
// handle and counter of the framework lives in the object that implements
// this interface (the debris stage and the diagnostics included, as its
// members), so that FXBase itself stays a list of settings and hooks.

#include <memory>

#include "ffgl/FFGLTypes.h"

class FXBase;

class FXPipeline {
 public:
  // Construction and destruction make no GL call (the prototype has no
  // context; instances are released by Release before they are destroyed).
  virtual ~FXPipeline() = default;

  // Called from OnGLReady, after the main program and the quad exist, with
  // the instance's context current. False fails the instantiation.
  virtual bool Build(FXBase& fx) = 0;

  // One frame, in place of the plain main-program draw. The main program is
  // in use and has its standard and parameter uniforms.
  virtual FFResult Run(FXBase& fx, const ProcessOpenGLStruct& frame) = 0;

  // Called from OnGLRelease: releases every GL object and resets the
  // per-context state. Runs after a Build that stopped halfway too, so it
  // skips whatever was never created.
  virtual void Release(FXBase& fx) = 0;
};

// Makes the pipeline of one instance; null when there is none, in which case
// an FXBase draws its main program over the input.
using FXPipelineFactory = std::unique_ptr<FXPipeline> (*)();

// The factory every FXBase made from now on takes its pipeline from. The
// effect's registration sets it: the framework, below the passes, knows no
// pipeline of its own. Null (the start) makes instances without one.
void SetFXPipelineFactory(FXPipelineFactory factory);
