// What SetupEffect registers: the framework parameters in order with their
// ranges, defaults and elements, the settings that shape them, display names
// and the program texts.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/FXBase.h"
#include "framework/FrameworkParams.h"

namespace {

// Builds throwaway effects from a small set of options and reads back what registration left
// behind; no GL context is created and no frame is drawn. Options go through the
// ConfigurableEffect constructor into SetupEffect, and the tests then look at descriptors, current
// values, settings and generated shader text. Much of the checking is by position, so adding,
// removing or moving a framework parameter shifts the indices and counts written here as literals.
// The effects are local to their tests and share no state.
const char kSource[] = "void main() { fragColor = texture( inputTexture, i_uv ); }\n";

// An effect whose constructor does what the test asks before SetupEffect.
struct ConfigurableEffect : FXBase {
  struct Options {
    // Registered ahead of the framework's parameters, so one entry here moves Motion_Mode from
    // index 0 to index 1.
    std::vector<std::shared_ptr<ffglqs::Param>> own;
    int studio3D = 1;
    int autoMaterial = 0;
    int subjectMode = 0;
    bool pre = false;
    bool state = false;
    std::string source = kSource;
  };
  // The order matters: SetupEffect comes last because it registers the framework's parameters
  // behind those already appended and builds the program texts from the settings made so far.
  explicit ConfigurableEffect(const Options& o) {
    // These are the same numbers the settings hold by default, so a test that turns this on can
    // only see the flag and the text change, not the scale or the pixel limit.
    if (o.pre) EnablePre(0.5f, 1036800.0);
    if (o.state) EnableState();
    for (const auto& p : o.own) AppendParam(p);
    SetupEffect(o.source, o.studio3D, o.autoMaterial, o.subjectMode);
  }
};

// Keeps registration order, so a position in the result is also the parameter's index.
std::vector<std::string> Names(const FXBase& fx) {
  std::vector<std::string> names;
  for (const ParamDescriptor& d : fx.Descriptors()) names.push_back(d.name);
  return names;
}

TEST(FrameworkParams, RegisteredInOrderWithRangesDefaultsAndElements) {
  ConfigurableEffect fx({{ffglqs::ParamRange::Create("Own", 0.5f, {0.0f, 1.0f})}});
  // One expected parameter. Type 10 is a plain range with a single unnamed element; type 11 is an
  // option list, whose min and max are filled in but never compared.
  struct Row {
    const char* name;
    int type;
    float min, max, def;
    std::vector<std::string> elements;
  };
  const std::vector<Row> rows = {
      {"Own", 10, 0, 1, 0.5f, {""}},
      {"Motion_Mode", 11, 0, 1, 0, {"No Motion", "Motion"}},
      {"Motion", 10, 0, 1, 1.0f, {""}},
      {"Motion_Sens", 10, 0, 1, 0.6f, {""}},
      {"Motion_Decay", 10, 0, 0.99f, 0.92f, {""}},
      {"Studio_3D", 10, 0, 1, 0, {""}},
      {"Debris", 10, 0, 1, 0.35f, {""}},
      {"Collide", 10, 0, 1, 1, {""}},
      {"Ground", 10, 0, 1, 1, {""}},
      {"Material", 11, 0, 1, 0,
       {"None", "Auto", "Fragment", "Solid", "Leaf Paper", "Water", "Viscous", "Gas Fire", "Light",
        "Sparks", "Sand Dust", "Digital"}},
      {"Edge_Smooth", 10, 0, 1, 0.8f, {""}},
      {"Inertia", 10, 0, 2, 1, {""}},
      {"Scope", 11, 0, 1, 1, {"Full Frame", "Person"}},
      {"Mask_Source", 11, 0, 1, 0, {"Alpha (QorAlpha)", "Luma Key"}},
      {"Luma_Key", 10, 0, 1, 0.12f, {""}},
      {"Render_Scale", 11, 0, 1, 0, {"Auto", "Full", "75%", "50%"}},
  };
  // Must stop the test on a mismatch, since the loop uses the row index to fetch and dereference
  // descriptors.
  ASSERT_EQ(fx.ParamCount(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const ParamDescriptor& d = *fx.Descriptor(static_cast<FFUInt32>(i));
    const Row& r = rows[i];
    EXPECT_EQ(d.name, r.name);
    EXPECT_EQ(d.type, r.type) << r.name;
    EXPECT_FLOAT_EQ(d.defaultValue, r.def) << r.name;
    EXPECT_FLOAT_EQ(fx.ParamFloat(static_cast<FFUInt32>(i)), r.def) << r.name;
    if (r.type == 10) {
      EXPECT_FLOAT_EQ(d.minimum, r.min) << r.name;
      EXPECT_FLOAT_EQ(d.maximum, r.max) << r.name;
    }
    ASSERT_EQ(d.elements.size(), r.elements.size()) << r.name;
    for (std::size_t e = 0; e < r.elements.size(); ++e) {
      EXPECT_EQ(d.elements[e].name, r.elements[e]) << r.name;
      // An option's value is its position in the list: Scope's default of 1 therefore means
      // "Person", and Render_Scale's 0 means "Auto".
      if (r.type == 11) {
        EXPECT_EQ(d.elements[e].value, static_cast<float>(e)) << r.name;
      }
    }
    // Shown with spaces, registered with underscores; no event raised.
    EXPECT_EQ(d.displayName, DisplayNameOf(d.name));
    EXPECT_EQ(d.displayName.find('_'), std::string::npos);
    EXPECT_EQ(d.eventFlags, 0u);
  }
  // The loop compares display names with DisplayNameOf itself; these literals also pin down what
  // that function returns.
  EXPECT_EQ(fx.Descriptor(4)->displayName, "Motion Decay");
  EXPECT_EQ(fx.Descriptor(5)->displayName, "Studio 3D");
  EXPECT_TRUE(fx.Settings().frameworkMotion);
  // True although Motion_Mode defaults to 0, "No Motion": the setting does not follow the
  // parameter's current value.
  EXPECT_TRUE(fx.Settings().motionEnabled);
  EXPECT_NE(fx.FragmentCode().find("#define FX_MOTION_REVEAL 1"), std::string::npos);
  EXPECT_NE(fx.FragmentCode().find("#define FX_MAKE_3D 1"), std::string::npos);
}

TEST(FrameworkParams, OnlyTheExactNameMotionSensTurnsFrameworkMotionOff) {
  using ffglqs::ParamOption;
  using ffglqs::ParamRange;
  // The last three names differ by a longer ending, by case and by a missing letter, so a prefix
  // or case-insensitive match would fail here.
  const struct {
    std::shared_ptr<ffglqs::Param> own;
    bool frameworkMotion;
  } cases[] = {
      {ParamRange::Create("Motion_Sens", 0.3f, {0.0f, 1.0f}), false},
      {ParamOption::Create("Motion_Sens", {{"a", 0.0f}}, 0), false},  // any kind counts
      {ParamRange::Create("Motion_Sensitivity", 0.3f, {0.0f, 1.0f}), true},
      {ParamRange::Create("motion_sens", 0.3f, {0.0f, 1.0f}), true},
      {ParamRange::Create("Motion_Sen", 0.3f, {0.0f, 1.0f}), true},
  };
  for (const auto& c : cases) {
    ConfigurableEffect fx({{c.own}});
    const std::vector<std::string> names = Names(fx);
    EXPECT_EQ(fx.Settings().frameworkMotion, c.frameworkMotion) << c.own->Name();
    EXPECT_EQ(fx.Settings().motionEnabled, c.frameworkMotion) << c.own->Name();
    if (c.frameworkMotion) {
      EXPECT_EQ(names[1], "Motion_Mode") << c.own->Name();
      // One own parameter plus the framework's 15; without the four motion parameters, 12 remain
      // in the other branch.
      EXPECT_EQ(fx.ParamCount(), 16u);
    } else {
      EXPECT_EQ(names[1], "Studio_3D");  // straight from the effect's own
      EXPECT_EQ(fx.ParamCount(), 12u);
      EXPECT_EQ(fx.FindParam("Motion_Mode"), nullptr);
      EXPECT_NE(fx.FragmentCode().find("#define FX_MOTION_REVEAL 0"), std::string::npos);
    }
  }
  ConfigurableEffect none({});  // no parameters of its own at all
  EXPECT_TRUE(none.Settings().frameworkMotion);
  EXPECT_EQ(Names(none)[0], "Motion_Mode");
}

TEST(FrameworkParams, Studio3DOffLeavesItsParameterOut) {
  ConfigurableEffect::Options o;
  o.studio3D = 0;
  ConfigurableEffect fx(o);
  const std::vector<std::string> names = Names(fx);
  // The full table's 16, less "Own" and Studio_3D. Debris moves up to directly follow
  // Motion_Decay.
  ASSERT_EQ(names.size(), 14u);
  EXPECT_EQ(names[3], "Motion_Decay");
  EXPECT_EQ(names[4], "Debris");
  EXPECT_EQ(fx.FindParam("Studio_3D"), nullptr);
  EXPECT_FALSE(fx.Settings().studio3D);
  EXPECT_NE(fx.FragmentCode().find("#define FX_MAKE_3D 0"), std::string::npos);
}

TEST(FrameworkParams, AutoMaterialIsClampedToThePresets) {
  // Both 8 and 9 pass unchanged while 12 becomes 9, which places the upper limit at 9 itself; -3
  // shows the lower one at 0.
  const struct {
    int given, stored;
  } cases[] = {{-3, 0}, {0, 0}, {8, 8}, {9, 9}, {12, 9}};
  for (const auto& c : cases) {
    ConfigurableEffect::Options o;
    o.autoMaterial = c.given;
    // The temporary effect lives until the end of the full statement, so the settings are still
    // valid when compared.
    EXPECT_EQ(ConfigurableEffect(o).Settings().autoMaterial, c.stored) << c.given;
  }
}

TEST(FrameworkParams, SubjectModeChoosesScopeAndMaskSourceDefaults) {
  // Mode 1 switches the mask to "Luma Key" and mode 2 the scope to "Full Frame". The unknown modes
  // 7 and -1 give the same defaults as mode 0.
  const struct {
    int mode;
    float scope, maskSource;
  } cases[] = {{0, 1, 0}, {1, 1, 1}, {2, 0, 0}, {7, 1, 0}, {-1, 1, 0}};
  for (const auto& c : cases) {
    ConfigurableEffect::Options o;
    o.subjectMode = c.mode;
    ConfigurableEffect fx(o);
    const FFUInt32 scope = 11, mask = 12;  // behind 4 motion, Studio_3D and 6 more
    ASSERT_EQ(fx.Descriptor(scope)->name, "Scope");
    ASSERT_EQ(fx.Descriptor(mask)->name, "Mask_Source");
    EXPECT_EQ(fx.Descriptor(scope)->defaultValue, c.scope) << c.mode;
    EXPECT_EQ(fx.ParamFloat(scope), c.scope) << c.mode;
    EXPECT_EQ(fx.Descriptor(mask)->defaultValue, c.maskSource) << c.mode;
    EXPECT_EQ(fx.ParamFloat(mask), c.maskSource) << c.mode;
  }
}

TEST(FrameworkSettings, DefaultsAndWhatTheEffectSwitchesOn) {
  ConfigurableEffect plain({});
  const FXSettings& s = plain.Settings();
  EXPECT_FALSE(s.preEnabled);
  EXPECT_EQ(s.preScale, 0.5f);
  EXPECT_EQ(s.preMaxPixels, 1036800.0);
  EXPECT_FALSE(s.stateEnabled);
  EXPECT_EQ(s.stateScale, 1.0f);
  EXPECT_EQ(s.stateIterations, 1);
  EXPECT_EQ(s.historyCount, 0);
  EXPECT_EQ(s.historyScale, 0.5f);
  EXPECT_EQ(s.historyInterval, 0.1f);
  EXPECT_EQ(s.preFixedWidth, 0);
  EXPECT_EQ(plain.MinInputs(), 1);
  EXPECT_EQ(plain.MaxInputs(), 1);
  EXPECT_TRUE(plain.PreText().empty());
  EXPECT_TRUE(plain.StateText().empty());
  EXPECT_FALSE(plain.FragmentCode().empty());
  // Holds because kSource never mentions inertia; the source further down does.
  EXPECT_TRUE(s.genericInertia);

  ConfigurableEffect::Options o;
  o.pre = true;
  o.state = true;
  // The word inertia appears only in a shader comment, which is enough to turn generic inertia
  // off: the text is searched, not parsed.
  o.source = std::string("vec4 fxPre( vec2 uv ) { return vec4(0.0); }\n"
                         "vec4 fxState( vec2 uv ) { return vec4(0.0); }\n// inertia\n") +
             kSource;
  ConfigurableEffect both(o);
  EXPECT_TRUE(both.Settings().preEnabled);
  EXPECT_TRUE(both.Settings().stateEnabled);
  EXPECT_FALSE(both.PreText().empty());
  EXPECT_FALSE(both.StateText().empty());
  EXPECT_FALSE(both.Settings().genericInertia);  // the source names inertia
}

TEST(FrameworkSettings, ParamValueReadsByRegisteredNameWithAFallback) {
  ConfigurableEffect fx({});
  // The fallback of -1 lies outside Luma_Key's 0 to 1 range, so it cannot be mistaken for a stored
  // value. The display name with a space is not found and yields it.
  EXPECT_FLOAT_EQ(fx.ParamValue("Luma_Key", -1.0f), 0.12f);
  EXPECT_FLOAT_EQ(fx.ParamValue("Luma Key", -1.0f), -1.0f);
  // Render_Scale is registered last, hence count minus one. The value 3 selects "50%" and reads
  // back as 3, not scaled to 0 to 1.
  EXPECT_EQ(fx.SetParamFloat(static_cast<FFUInt32>(fx.ParamCount() - 1), 3.0f), kFFSuccess);
  EXPECT_FLOAT_EQ(fx.ParamValue("Render_Scale", -1.0f), 3.0f);
}

}  // namespace
