#pragma once
// Line-based text files (presets, preview scripts): read the same way, with
// the same blank handling.

#include <fstream>
#include <sstream>
#include <string>

namespace harness {

// The text without leading and trailing blanks, tabs and carriage returns.
inline std::string Trim(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

// The whole file at `path`, given on the command line with `option`; false
// with why not, in the words of that option, when it cannot be read.
inline bool ReadTextFile(const std::string& option, const std::string& path, std::string* text,
                         std::string* whyNot) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    if (whyNot) *whyNot = option + " " + path + ": cannot read the file";
    return false;
  }
  std::ostringstream all;
  all << file.rdbuf();
  *text = all.str();
  return true;
}

}  // namespace harness
