// The host side of the boundary, checked against the stand-in plug-in: the
// library is found or refused with a reason, every record is filled as the
// plug-in answers it, and parameters are addressed the way a user names them.

#include <cstring>
#include <filesystem>
#include <fstream>

#include "HarnessTestSupport.h"
#include "hosting/PluginInstance.h"

using namespace harness;
using harness_test::FakeHostTest;

// Two different refusals: a path with nothing behind it, whose reason must quote the path, and a
// file that exists but cannot be loaded, which must give some reason.
TEST(PluginLoading, RefusesMissingFilesAndLibrariesWithoutTheEntryPoint) {
  std::string why;
  EXPECT_FALSE(PluginLoader::Load("no/such/plugin.so", &why));
  EXPECT_NE(why.find("no/such/plugin.so"), std::string::npos) << why;

  const auto junk = std::filesystem::temp_directory_path() / "qs_harness_not_a_library.so";
  // The temporary stream closes at the end of this statement, so the text is on disk before Load
  // opens the file.
  std::ofstream(junk) << "this is not a shared library";
  // Without this, the message left by the first refusal would satisfy the check that a reason was
  // given.
  why.clear();
  EXPECT_FALSE(PluginLoader::Load(junk.string(), &why));
  EXPECT_FALSE(why.empty());
  std::filesystem::remove(junk);
}

TEST(PluginLoading, ReadsTheDescriptionBlocks) {
  auto plugin = harness_test::LoadFake();
  ASSERT_TRUE(plugin);
  EXPECT_TRUE(plugin->HasLogCallbackEntry());
  const PluginInfoStruct* info = plugin->Info();
  ASSERT_TRUE(info);
  EXPECT_EQ(info->APIMajorVersion, 2u);
  EXPECT_EQ(info->APIMinorVersion, 1u);
  // The identifier is four characters with no terminator, so its length is given explicitly.
  EXPECT_EQ(std::string(info->PluginUniqueID, 4), "QSFK");
  EXPECT_STREQ(info->PluginName, "Fake Host Check");
  const PluginExtendedInfoStruct* ext = plugin->ExtendedInfo();
  ASSERT_TRUE(ext);
  EXPECT_STREQ(ext->Description, "harness test plug-in");
  EXPECT_EQ(plugin->Capability(ffcap::kMaxInputFrames), 1u);
  EXPECT_EQ(plugin->Capability(ffcap::kTopLeftTextureOrientation), 0u);
}

TEST_F(FakeHostTest, DescribesEveryParameterWithTheInstanceDisplayNames) {
  auto instance = PluginInstance::Create(*plugin, 32, 18);
  ASSERT_TRUE(instance);
  const ParameterTable& table = instance->Parameters();
  ASSERT_EQ(table.Size(), 8u);

  const ParamInfo* gain = table.Find("Gain");
  ASSERT_TRUE(gain);
  EXPECT_EQ(gain->type, fftype::kStandard);
  EXPECT_FLOAT_EQ(gain->defaultValue, 1.0f);
  EXPECT_FLOAT_EQ(gain->range.min, 0.0f);
  EXPECT_FLOAT_EQ(gain->range.max, 2.0f);
  EXPECT_EQ(gain->group, "Look");
  EXPECT_TRUE(gain->elements.empty());

  const ParamInfo* fault = table.Find("Fault Mode");  // by display name
  ASSERT_TRUE(fault);
  EXPECT_EQ(fault->name, "Fault_Mode");
  // Compares pointers: both names must lead to the same entry of the table, not to two equal ones.
  EXPECT_EQ(fault, table.Find("Fault_Mode"));
  ASSERT_EQ(fault->elements.size(), 6u);
  // Position 4 also carries the value 4, which is what lets a choice be set by its number.
  EXPECT_EQ(fault->elements[4].name, "Invalid Colour");
  EXPECT_FLOAT_EQ(fault->elements[4].value, 4.0f);

  const ParamInfo* label = table.Find("Label");
  ASSERT_TRUE(label);
  EXPECT_TRUE(label->IsText());
  EXPECT_EQ(label->defaultText, "fake");

  EXPECT_EQ(table.Find("gain"), nullptr);  // names are exact
  EXPECT_NE(table.NameList().find("Fault_Mode (Fault Mode)"), std::string::npos);

  // Without an instance there are no display names to match.
  EXPECT_EQ(ParameterTable::Describe(*plugin).Find("Fault Mode"), nullptr);
}

