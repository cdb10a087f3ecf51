#pragma once
// What a frame of this plug-in may change in the host's GL state: the
// harness's frame rule with the texture units the plug-in's passes bind,
// which only the tests (not the harness) may read from the plug-in.

#include <vector>

#include "hosting/GlState.h"

namespace testkit {

// The framework's unit table and the debris passes' own, each unit once.
std::vector<int> PluginTextureUnits();

harness::StateExpectations PluginFrameState();

}  // namespace testkit
