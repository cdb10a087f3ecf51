#pragma once
// A small effect that stands in for the plug-in's real one until that is
// linked in: the input, dimmed by its "Mix" parameter, inside the framework.

#include "framework/FXBase.h"

class PlaceholderEffect : public FXBase {
 public:
  PlaceholderEffect();
};
