/*
 * Writes each fragment text to a temporary file, runs the validator once over all of them through
 * the shell, and judges the result by both the exit status and the captured output.
 */
#include "support/Glslang.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace testkit {

bool GlslangAccepts(const std::vector<std::string>& fragments, std::string* log) {
  namespace fs = std::filesystem;
  // Unique per call and per process, so suites running side by side never
  // share a file.
  static std::atomic<int> calls{0};
  const std::string stem =
      "qs_glslang_" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) +
      "_" + std::to_string(++calls);
  const fs::path dir = fs::temp_directory_path();
  std::vector<fs::path> files;
  std::string command = "glslangValidator";
  for (const std::string& fragment : fragments) {
    // The size is read before push_back adds the entry, so two texts get _0.frag and _1.frag. The
    // ending tells the validator which stage it is checking.
    files.push_back(dir / (stem + "_" + std::to_string(files.size()) + ".frag"));
    // The unnamed stream closes at the end of this statement, so the text is written out before
    // the validator starts.
    std::ofstream(files.back()) << fragment;
    command += " \"" + files.back().string() + "\"";
  }
  const fs::path output = dir / (stem + ".log");
  command += " > \"" + output.string() + "\" 2>&1";
  const int status = std::system(command.c_str());
  std::string said;
  {
    std::ifstream in(output);
    said.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // On success it prints nothing, or only the file names when given several.
  std::string quiet;
  if (files.size() > 1) {
    for (const fs::path& file : files) quiet += file.string() + "\n";
  }
  // With an error_code, a file that cannot be removed does not throw and leaves the verdict alone.
  std::error_code ignored;
  for (const fs::path& file : files) fs::remove(file, ignored);
  fs::remove(output, ignored);
  if (log) *log = said.empty() && status != 0 ? "glslangValidator did not run" : said;
  // A warning can leave the status at 0 but adds to the output, so the comparison rejects it.
  return status == 0 && said == quiet;
}

bool GlslangAccepts(const std::string& fragment, std::string* log) {
  return GlslangAccepts(std::vector<std::string>{fragment}, log);
}

}  // namespace testkit
