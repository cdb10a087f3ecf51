// qsharness check as a plug-in author runs it: our own plug-ins pass every
// check, every fault of the stand-in plug-in fails exactly the check meant
// to catch it (with a reason that names the fault), the exit codes say what
// happened, and the JSON and HTML outputs hold the verdicts and the frames.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "BuiltPlugins.h"
#include "harness/HarnessTestSupport.h"
#include "os/HostOs.h"

using harness_test::FakeFault;
using harness_test::RunTool;
using harness_test::ToolRun;
namespace fs = std::filesystem;

namespace {

// The summary's lines "  fail  NAME  reason", by check.
std::map<std::string, std::string> Verdicts(const std::string& output, const std::string& verdict) {
  std::map<std::string, std::string> out;
  std::istringstream lines(output);
  std::string line;
  const std::string prefix = "  " + verdict + "  ";
  while (std::getline(lines, line)) {
    if (line.rfind(prefix, 0) != 0) continue;
    std::istringstream words(line.substr(prefix.size()));
    std::string name;
    words >> name;
    std::string reason;
    std::getline(words, reason);
    out[name] = reason;
  }
  return out;
}

std::string BuiltPluginPath(const std::string& name) {
  for (const ::BuiltPlugin& p : kBuiltPlugins)
    if (name == p.name) return p.path;
  ADD_FAILURE() << "no built plug-in " << name;
  return "";
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

TEST(CheckToolTest, OurPluginsPassEveryCheck) {
  // Our plug-ins follow the host's time here, as in every other suite: with
  // the wall clock their pictures follow when the calls arrive, and ctest runs
  // this next to many other tests, so the padding and viewport checks would
  // compare pictures the machine's load decides.
  harness::SetEnvironmentVariable("FX_DEMO_CLOCK", "1");
  for (const std::string& plugin : {std::string(QS_PLUGIN_PATH), BuiltPluginPath("QorTint")}) {
    SCOPED_TRACE(plugin);
    const ToolRun run = RunTool({"check", plugin, "--quick"});
    EXPECT_EQ(run.code, 0) << run.output;
    EXPECT_TRUE(Verdicts(run.output, "fail").empty()) << run.output;
    // Every check reported, none left out.
    EXPECT_EQ(Verdicts(run.output, "pass").size() + Verdicts(run.output, "warn").size(), 22u) << run.output;
  }
}

// A plug-in's own clock can make one try of a same-picture check differ by
// chance on a loaded machine; the check tries again rather than failing it.
TEST(CheckToolTest, APictureThatDiffersOnceIsTriedAgain) {
  FakeFault fault("ignore-viewport-offset-once");
  const ToolRun run = RunTool({"check", QS_FAKE_PLUGIN_PATH, "--quick"});
  EXPECT_EQ(run.code, 0) << run.output;
  const auto passed = Verdicts(run.output, "pass");
  ASSERT_EQ(passed.count("viewport-offset"), 1u) << run.output;
  EXPECT_NE(passed.at("viewport-offset").find("on try 2 of 3"), std::string::npos) << run.output;
}

TEST(CheckToolTest, EveryFaultFailsExactlyItsCheckWithAReasonNamingIt) {
  struct Case {
    const char* fault;
    const char* check;
    const char* reason;  // a part of the reason
    std::vector<std::string> extra;  // options the check needs (budgets, a short hang limit)
  };
  const std::vector<Case> cases = {
      {"none", nullptr, nullptr, {}},
      {"bad-name-padding", "info", "not padded with zero bytes", {}},
      {"default-out-of-range", "parameters", "default 3 lies outside its range 0 to 2", {}},
      {"unknown-code-succeeds", "unknown-codes", "code 1 is no function", {}},
      {"null-handle-crash", "null-arguments", "crashed", {}},
      {"shared-instance-state", "instances", "instances share state", {}},
      {"leak-gl-objects", "gl-objects", "buffers +", {}},
      {"leak-memory", "memory", "resident memory grew", {}},
      {"fail-large-frame", "sizes", "3840x2160", {}},
      {"ignore-padding", "padding", "padded power-of-two input texture the picture differs", {}},
      {"ignore-viewport-offset", "viewport-offset", "viewport at (6, 4) the picture differs", {}},
      {"hang-on-nan-time", "time", "did not return within 5 s at step: frame at host time nan", {"--step-timeout", "5"}},
      {"fail-nan-parameter", "parameter-extremes", "\"Gain\" at NaN", {}},
      // A crash part-way through a group: the group goes on after it, and the
      // hygiene and output checks keep what the calls before it showed.
      {"crash-on-infinite-parameter", "parameter-extremes", "crashed (SIGSEGV) at step: parameter 0 \"Gain\" at infinity", {}},
      {"fail-after-resize", "fuzz", "answered failure", {}},
      {"gl-error", "gl-errors", "GL_INVALID_ENUM", {}},
      {"leave-blend", "gl-state", "blend: off -> on", {}},
      {"leave-texture", "gl-state", "2D texture on unit 3", {}},
      {"leave-viewport", "gl-state", "viewport: (0, 0, 64, 36) -> (0, 0, 1, 1)", {}},
      {"leave-framebuffer", "gl-state", "draw framebuffer", {}},
      {"draw-outside", "outside-viewport", "drawn outside the viewport", {}},
      {"invalid-colour", "premultiplied", "colour above alpha", {}},
      {"half-written", "viewport-written", "left unwritten", {}},
      {"slow-frame", "frame-time", "over the budget of 30 ms", {"--frame-budget", "30"}},
      {"slow-start", "first-frame-time", "over the budget of 1000 ms", {"--first-frame-budget", "1000"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    FakeFault fault(c.fault);
    std::vector<std::string> args = {"check", QS_FAKE_PLUGIN_PATH, "--quick"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const ToolRun run = RunTool(args);
    const auto failed = Verdicts(run.output, "fail");
    if (!c.check) {
      EXPECT_EQ(run.code, 0) << run.output;
      EXPECT_TRUE(failed.empty()) << run.output;
      continue;
    }
    EXPECT_EQ(run.code, 1) << run.output;
    ASSERT_EQ(failed.size(), 1u) << run.output;
    EXPECT_EQ(failed.begin()->first, c.check) << run.output;
    EXPECT_NE(failed.begin()->second.find(c.reason), std::string::npos) << run.output;
  }
}

TEST(CheckToolTest, ExitCodesTellAFailedCheckFromAPluginThatCannotBeLoaded) {
  const fs::path dir = fs::path(testing::TempDir()) / "qs_check_exit";
  fs::create_directories(dir);
  { std::ofstream(dir / "not-a-library.so") << "text, not a library"; }
  struct Case {
    std::vector<std::string> args;
    int code;
    const char* says;
  } cases[] = {
      {{"check", (dir / "missing.so").string()}, 2, "cannot load"},
      {{"check", (dir / "not-a-library.so").string()}, 2, "cannot load"},
      {{"check"}, 2, "plugin"},
      {{"check", QS_FAKE_PLUGIN_PATH, "--step-timeout", "0"}, 2, "--step-timeout"},
  };
  for (const Case& c : cases) {
    const ToolRun run = RunTool(c.args);
    EXPECT_EQ(run.code, c.code) << run.output;
    EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
  }
}

// The JSON and the HTML page of one failing run: the verdicts as the summary
// has them, and frames that exist: the input and output, and the offending
// frame of the failed check.
TEST(CheckToolTest, JsonAndReportHoldTheVerdictsAndTheFrames) {
  const fs::path dir = fs::path(testing::TempDir()) / "qs_check_report";
  fs::remove_all(dir);
  FakeFault fault("invalid-colour");
  const ToolRun run = RunTool({"check", QS_FAKE_PLUGIN_PATH, "--quick", "--json", "--report", dir.string()});
  EXPECT_EQ(run.code, 1) << run.output;
  EXPECT_NE(run.output.find("\"exit_code\": 1"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("{\"name\": \"premultiplied\", \"group\": \"output\", \"verdict\": \"fail\""),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("{\"name\": \"sizes\", \"group\": \"frames\", \"verdict\": \"pass\""), std::string::npos)
      << run.output;

  const std::string html = ReadFile(dir / "index.html");
  ASSERT_FALSE(html.empty());
  std::set<std::string> images;
  for (std::size_t at = html.find("<img src=\""); at != std::string::npos; at = html.find("<img src=\"", at + 1)) {
    const std::size_t from = at + 10;
    images.insert(html.substr(from, html.find('"', from) - from));
  }
  EXPECT_GE(images.size(), 4u) << html;
  for (const std::string& image : images) EXPECT_TRUE(fs::is_regular_file(dir / image)) << image;
  EXPECT_NE(html.find("offending frame"), std::string::npos) << html;
  EXPECT_NE(html.find("input, 96x54"), std::string::npos) << html;
  EXPECT_NE(html.find("output, 96x54"), std::string::npos) << html;
}

// The checker sees a plug-in through the protocol's records only: nothing it
// includes, directly or through the harness, comes from the plug-in's
// sources except the records' header.
TEST(CheckToolTest, IncludesNothingOfThePluginButTheProtocolRecords) {
  const fs::path root = QS_SOURCE_DIR;
  const std::vector<fs::path> searched = {root / "harness/check", root / "harness/tool", root / "harness/lib",
                                          root / "src"};
  std::vector<fs::path> todo;
  for (const auto& entry : fs::directory_iterator(root / "harness/check")) todo.push_back(entry.path());
  std::set<fs::path> seen;
  while (!todo.empty()) {
    const fs::path file = fs::weakly_canonical(todo.back());
    todo.pop_back();
    if (!seen.insert(file).second) continue;
    std::istringstream lines(ReadFile(file));
    std::string line;
    while (std::getline(lines, line)) {
      if (line.rfind("#include \"", 0) != 0) continue;
      const std::string name = line.substr(10, line.find('"', 10) - 10);
      std::vector<fs::path> places = {file.parent_path() / name};
      for (const fs::path& dir : searched) places.push_back(dir / name);
      for (const fs::path& place : places) {
        if (!fs::exists(place)) continue;
        const std::string found = fs::weakly_canonical(place).generic_string();
        if (found.rfind((root / "src").generic_string(), 0) == 0)
          EXPECT_EQ(name, "ffgl/FFGLTypes.h") << file << " includes " << found;
        else
          todo.push_back(place);
        break;
      }
    }
  }
  EXPECT_GT(seen.size(), 10u);
}
