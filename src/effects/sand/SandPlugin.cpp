// The plug-in this folder builds: "Qor Sand", each instance a DORO_Sand.

#include "effects/sand/DORO_Sand.h"
#include "framework/EffectRegistration.h"

namespace {
EffectRegistration<DORO_Sand> g_registration("QS07", "Qor Sand", QS_EFFECT_VERSION_MAJOR,
                                             QS_EFFECT_VERSION_MINOR);
}  // namespace
