/*
 * Runs a child to its end: ReadAll comes before Finish, because Finish closes the pipe and would
 * cut off output not yet read.
 */
#include "os/HostOs.h"

namespace harness {

const char* const kPluginFileName = QS_DEFAULT_PLUGIN_FILE;

bool RunAndCapture(const std::vector<std::string>& argv, std::string* output, int* code,
                   std::string* whyNot, bool mergeStandardError) {
  auto child = ChildProcess::Start(argv, ChildProcess::Pipe::kReadFromChild, whyNot, mergeStandardError);
  if (!child) return false;
  *output = child->ReadAll();
  *code = child->Finish();
  return true;
}

}  // namespace harness
