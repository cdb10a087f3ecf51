// The folders of src/ depend on each other one way at link time too: a
// folder's objects may need a symbol of a folder they include from, never one
// that only a folder above them defines (a declaration in a low header,
// defined high up, makes a loop the include graph does not show). Read from
// the framework library's objects with nm.

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "FolderGraph.h"

namespace {

using namespace architecture;

struct ObjectSymbols {
  std::string source;  // relative to src/, e.g. "passes/FramePipeline.cpp"
  std::set<std::string> defined, needed;
};

std::vector<std::string> Lines(const std::string& command) {
  std::vector<std::string> lines;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return lines;
  char buffer[4096];
  while (std::fgets(buffer, sizeof buffer, pipe)) {
    std::string line(buffer);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    lines.push_back(line);
  }
  pclose(pipe);
  return lines;
}

// Every object of the framework library, with the symbols it defines for
// others (weak ones left out: every user has its own copy) and those it needs.
std::vector<ObjectSymbols> FrameworkObjects() {
  std::vector<ObjectSymbols> objects;
  const fs::path root(QS_CORE_OBJECT_DIR);
  if (!fs::exists(root)) return objects;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string name = entry.path().filename().string();
    if (!entry.is_regular_file() || entry.path().extension() != ".o") continue;
    ObjectSymbols o;
    o.source = fs::relative(entry.path(), root).generic_string();
    o.source.erase(o.source.size() - 2);  // ".o"
    const std::string file = "'" + entry.path().string() + "'";
    for (const std::string& line : Lines("nm -C -g --defined-only " + file + " 2>/dev/null")) {
      // "<address> <type> <name>"
      if (line.size() < 20) continue;
      const std::size_t type = line.find(' ');
      if (type == std::string::npos || type + 3 > line.size()) continue;
      const char kind = line[type + 1];
      if (kind == 'W' || kind == 'V' || kind == 'u' || kind == 'w' || kind == 'v') continue;
      o.defined.insert(line.substr(type + 3));
    }
    for (const std::string& line : Lines("nm -C -u " + file + " 2>/dev/null")) {
      const std::size_t u = line.find("U ");
      if (u != std::string::npos) o.needed.insert(line.substr(u + 2));
    }
    objects.push_back(o);
  }
  return objects;
}

// One edge for each symbol an object needs that another folder defines.
std::vector<Include> SymbolEdges(const std::vector<ObjectSymbols>& objects) {
  std::map<std::string, std::string> definedIn;
  for (const ObjectSymbols& o : objects)
    for (const std::string& s : o.defined) definedIn.emplace(s, o.source);
  std::vector<Include> edges;
  for (const ObjectSymbols& o : objects) {
    for (const std::string& s : o.needed) {
      const auto at = definedIn.find(s);
      if (at == definedIn.end()) continue;
      const std::string from = FolderOf(o.source), to = FolderOf(at->second);
      // A folder's interface may be implemented in a folder of its own below
      // it, one per system (platform/posix): those are its parts.
      if (from == to || to.rfind(from + "/", 0) == 0) continue;
      edges.push_back({o.source, at->second, "needs " + s + ", defined in"});
    }
  }
  return edges;
}

TEST(LinkGraph, FoldersNeedSymbolsOneWayOnly) {
  const std::vector<ObjectSymbols> objects = FrameworkObjects();
  ASSERT_GT(objects.size(), 20u) << "no objects under " << QS_CORE_OBJECT_DIR;
  std::vector<Include> edges = Includes();
  const std::vector<Include> symbols = SymbolEdges(objects);
  ASSERT_FALSE(symbols.empty()) << "nm read no symbols: is it installed?";
  edges.insert(edges.end(), symbols.begin(), symbols.end());
  for (const std::string& cycle : FolderCycles(FolderGraph(edges)))
    ADD_FAILURE() << "folders depend on each other: " << cycle;
}

}  // namespace
