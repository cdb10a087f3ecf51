#pragma once
// The folders of src/ as a graph: an edge from one folder to another for
// each way the first depends on the second (an include, a symbol its objects
// need), with one example of the edge for messages, and the cycles in it.

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace architecture {

namespace fs = std::filesystem;

struct Include {
  std::string file;    // the depending file, relative to src/
  std::string target;  // what it depends on: a file relative to src/, or a symbol
  std::string how = "includes";
};

inline std::string FolderOf(const std::string& relative) {
  const fs::path parent = fs::path(relative).parent_path();
  return parent.empty() ? "." : parent.generic_string();
}

inline bool IsSource(const fs::path& p) {
  const std::string ext = p.extension().string();
  return ext == ".h" || ext == ".cpp";
}

inline std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline const std::regex kInclude(R"re(^\s*#\s*include\s*"([^"]+)")re");

inline fs::path SourceRoot() { return fs::path(QS_SOURCE_DIR) / "src"; }

inline std::vector<std::string> SourceFiles() {
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(SourceRoot()))
    if (entry.is_regular_file() && IsSource(entry.path()))
      files.push_back(fs::relative(entry.path(), SourceRoot()).generic_string());
  return files;
}

// Quoted includes resolved against src/ (the include root) or, for a bare
// name, the including file's folder. Generated headers resolve to neither and
// are left out: they belong to no folder.
inline std::vector<Include> Includes() {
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

// Folder -> folder -> one dependency that makes the edge, for the message:
// `file` needs `target` (a file, or a symbol).
using Graph = std::map<std::string, std::map<std::string, Include>>;

inline std::string Describe(const Include& inc) { return inc.file + " " + inc.how + " " + inc.target; }

inline Graph FolderGraph(const std::vector<Include>& includes) {
  Graph g;
  for (const Include& inc : includes) {
    const std::string from = FolderOf(inc.file), to = FolderOf(inc.target);
    if (from != to) g[from].emplace(to, inc);
  }
  return g;
}

// A path from `from` to `to` (both included), or empty when there is none.
inline std::vector<std::string> PathBetween(const Graph& g, const std::string& from, const std::string& to) {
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
inline std::vector<std::string> FolderCycles(const Graph& g) {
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
        text += "\n    " + Describe(g.at(back[k]).at(back[k + 1]));
      text += "\n    " + Describe(inc);
      cycles.push_back(text);
    }
  }
  return cycles;
}


}  // namespace architecture
