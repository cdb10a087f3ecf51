// The shape of the code as its #include lines draw it: the folders of src/
// depend on each other one way only, nothing outside an effect's folder knows
// the effect, and the harness knows the plug-in only as a host does. Read
// from the source tree, so an include that breaks a rule fails here rather
// than in review.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "FolderGraph.h"
#include "host/FFGLPlugin.h"
#include "host/PlugMain.h"

namespace fs = std::filesystem;

namespace {

using namespace architecture;

bool InsideEffects(const std::string& relative) { return relative.rfind("effects/", 0) == 0; }

TEST(IncludeGraph, FoldersDependOnEachOtherOneWayOnly) {
  const Graph g = FolderGraph(Includes());
  ASSERT_TRUE(g.count("passes")) << "the include graph came out empty: is the source folder right?";
  for (const std::string& cycle : FolderCycles(g)) ADD_FAILURE() << "folders include each other: " << cycle;
}

// The check itself, on a small graph with one cycle of three and one edge
// that closes none.
TEST(IncludeGraph, FindsACycleThroughSeveralFolders) {
  Graph g;
  g["a"].emplace("b", Include{"a/x.cpp", "b/y.h"});
  g["b"].emplace("c", Include{"b/y.h", "c/z.h"});
  g["c"].emplace("a", Include{"c/z.h", "a/x.h"});
  g["c"].emplace("d", Include{"c/z.h", "d/w.h"});
  const std::vector<std::string> cycles = FolderCycles(g);
  ASSERT_EQ(cycles.size(), 1u);
  EXPECT_NE(cycles[0].find("c/z.h includes a/x.h"), std::string::npos) << cycles[0];
  g["c"].erase("a");
  EXPECT_TRUE(FolderCycles(g).empty());
}

TEST(IncludeGraph, OnlyAnEffectsOwnFolderIncludesFromIt) {
  for (const Include& inc : Includes()) {
    if (!InsideEffects(inc.target)) continue;
    const std::string effect = FolderOf(inc.target);
    EXPECT_EQ(FolderOf(inc.file), effect) << inc.file << " includes " << inc.target;
  }
}

// The identity the linked effect registers (code 0: unique id and name)
// appears in no source outside src/effects.
TEST(IncludeGraph, NoSourceOutsideTheEffectsNamesTheEffect) {
  const FFResult word = plugMain(ffcode::kGetInfo, MixedWord(0), nullptr);
  ASSERT_NE(word, kFFFail);
  const auto* info = reinterpret_cast<const PluginInfoStruct*>(static_cast<std::uintptr_t>(word));
  const std::string id(info->PluginUniqueID, sizeof info->PluginUniqueID);
  const std::string name(info->PluginName, strnlen(info->PluginName, sizeof info->PluginName));
  ASSERT_FALSE(name.empty());
  for (const std::string& file : SourceFiles()) {
    if (InsideEffects(file)) continue;
    const std::string text = ReadAll(SourceRoot() / file);
    EXPECT_EQ(text.find('"' + id + '"'), std::string::npos) << file << " names the id " << id;
    EXPECT_EQ(text.find(name), std::string::npos) << file << " names " << name;
  }
}

// The harness is a host: it knows the plug-in by its entry point and what it
// prints, so it may share the protocol's records and nothing else.
TEST(IncludeGraph, TheHarnessUsesOnlyTheProtocolRecords) {
  const fs::path harness = fs::path(QS_SOURCE_DIR) / "harness";
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(harness)) {
    if (!entry.is_regular_file() || !IsSource(entry.path())) continue;
    ++files;
    std::istringstream lines(ReadAll(entry.path()));
    std::string line;
    std::smatch m;
    while (std::getline(lines, line)) {
      if (!std::regex_search(line, m, kInclude)) continue;
      const std::string name = m[1];
      if (name.find('/') == std::string::npos || !fs::exists(SourceRoot() / name)) continue;
      EXPECT_EQ(FolderOf(name), "ffgl") << fs::relative(entry.path(), harness).generic_string() << " includes "
                                        << name;
    }
  }
  EXPECT_GT(files, 0);
}

}  // namespace
