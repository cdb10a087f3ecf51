#pragma once
// The plug-in's effect: the keyed subject dissolves into sand blown by the
// wind. Pure data for the framework: eleven parameters, the pre pass that
// computes the release-time map, and the GLSL source.

#include "framework/FXBase.h"

class DORO_Sand : public FXBase {
 public:
  DORO_Sand();
  ~DORO_Sand() override;
};
