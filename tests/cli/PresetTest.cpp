// Presets: the file a person edits, read with every mistake reported at its
// line, written back so that a look round-trips, and merged with the command
// line so that what the user types wins.

#include <gtest/gtest.h>

#include <CLI/CLI.hpp>

#include <filesystem>
#include <fstream>

#include "os/HostOs.h"
#include "settings/CommandLine.h"
#include "settings/Preset.h"

using namespace harness;
namespace fs = std::filesystem;

namespace {

TEST(Preset, ReadsInputAndParametersInOrder) {
  // Each line tries a different liberty of the format: a trailing comment after the clip name,
  // indentation before Loop Time, a space inside Sand Dust, and no spaces round Gain's equals
  // sign. The values expected below show that the padding and the comment are dropped while the
  // inner space stays.
  const char* text =
      "# A look\n"
      "[input]\n"
      "source = clip.mp4   # looped\n"
      "key = luma\n"
      "size = 640x360\n"
      "\n"
      "[parameters]\n"
      "  Loop Time = 4.5\n"
      "Material = Sand Dust\n"
      "Gain=2\n";
  Preset p;
  std::string why;
  ASSERT_TRUE(ParsePreset(text, "look.preset", &p, &why)) << why;
  EXPECT_EQ(p.input, "clip.mp4");
  EXPECT_EQ(p.lumaKey, true);
  EXPECT_EQ(p.size, (Size{640, 360}));
  const std::vector<ParamSetting> want = {{"Loop Time", "4.5", "look.preset:8"},
                                          {"Material", "Sand Dust", "look.preset:9"},
                                          {"Gain", "2", "look.preset:10"}};
  EXPECT_EQ(p.parameters, want);

  // Written back and read again, it is the same look.
  Preset again;
  ASSERT_TRUE(ParsePreset(FormatPreset(p, "A look"), "again", &again, &why)) << why;
  EXPECT_EQ(again.input, p.input);
  EXPECT_EQ(again.lumaKey, p.lumaKey);
  EXPECT_EQ(again.size, p.size);
  ASSERT_EQ(again.parameters.size(), want.size());
  // Only names and values are compared: the origin holds the label and line of the text that was
  // read, and this second text was read under the label "again".
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(again.parameters[i].name, want[i].name);
    EXPECT_EQ(again.parameters[i].value, want[i].value);
  }
}

TEST(Preset, EveryMistakeNamesItsLine) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"[parameters]\nGain = 1\nGain\n", "p:3: \"Gain\": expected Name = Value"},
      {"[parameters]\n= 1\n", "p:2: \"= 1\": expected Name = Value"},
      {"[parameters]\nGain =\n", "p:2:"},
      {"Gain = 1\n", "p:1: \"Gain = 1\" comes before any [input] or [parameters] section"},
      {"[input]\nsource = subject\n[colours]\n", "p:3: unknown section [colours]"},
      {"[input]\nsize = 640 by 360\n", "p:2: size = \"640 by 360\": expected WIDTHxHEIGHT"},
      {"[input]\nkey = chroma\n", "p:2: key = chroma: the key is alpha or luma"},
      {"\n\n[input]\nzoom = 2\n", "p:4: unknown input setting \"zoom\""},
      {"[parameters]\nLoop Time = 4\nGain = 1\nLoop_time = 8\n", "p:4: \"Loop_time\" is set again (first on line 2)"},
      {"[input]\nsize = 64x36\n[parameters]\nGain = 1\n[input]\nsize = 32x18\n",
       "p:6: \"size\" is set again (first on line 2)"},
      {"[input]\nfit = stretch\n", "p:2: fit = \"stretch\": the fit is \"bars\" or \"crop\""},
  };
  for (const Case& c : cases) {
    Preset p;
    std::string why;
    EXPECT_FALSE(ParsePreset(c.text, "p", &p, &why)) << c.text;
    EXPECT_NE(why.find(c.message), std::string::npos) << c.text << "\ngot: " << why;
  }
}

class PresetFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder carries the test's name, so tests of this fixture running side by side do not
    // delete each other's files. Clearing it first removes what an aborted run left behind.
    dir = fs::temp_directory_path() /
          ("qs_preset_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = (dir / name).string();
    // The unnamed stream closes at the end of this statement, so the text is on disk before the
    // path is returned. An existing file of that name is replaced.
    std::ofstream(path) << text;
    return path;
  }
  fs::path dir;
};

// The command line fills options the preset also names; what is typed wins,
// and --set comes after the preset's own settings.
TEST_F(PresetFileTest, TheCommandLineWinsOverThePreset) {
  const std::string still = Write("still.png", "not read here");
  const std::string preset =
      Write("look.preset", "[input]\nsource = " + still + "\nkey = luma\nsize = 320x180\n[parameters]\nGain = 0.5\n");
  struct Case {
    std::vector<std::string> args;
    std::string input;
    bool luma;
    Size size;
    std::vector<std::string> values;  // Gain's values in order
  };
  // A typed input, key or size replaces the preset's, but parameter settings add up: Gain keeps
  // both 0.5 and 2, in that order. The last case types --set before --preset and must still give
  // the preset's value first.
  const Case cases[] = {
      {{"--preset", preset}, still, true, {320, 180}, {"0.5"}},
      {{"--preset", preset, "--input", "subject", "--key", "alpha", "--size", "64x36", "--set", "Gain=2"},
       "subject", false, {64, 36}, {"0.5", "2"}},
      {{"--set", "Gain=2", "--preset", preset}, still, true, {320, 180}, {"0.5", "2"}},
  };
  for (const Case& c : cases) {
    // Declared before the command line, which is given pointers into it, so the options outlive
    // the parser. Each case starts from fresh ones.
    HostOptions o;
    auto command = MakeCommandLine("test", "test");
    CLI::App& app = *command;
    AddInputOptions(app, &o);
    AddSetOption(app, &o.settings);
    AddPresetOption(app, &o);
    AddSizeOption(app, &o.size);
    std::string why;
    ASSERT_EQ(ParseCommandLine(app, c.args, &why), -1) << why;
    ASSERT_TRUE(FinishHostOptions(app, &o, &why)) << why;
    EXPECT_EQ(o.input, c.input);
    EXPECT_EQ(o.lumaKey, c.luma);
    EXPECT_EQ(o.size, c.size);
    std::vector<std::string> values;
    for (const auto& s : o.settings) values.push_back(s.value);
    EXPECT_EQ(values, c.values);
    // The first setting is the preset's in all three cases, and its Gain stands on the sixth line
    // of the file written above.
    EXPECT_EQ(o.settings.front().origin, preset + ":6");
  }
}

TEST_F(PresetFileTest, RenderReportsThePresetsLineForAnUnknownNameOrBadValue) {
  const std::string fake = QS_FAKE_PLUGIN_PATH;
  struct Case {
    std::string preset;
    std::string message;
  };
  const Case cases[] = {
      {"[parameters]\nGain = 1\n# a comment\nGian = 1\n", ":4: unknown parameter \"Gian\""},
      {"[parameters]\nFault Mode = Sideways\n", ":2: Fault_Mode=Sideways: not one of"},
      {"[parameters]\nGain = 9\n", ":2: Gain=9: outside 0 to 2"},
      {"[input]\nsource = nowhere.mp4\n", "input file not found: nowhere.mp4"},
  };
  for (const Case& c : cases) {
    // Every case rewrites the same file, so the text of the case before is gone.
    const std::string preset = Write("bad.preset", c.preset);
    std::string output, why;
    int code = 0;
    // The final true joins standard error to the output, so the message is found on either stream.
    // The tiny size and zero duration keep the run short should a mistake slip through.
    ASSERT_TRUE(RunAndCapture({QS_HARNESS_TOOL, "render", "--plugin", fake, "--preset", preset, "--size", "32x18",
                               "--duration", "0", "--out", (dir / "out.png").string()},
                              &output, &code, &why, true))
        << why;
    EXPECT_EQ(code, 2) << output;
    EXPECT_NE(output.find(c.message), std::string::npos) << output;
    // The refusal has to come before a frame is written. The folder is shared by the cases, so an
    // image left by one would fail the later ones as well.
    EXPECT_FALSE(fs::exists(dir / "out.png"));
  }
}

}  // namespace
