#pragma once
// A small effect that stands in for the plug-in's real one: it shows the
// input scaled by its "Mix" parameter.

#include "glbase/Effect.h"

class PlaceholderEffect : public ffglqs::Effect {
 public:
  PlaceholderEffect();
};
