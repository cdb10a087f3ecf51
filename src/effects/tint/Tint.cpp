// A deliberately small effect of the family, built as its own plug-in: the
// subject tinted toward one hue. It lives here so that the rule "an effect is
// one folder" is kept by a second effect, not only by the first.

#include "EffectGlsl.h"
#include "framework/EffectRegistration.h"
#include "framework/FXBase.h"
#include "framework/ShaderAssembly.h"
#include "passes/FramePipeline.h"

namespace {

// No studio relief and no debris for "Auto"; the subject keyed by alpha.
constexpr int kNoStudio3D = 0;
constexpr int kAutoMaterialNone = 0;
constexpr int kSubjectByAlpha = 0;

class Tint : public FXBase {
 public:
  Tint() {
    using ffglqs::ParamRange;
    AppendParam(ParamRange::Create("Hue", 0.0f, {0.0f, 1.0f}));
    AppendParam(ParamRange::Create("Amount", 1.0f, {0.0f, 1.0f}));
    // Read by the family's finish().
    AppendParam(ParamRange::Create("Volume_3D", 0.0f, {0.0f, 1.0f}));
    AppendParam(ParamRange::Create("Mix", 1.0f, {0.0f, 1.0f}));
    SetupEffect(assembly::WithFamilyHelpers(glsl::effects_tint_tint), kNoStudio3D, kAutoMaterialNone,
                kSubjectByAlpha);
  }
};

EffectRegistration<Tint> g_registration("QSTN", "Qor Tint", QS_EFFECT_VERSION_MAJOR,
                                        QS_EFFECT_VERSION_MINOR, passes::CreateFramePipeline);

}  // namespace
