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

#include "host/FFGLPlugin.h"
#include "host/PlugMain.h"

namespace fs = std::filesystem;

namespace {

struct Include {
  std::string file;    // the including file, relative to src/
  std::string target;  // the included file, relative to src/
};

std::string FolderOf(const std::string& relative) {
  const fs::path parent = fs::path(relative).parent_path();
  return parent.empty() ? "." : parent.generic_string();
}

bool IsSource(const fs::path& p) {
  const std::string ext = p.extension().string();
  return ext == ".h" || ext == ".cpp";
}

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

const std::regex kInclude(R"re(^\s*#\s*include\s*"([^"]+)")re");

fs::path SourceRoot() { return fs::path(QS_SOURCE_DIR) / "src"; }

std::vector<std::string> SourceFiles() {
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(SourceRoot()))
    if (entry.is_regular_file() && IsSource(entry.path()))
      files.push_back(fs::relative(entry.path(), SourceRoot()).generic_string());
  return files;
}

// Quoted includes resolved against src/ (the include root) or, for a bare
// name, the including file's folder. Generated headers resolve to neither and
// are left out: they belong to no folder.
std::vector<Include> Includes() {
  std::vector<Include> out;
  for (const std::string& file : SourceFiles()) {
    std::istringstream lines(ReadAll(SourceRoot() / file));
    std::string line;
    std::smatch m;
    while (std::getline(lines, line)) {
      if (!std::regex_search(line, m, kInclude)) continue;
      const std::string name = m[1];
      const fs::path beside = fs::path(FolderOf(file)) / name;
      if (fs::exists(SourceRoot() / name)) {
        out.push_back({file, fs::path(name).lexically_normal().generic_string()});
      } else if (fs::exists(SourceRoot() / beside)) {
        out.push_back({file, beside.lexically_normal().generic_string()});
      }
    }
  }
  return out;
}

// Folder -> folder -> one include that makes the edge, for the message.
using Graph = std::map<std::string, std::map<std::string, Include>>;

Graph FolderGraph(const std::vector<Include>& includes) {
  Graph g;
  for (const Include& inc : includes) {
    const std::string from = FolderOf(inc.file), to = FolderOf(inc.target);
    if (from != to) g[from].emplace(to, inc);
  }
  return g;
}

// A path from `from` to `to` (both included), or empty when there is none.
std::vector<std::string> PathBetween(const Graph& g, const std::string& from, const std::string& to) {
  std::map<std::string, std::string> cameFrom{{from, ""}};
  std::vector<std::string> queue{from};
  for (std::size_t i = 0; i < queue.size(); ++i) {
    const std::string at = queue[i];
    if (at == to) {
      std::vector<std::string> path;
      for (std::string p = to; !p.empty(); p = cameFrom[p]) path.insert(path.begin(), p);
      return path;
    }
    const auto edges = g.find(at);
    if (edges == g.end()) continue;
    for (const auto& [next, inc] : edges->second)
      if (cameFrom.emplace(next, at).second) queue.push_back(next);
  }
  return {};
}

// Every folder cycle, each reported once through its first edge found.
std::vector<std::string> FolderCycles(const Graph& g) {
  std::vector<std::string> cycles;
  std::set<std::set<std::string>> seen;
  for (const auto& [from, edges] : g) {
    for (const auto& [to, inc] : edges) {
      const std::vector<std::string> back = PathBetween(g, to, from);
      if (back.empty()) continue;
      const std::set<std::string> members(back.begin(), back.end());
      if (!seen.insert(members).second) continue;
      std::string text = from;
      for (const std::string& folder : back) text += " -> " + folder;
      for (std::size_t k = 0; k + 1 < back.size(); ++k)
        text += "\n    " + g.at(back[k]).at(back[k + 1]).file + " includes " + g.at(back[k]).at(back[k + 1]).target;
      text += "\n    " + inc.file + " includes " + inc.target;
      cycles.push_back(text);
    }
  }
  return cycles;
}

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
