// What a host and the framework learn about the sand effect: its parameter
// list as the loaded plug-in reports it, its framework settings and the
// programs its source turns into.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EffectGlsl.h"
#include "effects/sand/DORO_Sand.h"
#include "framework/ShaderAssembly.h"
#include "hosting/PluginLoader.h"

namespace {

struct Expected {
  const char* name;
  const char* display;
  FFUInt32 type;
  float min, max, def;
  std::vector<const char*> elements;
};

// The host list: the effect's eleven parameters, then the framework's.
const std::vector<Expected> kParams = {
    {"Mode", "Mode", fftype::kOption, 0, 0, 0, {"Auto Loop", "Manual"}},
    {"Progress", "Progress", fftype::kStandard, 0, 1, 0.0f, {}},
    {"Loop_Time", "Loop Time", fftype::kStandard, 1, 30, 5.0f, {}},
    {"Direction", "Direction", fftype::kStandard, 0, 360, 88.0f, {}},
    {"Grain", "Grain", fftype::kStandard, 1, 8, 3.2f, {}},
    {"Density", "Density", fftype::kStandard, 0, 1, 0.95f, {}},
    {"Wind", "Wind", fftype::kStandard, 0, 3, 0.15f, {}},
    {"Turbulence", "Turbulence", fftype::kStandard, 0, 1, 0.5f, {}},
    {"Spread", "Spread", fftype::kStandard, 0, 1, 0.35f, {}},
    {"Volume_3D", "Volume 3D", fftype::kStandard, 0, 1, 0.0f, {}},
    {"Mix", "Mix", fftype::kStandard, 0, 1, 1.0f, {}},
    {"Motion_Mode", "Motion Mode", fftype::kOption, 0, 0, 0, {"No Motion", "Motion"}},
    {"Motion", "Motion", fftype::kStandard, 0, 1, 1.0f, {}},
    {"Motion_Sens", "Motion Sens", fftype::kStandard, 0, 1, 0.6f, {}},
    {"Motion_Decay", "Motion Decay", fftype::kStandard, 0, 0.99f, 0.92f, {}},
    {"Studio_3D", "Studio 3D", fftype::kStandard, 0, 1, 0.0f, {}},
    {"Debris", "Debris", fftype::kStandard, 0, 1, 0.35f, {}},
    {"Collide", "Collide", fftype::kStandard, 0, 1, 1.0f, {}},
    {"Ground", "Ground", fftype::kStandard, 0, 1, 1.0f, {}},
    {"Material", "Material", fftype::kOption, 0, 0, 0,
     {"None", "Auto", "Fragment", "Solid", "Leaf Paper", "Water", "Viscous", "Gas Fire", "Light",
      "Sparks", "Sand Dust", "Digital"}},
    {"Edge_Smooth", "Edge Smooth", fftype::kStandard, 0, 1, 0.8f, {}},
    {"Inertia", "Inertia", fftype::kStandard, 0, 2, 1.0f, {}},
    {"Scope", "Scope", fftype::kOption, 0, 0, 1, {"Full Frame", "Person"}},
    {"Mask_Source", "Mask Source", fftype::kOption, 0, 0, 0, {"Alpha (QorAlpha)", "Luma Key"}},
    {"Luma_Key", "Luma Key", fftype::kStandard, 0, 1, 0.12f, {}},
    {"Render_Scale", "Render Scale", fftype::kOption, 0, 0, 0, {"Auto", "Full", "75%", "50%"}},
};

TEST(SandDescription, HostSeesTwentySixParametersInOrder) {
  std::string why;
  auto plugin = harness::PluginLoader::Load(QS_PLUGIN_PATH, &why);
  ASSERT_TRUE(plugin) << why;
  ASSERT_EQ(plugin->ParameterCount(), kParams.size());

  // Display names and current values belong to instances; a constructed
  // effect carries them without a GL context.
  DORO_Sand sand;
  ASSERT_EQ(sand.ParamCount(), kParams.size());

  for (FFUInt32 i = 0; i < kParams.size(); ++i) {
    const Expected& e = kParams[i];
    SCOPED_TRACE(e.name);
    ASSERT_NE(plugin->ParameterName(i), nullptr);
    EXPECT_EQ(std::string(plugin->ParameterName(i)), e.name);
    EXPECT_EQ(plugin->ParameterType(i), e.type);
    EXPECT_EQ(plugin->ParameterDefault(i), e.def);
    EXPECT_EQ(sand.Descriptor(i)->displayName, e.display);
    // The uniform keeps the registered name.
    EXPECT_EQ(sand.Params()[i]->Name(), e.name);
    if (e.type == fftype::kOption) {
      ASSERT_EQ(plugin->ElementCount(i), e.elements.size());
      for (FFUInt32 k = 0; k < e.elements.size(); ++k) {
        EXPECT_STREQ(plugin->ElementName(i, k), e.elements[k]);
        EXPECT_EQ(plugin->ElementValue(i, k), static_cast<float>(k));
      }
      EXPECT_FLOAT_EQ(sand.Params()[i]->Read(), e.def);
    } else {
      const harness::ParamRange r = plugin->ParameterRange(i);
      EXPECT_FLOAT_EQ(r.min, e.min);
      EXPECT_FLOAT_EQ(r.max, e.max);
      // The value the shader starts with, in the range's own units.
      EXPECT_FLOAT_EQ(sand.Params()[i]->Read(), e.def);
    }
  }
}

TEST(SandDescription, FrameworkSettings) {
  DORO_Sand sand;
  const FXSettings& s = sand.Settings();
  EXPECT_TRUE(s.preEnabled);
  EXPECT_FLOAT_EQ(s.preScale, 0.5f);
  EXPECT_DOUBLE_EQ(s.preMaxPixels, 1036800.0);
  EXPECT_EQ(s.preFixedWidth, 0);
  EXPECT_FALSE(s.stateEnabled);
  EXPECT_EQ(s.historyCount, 0);
  EXPECT_EQ(s.autoMaterial, 8);
  EXPECT_TRUE(s.frameworkMotion);
  EXPECT_TRUE(s.studio3D);
  // The sand look leaves the body's movement to the framework.
  EXPECT_TRUE(s.genericInertia);
}

TEST(SandDescription, MainAndPreProgramsOnly) {
  DORO_Sand sand;
  const std::string& main = sand.FragmentCode();
  EXPECT_EQ(main.rfind("#define FX_GENERIC_INERTIA 1\n#define FX_MAKE_3D 1\n#define FX_MOTION_REVEAL 1", 0),
            0u)
      << main.substr(0, 120);
  EXPECT_NE(main.find("void fxMainQor()"), std::string::npos);
  EXPECT_FALSE(sand.PreText().empty());
  EXPECT_NE(sand.PreText().find("void fxUnusedMainQor()"), std::string::npos);
  EXPECT_TRUE(sand.StateText().empty());
}

TEST(SandDescription, SourceKeepsTheEffectContract) {
  const std::string src = assembly::WithFamilyHelpers(glsl::effects_sand_sand);
  // Exactly one main, spelled the way the assembly looks for it.
  const auto first = src.find("void main()");
  ASSERT_NE(first, std::string::npos);
  EXPECT_EQ(src.find("void main()", first + 1), std::string::npos);
  // Naming either would switch the framework's generic inertia off.
  EXPECT_EQ(src.find("bodyVel"), std::string::npos);
  EXPECT_EQ(src.find("inertia"), std::string::npos);
}

}  // namespace
