// A frame's parameter rules without GL: what the host writes, as the stages
// receive it. Option values render the element the host shows; held
// parameters reach every stage within their range.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <string>

#include "effects/sand/DORO_Sand.h"
#include "framework/FrameworkParams.h"
#include "passes/FrameControls.h"
#include "passes/FrameTiming.h"

namespace {

using passes::FrameControls;
using passes::ReadFrameControls;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// "Auto" renders 6000 x 3375 at 0.64, so every Render_Scale element gives
// its own scale.
constexpr int kWide = 6000, kHigh = 3375;

// A host write, through the host's own index.
void Write(FXBase& fx, const std::string& name, float value) {
  for (const ParamDescriptor& d : fx.Descriptors())
    if (d.name == name) {
      ASSERT_EQ(fx.SetParamFloat(FFUInt32(d.index), value), kFFSuccess);
      return;
    }
  FAIL() << "no parameter " << name;
}

FrameControls Controls(const FXBase& fx) {
  return ReadFrameControls(fx, kWide, kHigh, passes::kDtDefault);
}

// The element a host shows for a written value: the value's whole part
// when it lies inside the list, otherwise the first element.
std::string Shown(const ffglqs::ParamOption& p, float written) {
  const auto& e = p.Elements();
  if (!(written > -1.0f && written < float(e.size()))) return e[0].name;
  return e[std::size_t(std::trunc(written))].name;
}

TEST(FrameControls, FractionalOptionValuesRenderTheElementTheHostShows) {
  // What the frame makes of each framework option, as the name of the
  // element it renders; the other options are read by shaders only.
  const std::map<std::string, std::function<std::string(const FrameControls&)>> rendered = {
      {fxparam::kRenderScale,
       [](const FrameControls& c) {
         if (c.scale == 1.0f) return "Full";
         if (c.scale == 0.75f) return "75%";
         if (c.scale == 0.5f) return "50%";
         return std::fabs(c.scale - 0.64f) < 1e-4f ? "Auto" : "?";
       }},
      {fxparam::kScope,
       [](const FrameControls& c) { return c.mask.maskMode == 2.0f ? "Full Frame" : "Person"; }},
      {fxparam::kMaskSource,
       [](const FrameControls& c) {
         return c.mask.maskMode == 0.0f ? "Alpha (QorAlpha)"
                                        : c.mask.maskMode == 1.0f ? "Luma Key" : "?";
       }},
      {fxparam::kMotionMode,
       [](const FrameControls& c) {
         return c.stabilisation.revealWanted ? "Motion" : "No Motion";
       }},
      {fxparam::kMaterial,
       [](const FrameControls& c) { return std::to_string(int(c.debris.material)); }},
  };

  std::set<std::string> seen;
  DORO_Sand probe;
  for (const auto& param : probe.Params()) {
    const auto* option = dynamic_cast<const ffglqs::ParamOption*>(param.get());
    if (!option) continue;
    seen.insert(param->Name());
    const float n = float(option->Elements().size());
    std::vector<float> values = {-0.5f, -0.99f, -1.0f, n, n - 0.01f, 1e30f, kNaN, kInf};
    for (float k = 0.0f; k < n; k += 1.0f)
      for (float frac : {0.0f, 0.4f, 0.5f, 0.6f, 0.99f}) values.push_back(k + frac);

    for (float v : values) {
      DORO_Sand fx;  // every other parameter at its default
      Write(fx, param->Name(), v);
      const auto& written = static_cast<const ffglqs::ParamOption&>(*fx.FindParam(param->Name()));
      const std::string shown = Shown(written, v);
      ASSERT_EQ(written.SelectedName(), shown) << param->Name() << " " << v;
      // The shaders see the shown element's index.
      std::size_t index = 0;
      while (written.Elements()[index].name != shown) ++index;
      EXPECT_EQ(written.RenderValue(), float(index)) << param->Name() << " " << v;

      const auto it = rendered.find(param->Name());
      if (it == rendered.end()) continue;
      const std::string expected =
          param->Name() == fxparam::kMaterial ? std::to_string(index) : shown;
      EXPECT_EQ(it->second(Controls(fx)), expected) << param->Name() << " written " << v;
    }
  }
  for (const auto& r : rendered) EXPECT_EQ(seen.count(r.first), 1u) << r.first;
  EXPECT_EQ(seen.count("Mode"), 1u) << "the effect's own option, read by its shader";
}

TEST(FrameControls, FullFrameScopeOverridesTheMaskSource) {
  DORO_Sand fx;
  Write(fx, fxparam::kMaskSource, 1.0f);
  EXPECT_EQ(Controls(fx).mask.maskMode, 1.0f);
  Write(fx, fxparam::kScope, 0.7f);  // shown as "Full Frame"
  const FrameControls c = Controls(fx);
  EXPECT_EQ(c.mask.maskMode, 2.0f);
  // Full Frame with Edge_Smooth on does not stabilise.
  EXPECT_FALSE(c.stabilisation.wanted);
}

// Out-of-range and non-numeric writes: each parameter reaches every stage
// that reads it through one clamp.
TEST(FrameControls, HostileWritesReachEveryStageThroughOneClamp) {
  struct Case {
    const char* param;
    float written;
    const char* what;
    std::function<float(const FrameControls&)> read;
    float expected;
  };
  auto threshold = [](const FrameControls& c) { return c.stabilisation.revealThreshold; };
  auto sensitivity = [](const FrameControls& c) { return c.motion.sensitivity; };
  auto physics = [](const FrameControls& c) { return c.inertia; };
  auto debrisInertia = [](const FrameControls& c) { return c.debris.inertia; };
  auto lumaKey = [](const FrameControls& c) { return c.mask.lumaKey; };
  auto reveal = [](const FrameControls& c) { return c.stabilisation.revealWanted ? 1.0f : 0.0f; };
  auto amin = [](const FrameControls& c) { return c.mask.amin; };
  auto amount = [](const FrameControls& c) { return c.debris.amount; };
  const Case cases[] = {
      // Above about 1.27 the raw sensitivity revealed the whole picture.
      {fxparam::kMotionSens, 5.0f, "reveal threshold", threshold, 0.14f - 0.11f},
      {fxparam::kMotionSens, 5.0f, "motion sensitivity", sensitivity, 1.0f},
      {fxparam::kMotionSens, -3.0f, "reveal threshold", threshold, 0.14f},
      {fxparam::kMotionSens, -3.0f, "motion sensitivity", sensitivity, 0.0f},
      {fxparam::kMotionSens, kNaN, "reveal threshold", threshold, 0.14f - 0.6f * 0.11f},
      {fxparam::kMotionSens, kNaN, "motion sensitivity", sensitivity, 0.6f},
      {fxparam::kInertia, 9.0f, "physics", physics, 2.0f},
      {fxparam::kInertia, 9.0f, "debris", debrisInertia, 2.0f},
      {fxparam::kInertia, 1e30f, "physics", physics, 2.0f},
      {fxparam::kInertia, -1.0f, "physics", physics, 0.0f},
      {fxparam::kInertia, kNaN, "physics", physics, 1.0f},
      {fxparam::kInertia, kNaN, "debris", debrisInertia, 1.0f},
      {fxparam::kLumaKey, 4.0f, "mask", lumaKey, 1.0f},
      {fxparam::kLumaKey, -kInf, "mask", lumaKey, 0.0f},
      {fxparam::kMotion, -1.0f, "reveal wanted", reveal, 0.0f},
      {fxparam::kMotion, 7.0f, "reveal wanted", reveal, 1.0f},
      {fxparam::kMotion, kNaN, "reveal wanted", reveal, 1.0f},
      {fxparam::kEdgeSmooth, kNaN, "field blend", amin, passes::FieldBlendAmin(0.8f, passes::kDtDefault)},
      {fxparam::kDebris, kNaN, "debris amount", amount, 0.0f},
  };
  for (const Case& c : cases) {
    DORO_Sand fx;
    Write(fx, fxparam::kMotionMode, 1.0f);
    Write(fx, c.param, c.written);
    EXPECT_NEAR(c.read(Controls(fx)), c.expected, 1e-6)
        << c.param << " written " << c.written << ", read by the " << c.what;
    // The host reads back what it wrote.
    const float back = fx.FindParam(c.param)->Read();
    EXPECT_TRUE(back == c.written || (std::isnan(back) && std::isnan(c.written))) << c.param;
  }
}

TEST(FrameControls, InertiaPassFollowsTheRenderSizeAndAnInertiaAboveZero) {
  DORO_Sand fx;
  EXPECT_TRUE(Controls(fx).inertiaPre);  // 0.64 x 6000 x 3375 is above four million pixels
  EXPECT_TRUE(Controls(fx).inertiaPass);
  Write(fx, fxparam::kInertia, -0.5f);
  EXPECT_FALSE(Controls(fx).inertiaPass);
  Write(fx, fxparam::kInertia, 1.0f);
  const FrameControls small = ReadFrameControls(fx, 1920, 1080, passes::kDtDefault);
  EXPECT_FALSE(small.inertiaPre);
  EXPECT_FALSE(small.inertiaPass);
}

// An effect that registered nothing: every read takes its fallback.
struct BareEffect : FXBase {
  explicit BareEffect(bool delay) {
    if (delay) AppendParam(ffglqs::ParamRange::Create("Delay", 0.001f, {0.0f, 1.0f}));
    EnableHistory(2, 0.5f, 0.25f);
  }
};

TEST(FrameControls, AnEffectWithoutTheParametersGetsEveryFallback) {
  BareEffect bare(false);
  const float dt = 1.0f / 30.0f;
  const FrameControls c = ReadFrameControls(bare, 1280, 720, dt);
  EXPECT_EQ(c.scale, 1.0f);  // "Auto" at 1280 x 720
  EXPECT_EQ(c.render, (passes::Size{1280, 720}));
  EXPECT_EQ(c.mask.maskMode, 0.0f);  // person scope, alpha
  EXPECT_FLOAT_EQ(c.mask.lumaKey, 0.12f);
  EXPECT_FLOAT_EQ(c.mask.amin, passes::FieldBlendAmin(0.8f, dt));
  EXPECT_TRUE(c.stabilisation.wanted);  // person scope with Edge_Smooth 0.8
  EXPECT_FALSE(c.stabilisation.revealWanted);
  EXPECT_FLOAT_EQ(c.stabilisation.amin, passes::SmoothingAmin(0.8f, dt));
  EXPECT_FLOAT_EQ(c.stabilisation.revealThreshold, 0.14f - 0.6f * 0.11f);
  EXPECT_FLOAT_EQ(c.stabilisation.revealDecay, passes::TrailDecay(0.92f, dt));
  EXPECT_FLOAT_EQ(c.motion.sensitivity, 0.5f);
  EXPECT_FLOAT_EQ(c.motion.decay, passes::TrailDecay(0.9f, dt));
  EXPECT_EQ(c.inertia, 1.0f);
  EXPECT_FALSE(c.debris.Wanted());
  EXPECT_EQ(c.historyInterval, double(0.25f));

  // An effect's own Delay sets the interval, never below 0.02 s.
  BareEffect delayed(true);
  EXPECT_DOUBLE_EQ(ReadFrameControls(delayed, 1280, 720, dt).historyInterval, 0.02);
  Write(delayed, "Delay", 0.5f);
  EXPECT_DOUBLE_EQ(ReadFrameControls(delayed, 1280, 720, dt).historyInterval, 0.5);
}

}  // namespace
