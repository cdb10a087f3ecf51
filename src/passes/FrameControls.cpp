#include "passes/FrameControls.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "framework/FXBase.h"
#include "framework/FrameworkParams.h"
#include "passes/FrameTiming.h"

namespace passes {

namespace {

using namespace fxparam;

// An effect's own control of the past-frame interval, in seconds.
constexpr char kDelay[] = "Delay";
constexpr double kShortestDelay = 0.02;

// A value that is not a finite number (hosts may write anything) reads as
// the fallback, so no stage ever computes with NaN or infinity from a parameter.
float ReadParam(const FXBase& fx, std::string_view name, float fallback) {
  const float v = fx.ParamValue(name, fallback);
  return std::isfinite(v) ? v : fallback;
}

bool HasParam(const FXBase& fx, std::string_view name) { return fx.FindParam(name) != nullptr; }

// The selected element's index, or the fallback when the effect has no such option.
int Option(const FXBase& fx, const char* name, int fallback) {
  return int(ReadParam(fx, name, float(fallback)));
}

}  // namespace

FrameControls ReadFrameControls(const FXBase& fx, int viewportWidth, int viewportHeight,
                                float previousDt) {
  const FXSettings& s = fx.Settings();
  FrameControls c;

  c.scale = RenderScaleFor(float(Option(fx, kRenderScale, kRenderAuto)), viewportWidth,
                           viewportHeight);
  c.render = RenderSize(viewportWidth, viewportHeight, c.scale);
  c.inertiaPre = InertiaPrecompute(s.genericInertia, c.render);

  // The subject: "Full Frame" scope overrides the mask source.
  const bool personScope = Option(fx, kScope, kScopePerson) != kScopeFullFrame;
  const float edgeSmooth = ReadParam(fx, kEdgeSmooth, 0.8f);
  c.mask.maskMode = personScope ? float(Option(fx, kMaskSource, kMaskAlpha)) : 2.0f;
  c.mask.lumaKey = ReadParam(fx, kLumaKey, 0.12f);
  c.mask.amin = FieldBlendAmin(edgeSmooth, previousDt);

  // Motion. The motion pass and the reveal fall back differently when the
  // parameters are absent (0.5 and 0.9 against the registered defaults 0.6
  // and 0.92), but both run only when the framework registered them, so a
  // framework effect never sees either fallback. Sensitivity is held within
  // 0..1 by its registration: beyond it the reveal would count every pixel
  // as changed and the motion pass's edges would cross.
  const bool revealWanted = s.frameworkMotion &&
                            Option(fx, kMotionMode, kNoMotion) == kMotionOn &&
                            ReadParam(fx, kMotion, 1.0f) > 0.001f;
  c.stabilisation.wanted = (personScope && edgeSmooth > 0.001f) || revealWanted;
  c.stabilisation.revealWanted = revealWanted;
  c.stabilisation.amin = SmoothingAmin(edgeSmooth, previousDt);
  c.stabilisation.revealThreshold = 0.14f - ReadParam(fx, kMotionSens, 0.6f) * 0.11f;
  c.stabilisation.revealDecay = TrailDecay(ReadParam(fx, kMotionDecay, 0.92f), previousDt);
  c.motion.sensitivity = ReadParam(fx, kMotionSens, 0.5f);
  c.motion.decay = TrailDecay(ReadParam(fx, kMotionDecay, 0.9f), previousDt);

  // Inertia is held within 0..2 by its registration, the range in which the
  // spring stays finite in half floats; the physics, the wrapper's
  // displacement and the debris read the same value.
  c.inertia = ReadParam(fx, kInertia, 1.0f);
  c.inertiaPass = c.inertiaPre && c.inertia > 0.0f;
  // As the wrapper decides it from the same value.
  c.studioLight = s.studio3D && ReadParam(fx, kStudio3D, 0.0f) > 0.001f;

  const double interval = s.historyInterval;
  c.historyInterval =
      HasParam(fx, kDelay)
          ? std::max(kShortestDelay, double(ReadParam(fx, kDelay, float(interval))))
          : interval;

  // Read here; the debris stage keeps them within what its shaders take.
  c.debris.material = float(Option(fx, kMaterial, kMaterialNone));
  c.debris.amount = ReadParam(fx, kDebris, 0.0f);
  c.debris.collide = ReadParam(fx, kCollide, 1.0f);
  c.debris.ground = ReadParam(fx, kGround, 1.0f);
  c.debris.inertia = c.inertia;
  return c;
}

}  // namespace passes
