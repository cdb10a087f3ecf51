#pragma once
// Text read a line at a time: settings files (presets, preview scripts) with
// the same comment and blank handling and the same way of naming a line in
// an error, and output arriving through a pipe in pieces.

#include <cstddef>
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

// A line without its '\n' or "\r\n" (text from Windows keeps the '\r').
inline std::string WithoutLineEnd(std::string line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  return line;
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

// One line of a settings file: its text without the comment ('#' on) and
// the blanks around it, its number from 1, and "origin:number" for errors.
struct TextLine {
  std::string text;
  int number = 0;
  std::string where;
};

// Hands `read` each line of `text` that has something left once its comment
// and blanks are cut. `read` returns why the line is wrong, or "" when it is
// not; the first wrong line stops the reading with false, and `whyNot` gets
// "origin:number: why".
template <class Read>
bool ReadTextLines(const std::string& text, const std::string& origin, std::string* whyNot, Read&& read) {
  std::istringstream in(text);
  std::string raw;
  for (int number = 1; std::getline(in, raw); ++number) {
    TextLine line{Trim(raw.substr(0, raw.find('#'))), number, origin + ":" + std::to_string(number)};
    if (line.text.empty()) continue;
    const std::string why = read(line);
    if (why.empty()) continue;
    if (whyNot) *whyNot = line.where + ": " + why;
    return false;
  }
  return true;
}

// Cuts bytes that arrive in pieces (a child's output, a pipe) into lines.
// Each complete line goes to `onLine` with its '\n'; Finish hands on what is
// left after the last one.
class LineSplitter {
 public:
  template <class OnLine>
  void Feed(const char* data, std::size_t size, OnLine&& onLine) {
    for (std::size_t i = 0; i < size; ++i) {
      pending_ += data[i];
      if (data[i] != '\n') continue;
      onLine(pending_);
      pending_.clear();
    }
  }
  template <class OnLine>
  void Finish(OnLine&& onLine) {
    if (!pending_.empty()) onLine(pending_);
    pending_.clear();
  }

 private:
  std::string pending_;
};

}  // namespace harness
