/*
 * Stores the fold lines, builds a key's define text from them, and frees the variants.
 */
#include "glbase/MainProgramVariants.h"

namespace ffglqs {

void MainProgramVariants::SetFolds(std::vector<std::string> lines) {
  if (lines.size() > kMaxFolds) lines.resize(kMaxFolds);
  lines_ = std::move(lines);
}

std::string MainProgramVariants::FoldLines(unsigned key) const {
  std::string out;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (key & (1u << i)) out += lines_[i];
  }
  return out;
}

void MainProgramVariants::Release() {
  for (Variant& v : variants_) {
    v.program.FreeProgram();
    v.state = State::kNone;
  }
}

}  // namespace ffglqs
