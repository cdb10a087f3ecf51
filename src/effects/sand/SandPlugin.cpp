// The plug-in this folder builds: "Qor Sand", each instance a DORO_Sand
// running the framework's frame.

#include "effects/sand/DORO_Sand.h"
#include "framework/EffectRegistration.h"
#include "passes/FramePipeline.h"

namespace {
EffectRegistration<DORO_Sand> g_registration("QS07", "Qor Sand", QS_EFFECT_VERSION_MAJOR,
                                             QS_EFFECT_VERSION_MINOR, passes::CreateFramePipeline);
}  // namespace
