// One convention across the tools a user types: every tool and command
// answers --help (on standard output, "Usage: ..." first after its summary)
// and --version (the version and commit); the same mistake exits with the
// same code everywhere (2 for the command line's, parameter settings the
// plug-in refuses included); and a number out of range is refused in the
// tools' own words.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "os/HostOs.h"

using namespace harness;
namespace fs = std::filesystem;

namespace {

struct Outcome {
  int code = -1;
  std::string out, err;
};

// Runs argv with standard output and error apart.
Outcome RunSplit(const std::vector<std::string>& argv) {
  // One file per test process: ctest runs the cases side by side.
  const fs::path err = fs::temp_directory_path() / ("qs_tool_conventions_" + std::to_string(getpid()) + ".err");
  std::vector<std::string> wrapped = {"sh", "-c", "exec \"$@\" 2>\"$0\"", err.string()};
  wrapped.insert(wrapped.end(), argv.begin(), argv.end());
  Outcome o;
  std::string why;
  EXPECT_TRUE(RunAndCapture(wrapped, &o.out, &o.code, &why)) << why;
  std::ifstream in(err);
  o.err.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  fs::remove(err);
  return o;
}

// Each tool as a user starts it; the preview on a display of its own.
struct Tool {
  const char* name;  // as it names itself
  std::vector<std::string> argv;
};

std::vector<Tool> Tools() {
  return {
      {"qsharness render", {QS_HARNESS_TOOL, "render", "--plugin", QS_PLUGIN_PATH}},
      {"qsharness bench", {QS_HARNESS_TOOL, "bench", "--plugin", QS_PLUGIN_PATH}},
      {"qspreview",
       {"xvfb-run", "-a", "-s", "-screen 0 640x360x24", QS_PREVIEW_TOOL, "--plugin", QS_PLUGIN_PATH}},
  };
}

std::vector<std::string> With(std::vector<std::string> argv, const std::vector<std::string>& more) {
  argv.insert(argv.end(), more.begin(), more.end());
  return argv;
}

TEST(ToolConventions, EveryToolAndCommandAnswersHelpAndVersion) {
  std::vector<Tool> tools = Tools();
  tools.push_back({"qsharness", {QS_HARNESS_TOOL}});
  tools.push_back({"qsharness soak", {QS_HARNESS_TOOL, "soak"}});
  for (const Tool& t : tools) {
    SCOPED_TRACE(t.name);
    const Outcome help = RunSplit(With(t.argv, {"--help"}));
    EXPECT_EQ(help.code, 0) << help.err;
    EXPECT_NE(help.out.find("\nUsage: " + std::string(t.name) + " "), std::string::npos) << help.out;
    EXPECT_EQ(help.err, "");
    const Outcome version = RunSplit(With(t.argv, {"--version"}));
    EXPECT_EQ(version.code, 0) << version.err;
    EXPECT_EQ(version.out.rfind(std::string(t.name) + " " QS_VERSION " (commit ", 0), 0u) << version.out;
  }
  // Without a command: the same text, as a mistake.
  const Outcome bare = RunSplit({QS_HARNESS_TOOL});
  EXPECT_EQ(bare.code, 2);
  EXPECT_NE(bare.err.find("Usage: qsharness COMMAND"), std::string::npos) << bare.err;
}

TEST(ToolConventions, TheSameMistakeExitsWithTheSameCodeEverywhere) {
  struct Mistake {
    const char* what;
    std::vector<std::string> args;
    const char* message;
  };
  const Mistake mistakes[] = {
      {"an unknown parameter", {"--set", "Nope=1"}, "unknown parameter \"Nope\""},
      {"a value outside the parameter's range", {"--set", "Loop_Time=1000"}, "--set Loop_Time=1000: outside 1 to 30"},
      {"a malformed setting", {"--set", "Mix"}, "expected Name=Value"},
      {"a bad size", {"--size", "64by36"}, "--size: \"64by36\": expected WIDTHxHEIGHT"},
  };
  for (const Tool& t : Tools()) {
    for (const Mistake& m : mistakes) {
      SCOPED_TRACE(std::string(t.name) + ", " + m.what);
      // Small and short, should the mistake not be caught.
      std::vector<std::string> argv = With(t.argv, m.args);
      if (std::string(t.name) == "qsharness render") argv = With(argv, {"--duration", "0", "--out", "/dev/null/x.png"});
      if (std::string(t.name) == "qsharness bench") argv = With(argv, {"--frames", "1", "--warmup", "0"});
      if (std::string(t.name) == "qspreview") argv = With(argv, {"--frames", "1"});
      const Outcome o = RunSplit(argv);
      EXPECT_EQ(o.code, 2) << o.out << o.err;
      EXPECT_NE(o.err.find(std::string(t.name) + ": "), std::string::npos) << o.err;
      EXPECT_NE(o.err.find(m.message), std::string::npos) << o.err;
    }
  }
}

TEST(ToolConventions, NumbersOutOfRangeAreRefusedInTheToolsWords) {
  struct Case {
    std::vector<std::string> argv;
    const char* message;
  };
  const Case cases[] = {
      {{QS_HARNESS_TOOL, "render", "--duration", "5000", "--out", "x.png"},
       "--duration: \"5000\": expected a number from 0 to 3600"},
      {{QS_HARNESS_TOOL, "render", "--bpm", "-3", "--out", "x.png"}, "--bpm: \"-3\": expected a number above 0, up to 1000"},
      {{QS_HARNESS_TOOL, "render", "--fps", "0", "--out", "x.png"}, "--fps: \"0\": expected a number above 0, up to 1000"},
      {{QS_HARNESS_TOOL, "bench", "--frames", "0"}, "--frames: \"0\": expected a whole number from 1 to 100000"},
      {{QS_HARNESS_TOOL, "bench", "--warmup", "2.5"}, "--warmup: \"2.5\": expected a whole number from 0 to 100000"},
      {{QS_PREVIEW_TOOL, "--frames", "0"}, "--frames: \"0\": expected a whole number from 1 to 1000000"},
      {{QS_PREVIEW_TOOL, "--fps", "5000"}, "--fps: \"5000\": expected a number from 1 to 1000"},
  };
  for (const Case& c : cases) {
    const Outcome o = RunSplit(c.argv);
    EXPECT_EQ(o.code, 2) << c.message;
    EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
    EXPECT_EQ(o.err.find("not in range"), std::string::npos) << o.err;
  }
}

TEST(ToolConventions, TheBenchsHelpPromisesOnlyWhatItTakesFromAPreset) {
  const Outcome help = RunSplit({QS_HARNESS_TOOL, "bench", "--help"});
  ASSERT_EQ(help.code, 0);
  const auto at = help.out.find("--preset");
  ASSERT_NE(at, std::string::npos) << help.out;
  const std::string line = help.out.substr(at, help.out.find("\n  -", at + 1) - at);
  EXPECT_EQ(line.find("input,"), std::string::npos) << line;
  EXPECT_NE(line.find("always the built-in performer"), std::string::npos) << line;
}

}  // namespace
