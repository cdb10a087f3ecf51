#pragma once
// Driving an effect instance in the test process: the plug-in clock made to
// follow the host time, and parameters set by their registered names.

#include <string_view>

#include "glbase/Plugin.h"

namespace testkit {

// Sets FX_DEMO_CLOCK, so every frame sees the host time the test chooses.
// The plug-in reads the switch once per process, on its first frame: call
// this from a namespace-scope constant, before any test runs.
bool SetDemoClock();

// Sets the first parameter with exactly this registered name; a test
// failure when the instance has none.
void SetParam(ffglqs::Plugin& instance, std::string_view name, float value);

}  // namespace testkit
