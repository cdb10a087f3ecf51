#pragma once
// Line-based text files (presets, preview scripts): the same blank handling
// for each.

#include <string>

namespace harness {

// The text without leading and trailing blanks, tabs and carriage returns.
inline std::string Trim(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

}  // namespace harness