// Needs no plug-in: the three descriptions are built by hand, and each text is parsed against one
// of them.
TEST(ParameterValues, TextBecomesTheValueAHostWouldSend) {
  ParamInfo range;
  range.name = "Direction";
  range.type = fftype::kStandard;
  range.range = {0.0f, 360.0f};
  ParamInfo option;
  option.name = "Material";
  option.type = fftype::kOption;
  // Each element's stored value stays 0, yet "Sand Dust" is expected to give 2: the result is the
  // element's position in the list, not its value field.
  for (const char* n : {"None", "Auto", "Sand Dust"}) option.elements.push_back({n, 0.0f});
  ParamInfo flag;
  flag.name = "Flag";
  flag.type = fftype::kBoolean;

  struct Case {
    const ParamInfo* param;
    const char* text;
    bool ok;
    float value;
  };
  // The rules in the table: both ends of a range are accepted, and the whole text must be a finite
  // number, so "90deg" and "nan" fail. An option takes a full element name in whatever case, or a
  // whole number from 0 to 2, as there are three elements; "Sand" is no match for "Sand Dust".
  const Case cases[] = {
      {&range, "90", true, 90.0f},        {&range, "0", true, 0.0f},
      {&range, "360", true, 360.0f},      {&range, "12.5", true, 12.5f},
      {&range, "361", false, 0},          {&range, "-1", false, 0},
      {&range, "ninety", false, 0},       {&range, "90deg", false, 0},
      {&range, "", false, 0},             {&range, "nan", false, 0},
      {&range, "inf", false, 0},          {&option, "Sand Dust", true, 2.0f},
      {&option, "sand dust", true, 2.0f}, {&option, "1", true, 1.0f},
      {&option, "2", true, 2.0f},         {&option, "3", false, 0},
      {&option, "1.5", false, 0},         {&option, "-1", false, 0},
      {&option, "Sand", false, 0},        {&flag, "on", true, 1.0f},
      {&flag, "False", true, 0.0f},       {&flag, "maybe", false, 0},
  };
  for (const Case& c : cases) {
    // A value none of the cases expects, so a parse that reports success without writing its
    // result is caught.
    float v = -99.0f;
    std::string why;
    EXPECT_EQ(ParseParamValue(*c.param, c.text, &v, &why), c.ok) << c.param->name << "=" << c.text;
    if (c.ok) {
      EXPECT_FLOAT_EQ(v, c.value) << c.text;
    } else {
      // A refusal has to name the parameter, so that a user who sets several can tell which one
      // was wrong.
      EXPECT_NE(why.find(c.param->name), std::string::npos) << why;
    }
  }
  // A failed option names the choices.
  float v = 0;
  std::string why;
  // The return value is ignored here because only the message matters: it must list each choice's
  // number beside its quoted name.
  ParseParamValue(option, "Gravel", &v, &why);
  EXPECT_NE(why.find("2 \"Sand Dust\""), std::string::npos) << why;
}

TEST_F(FakeHostTest, InstanceWritesReachThePluginByAnyName) {
  auto instance = PluginInstance::Create(*plugin, 32, 18);
  ASSERT_TRUE(instance);
  std::string why;
  EXPECT_TRUE(instance->Set("Gain", 0.25f, &why)) << why;
  // The fallback of -1 matches no expected value, so a parameter that cannot be read fails the
  // comparison instead of reading an empty optional.
  EXPECT_FLOAT_EQ(instance->Get("Gain").value_or(-1), 0.25f);
  EXPECT_TRUE(instance->Set("Fault Mode", "Leave Viewport", &why)) << why;
  // Set by display name and element name, read back by registered name: "Leave Viewport" is the
  // fourth element, hence 3.
  EXPECT_FLOAT_EQ(instance->Get("Fault_Mode").value_or(-1), 3.0f);
  EXPECT_TRUE(instance->Set("Fault_Mode", "1", &why)) << why;
  EXPECT_FLOAT_EQ(instance->Get("Fault_Mode").value_or(-1), 1.0f);
  // Goes past the instance to the plug-in by index; 1 is Fault_Mode, and its text is the number
  // just written, not the element's name.
  EXPECT_STREQ(plugin->ParameterDisplayText(instance->Handle(), 1), "1.000000");

  EXPECT_TRUE(instance->Set("Label", "hello", &why)) << why;
  EXPECT_STREQ(ResultAsText(plugin->GetParameterRaw(instance->Handle(), 2)), "hello");

  EXPECT_FALSE(instance->Set("Gian", 1.0f, &why));
  EXPECT_NE(why.find("unknown parameter \"Gian\""), std::string::npos) << why;
  EXPECT_FALSE(instance->Set("Gain", "lots", &why));
  EXPECT_FLOAT_EQ(instance->Get("Gain").value_or(-1), 0.25f);  // a refused write changes nothing
  EXPECT_FALSE(instance->Get("Gian").has_value());
}

TEST_F(FakeHostTest, TimeBeatAndRecordsArriveIntact) {
  auto instance = PluginInstance::Create(*plugin, 32, 18);
  ASSERT_TRUE(instance);
  const FFInstanceID h = instance->Handle();
  // 12.375 and 0.75 are exact in binary, so passing from double to float costs no precision.
  EXPECT_EQ(plugin->SetTime(h, 12.375), kFFSuccess);
  EXPECT_EQ(plugin->SetBeat(h, 128.0f, 0.75f), kFFSuccess);
  EXPECT_FLOAT_EQ(instance->Get("Seen_Time").value_or(-1), 12.375f);
  EXPECT_FLOAT_EQ(instance->Get("Seen_Bpm").value_or(-1), 128.0f);
  EXPECT_FLOAT_EQ(instance->Get("Seen_Phase").value_or(-1), 0.75f);

  EXPECT_EQ(plugin->InputStatus(h, 0), 1u);
  EXPECT_EQ(plugin->InputStatus(h, 1), kFFFail);
  EXPECT_EQ(plugin->Resize(h, {0, 0, 64, 36}), kFFSuccess);
  EXPECT_EQ(plugin->Connect(h), kFFSuccess);
  EXPECT_EQ(plugin->Disconnect(h), kFFSuccess);

  // Text queries: a short buffer is filled without a terminator; size 0 fails.
  EXPECT_EQ(plugin->ParameterDisplayName(h, 1, 5).value_or("?"), "Fault");
  EXPECT_FALSE(plugin->ParameterDisplayName(h, 1, 0).has_value());
  // Starts at a value that cannot be mistaken for the answer, to show that the call writes the
  // count even when there are no events.
  FFUInt32 pending = 99;
  EXPECT_TRUE(plugin->TakeParameterEvents(h, 0, &pending).empty());
  EXPECT_EQ(pending, 0u);

  // A frame record without inputs is refused, as the plug-in decides.
  ProcessOpenGLStruct empty{};
  EXPECT_EQ(plugin->ProcessFrame(h, empty), kFFFail);
}
